// The process-wide set of piece kinds that were rendered as placeholders
// because no renderer existed for them. Each kind is announced once per
// process with a warning; the set only grows. A set whose lock was poisoned
// records and announces nothing more and lists as empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vuro {

inline constexpr std::string_view kPlaceholderTarget = "vuro_spec::placeholder";

// Records `kind`; the first time, logs the missing-renderer notice naming `backend`.
void spec_warn_missing_renderer(std::string_view kind, std::string_view backend);

// Every recorded kind once, in ascending byte order.
std::vector<std::string> spec_placeholder_kinds();

}  // namespace vuro
