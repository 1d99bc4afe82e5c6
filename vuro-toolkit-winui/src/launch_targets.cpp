/*
 * Picks out of a start's arguments the web URLs and existing paths to open. Values of the open
 * flags and bare arguments that look like targets all pass through take_if_safe, which logs what
 * it refuses. The accepted list is cut to kMaxLaunchTargets at the end, so refused texts do not
 * use up places.
 */
#include "vuro/toolkit/launch_targets.hpp"

#include <filesystem>
#include <system_error>

#include "vuro/base/ascii.hpp"
#include "vuro/base/log.hpp"

namespace vuro {
namespace {

constexpr std::string_view kTarget = "vuro_toolkit_winui";

bool names_existing_path(std::string_view text) {
    if (text.empty() || text.find('\0') != std::string_view::npos) return false;
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing.
    return std::filesystem::exists(std::filesystem::path(text), error);
}

bool is_web_url(std::string_view text) {
    return ascii_istarts_with(text, "http://") || ascii_istarts_with(text, "https://");
}

bool is_option(std::string_view text) { return text.starts_with('-'); }

// Another program chose these texts, so anything that could start a
// handler of some other scheme is refused here.
void take_if_safe(std::vector<std::string>& targets, const std::string& candidate) {
    if (is_web_url(candidate) || names_existing_path(candidate)) {
        targets.push_back(candidate);
        return;
    }
    log_warn(kTarget, "refusing launch target {:?}: only http, https and existing paths are opened", candidate);
}

}  // namespace

std::vector<std::string> tk_launch_targets(const std::vector<std::string>& arguments) {
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--vuro-open-files") {
            // Everything after this flag is a target, even text that begins with a dash, so the
            // outer loop has nothing left to look at.
            for (std::size_t j = i + 1; j < arguments.size(); ++j) take_if_safe(targets, arguments[j]);
            break;
        }
        if (argument == "--vuro-open-url" || argument == "--vuro-open-file") {
            // Stepping `i` consumes the value, so it is not looked at again as a bare argument; a
            // flag in last place has no value and is ignored.
            if (i + 1 < arguments.size()) take_if_safe(targets, arguments[++i]);
            continue;
        }
        if (is_option(argument)) continue;
        // A bare URL of another scheme is passed on too, so that its refusal is logged; a bare
        // word that names no path is dropped silently.
        if (argument.find("://") != std::string::npos || names_existing_path(argument)) {
            take_if_safe(targets, argument);
        }
    }
    if (targets.size() > kMaxLaunchTargets) {
        log_warn(kTarget, "a start handed over {} targets; opening the first {} and refusing the rest", targets.size(),
                 kMaxLaunchTargets);
        targets.resize(kMaxLaunchTargets);
    }
    return targets;
}

}  // namespace vuro
