/*
 * Keeps per-site zoom as lines of one preference text, and resolves the chosen user agent and
 * search engine from an id and a custom text. The zoom writer and the zoom lookup split the text
 * by the same steps, and must go on doing so, or a line one of them finds would be missed by the
 * other.
 */
#include "pellix/preferences/site_prefs.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pellix/preferences/keys.hpp"

namespace pellix {
namespace {

// An optional sign and at least one digit, nothing else, within 64 bits.
std::optional<std::int64_t> signed_decimal(std::string_view text) {
    // from_chars accepts a minus but no plus, so the plus is taken off by hand. The digit check
    // then refuses "+-5", which would otherwise read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error covers empty text, a lone sign and overflow; the end check refuses trailing text
    // such as "12x".
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A line's site: the text before its last "=", since a host may hold one
// ("a=b.example") and a percent never does; none without "=".
std::optional<std::string_view> line_site(std::string_view line) {
    const std::size_t eq = line.rfind('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return line.substr(0, eq);
}

}  // namespace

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
        // A carriage return is dropped only before a line feed; one at the very end of the text
        // stays part of the last line.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // Every line of the site goes, duplicates included. A line without "=" has no site, equals
        // none, and is kept.
        if (line_site(line) == site) continue;
        keep(line);
    }
    // A site set to the default follows it later: set to 100 while the default is 100, it reads
    // 125 once the default is 125.
    if (percent != vuro::prefs_i64_signal(kPrefZoom).get_untracked())
        keep(std::string(site) + '=' + std::to_string(percent));
    vuro::prefs_string_set(kPrefSitesZoom, std::move(out));
}

std::int64_t library_site_zoom(std::string_view site) {
    const std::string text = vuro::prefs_string_signal(kPrefSitesZoom).get_untracked();
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // Past this check the "=" stands right after the site, so the substr below starts at the
        // percent, or at the line's end when that is empty.
        if (line_site(line) != site) continue;
        // The first line with a usable number wins; a broken one is passed over.
        if (const auto percent = signed_decimal(line.substr(site.size() + 1))) return *percent;
    }
    return vuro::prefs_i64_signal(kPrefZoom).get_untracked();
}

UserAgentOutcome prefs_current_user_agent() {
    const std::string id = vuro::prefs_string_signal(kPrefUserAgent).get();
    // Read even when the id does not call for it, so that a tracked caller follows both keys.
    const std::string custom = vuro::prefs_string_signal(kPrefUserAgentCustom).get();
    return addr_user_agent_presets(id, custom);
}

SearchEngine prefs_current_search_engine() {
    const std::string id = vuro::prefs_string_signal(kPrefSearchEngine).get();
    const std::string custom = vuro::prefs_string_signal(kPrefSearchCustom).get();
    return addr_engine_for_pref(id, custom);
}

}  // namespace pellix
