// The user-agent presets offered to the user and the lookup that turns the
// stored choice ("pellix.sites.user_agent" and its custom text) into what the
// web view is told. The table is fixed; its strings are sent byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pellix {

struct UserAgentPreset {
    std::string_view id;            // stored in the preference
    std::string_view display_name;  // shown in the picker, not localized
    std::string_view user_agent;    // sent to websites
};

struct UserAgentOutcome {
    enum class Kind : std::uint8_t {
        Text,    // send `text`
        Engine,  // keep the web view's own user agent
        Unset,   // no choice applies
    };

    Kind kind = Kind::Unset;
    std::string text;

    friend bool operator==(const UserAgentOutcome&, const UserAgentOutcome&) = default;
};

// The six presets in picker order.
std::span<const UserAgentPreset> addr_user_agent_preset_table();

// Exact, case-sensitive id: "engine", "custom" (with the trimmed custom
// text, Unset when blank), a preset id, else Unset.
UserAgentOutcome addr_user_agent_presets(std::string_view id, std::string_view custom);

}  // namespace pellix
