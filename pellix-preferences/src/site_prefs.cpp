#include "pellix/preferences/site_prefs.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pellix/preferences/keys.hpp"

namespace pellix {

void prefs_site_zoom_set(std::string_view site, std::int64_t percent) {
    const std::string text = vuro::prefs_string_signal(kPrefSitesZoom).get_untracked();
    std::string out;
    bool first = true;
    auto keep = [&](std::string_view line) {
        if (!std::exchange(first, false)) out += '\n';
        out += line;
    };
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && line.substr(0, eq) == site) continue;
        keep(line);
    }
    if (percent != vuro::prefs_i64_signal(kPrefZoom).get_untracked()) keep(std::string(site) + '=' + std::to_string(percent));
    vuro::prefs_string_set(kPrefSitesZoom, std::move(out));
}

std::int64_t library_site_zoom(std::string_view site) {
    const std::string text = vuro::prefs_string_signal(kPrefSitesZoom).get_untracked();
    std::optional<std::int64_t> found;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || line.substr(0, eq) != site) continue;
        std::int64_t percent = 0;
        const std::string_view digits = line.substr(eq + 1);
        const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), percent);
        if (error == std::errc() && ptr == digits.data() + digits.size()) found = percent;
    }
    return found.value_or(vuro::prefs_i64_signal(kPrefZoom).get_untracked());
}

UserAgentOutcome prefs_current_user_agent() {
    const std::string id = vuro::prefs_string_signal(kPrefUserAgent).get();
    const std::string custom = vuro::prefs_string_signal(kPrefUserAgentCustom).get();
    return addr_user_agent_presets(id, custom);
}

SearchEngine prefs_current_search_engine() {
    const std::string id = vuro::prefs_string_signal(kPrefSearchEngine).get();
    const std::string custom = vuro::prefs_string_signal(kPrefSearchCustom).get();
    return addr_engine_for_pref(id, custom);
}

}  // namespace pellix
