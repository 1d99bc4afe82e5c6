// The accessibility record of a node and the rule that merges a patch into
// it. A patch names only what it changes: absent texts, role 0, false flags
// and a tri-state of 2 leave the target alone; nothing is ever cleared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vuro {

inline constexpr std::uint8_t kTriStateUnset = 2;

struct Semantics {
    std::optional<std::string> label;  // accessible name
    std::optional<std::string> hint;   // accessible description
    std::optional<std::string> value;
    std::optional<std::string> identifier;  // automation identifier
    std::uint8_t role = 0;                  // 0: no role
    std::uint8_t role_detail = 0;           // passed on only with role 5
    bool first_flag = false;                // either flag hides the element from assistive technology
    bool second_flag = false;
    std::uint8_t tri_state = kTriStateUnset;  // 0 false, 1 true, 2 unset

    friend bool operator==(const Semantics&, const Semantics&) = default;
};

void spec_semantics_merge(Semantics& target, const Semantics& patch);

}  // namespace vuro
