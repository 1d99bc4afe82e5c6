// What a second start of the program hands over: its arguments, NUL
// separated. Only targets that are safe to open are kept: http and https
// URLs and paths of files or folders that exist; anything else, whatever
// option carried it, is refused and logged. One start opens at most
// kMaxLaunchTargets of them, so a hand-off cannot flood the window with tabs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vuro {

// Far more than a person opens from one command line; the rest are refused.
inline constexpr std::size_t kMaxLaunchTargets = 100;

// The targets the arguments name, in order: everything after
// "--vuro-open-files"; the argument after "--vuro-open-url" or
// "--vuro-open-file"; a non-option text containing "://"; a non-option
// existing path. Other arguments are dropped, and so are the targets beyond
// the first kMaxLaunchTargets.
std::vector<std::string> tk_launch_targets(const std::vector<std::string>& arguments);

}  // namespace vuro
