/*
 * Turns a saved user agent choice into an outcome: the engine's own string, a given text, or
 * unset. addr_user_agent_presets handles the two special ids first and then searches the preset
 * table, which addr_user_agent_preset_table also exposes as a view for listing.
 */
#include "pellix/model/user_agent.hpp"

#include <array>

#include "vuro/base/text.hpp"

namespace pellix {

namespace {

// Each id must be unique, since the lookup stops at the first match. The ids "engine" and "custom"
// are taken: they are tested before the table, so a preset with either name would not be reached.
constexpr std::array<UserAgentPreset, 6> kUserAgentPresets = {{
    {"safari-iphone", "Safari (iPhone)",
     "Mozilla/5.0 (iPhone; CPU iPhone OS 18_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
     "Version/18.6 Mobile/15E148 Safari/604.1"},
    {"chrome-android", "Chrome (Android)",
     "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/142.0.0.0 Mobile "
     "Safari/537.36"},
    {"firefox-android", "Firefox (Android)", "Mozilla/5.0 (Android 15; Mobile; rv:144.0) Gecko/144.0 Firefox/144.0"},
    {"safari-mac", "Safari (Mac)",
     "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.6 "
     "Safari/605.1.15"},
    {"chrome-windows", "Chrome (Windows)",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/142.0.0.0 "
     "Safari/537.36"},
    {"firefox-windows", "Firefox (Windows)",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:144.0) Gecko/20100101 Firefox/144.0"},
}};

}  // namespace

std::span<const UserAgentPreset> addr_user_agent_preset_table() { return kUserAgentPresets; }

UserAgentOutcome addr_user_agent_presets(std::string_view id, std::string_view custom) {
    using Kind = UserAgentOutcome::Kind;
    if (id == "engine") return {Kind::Engine, {}};
    if (id == "custom") {
        const std::string_view text = vuro::trim_white_space(custom);
        // A blank custom text counts as unset, so an empty user agent is not passed on as a text.
        if (text.empty()) return {Kind::Unset, {}};
        return {Kind::Text, std::string(text)};
    }
    for (const UserAgentPreset& preset : kUserAgentPresets) {
        if (preset.id == id) return {Kind::Text, std::string(preset.user_agent)};
    }
    // An id that matches nothing, such as one whose preset has been removed from the table, also
    // ends as unset.
    return {Kind::Unset, {}};
}

}  // namespace pellix
