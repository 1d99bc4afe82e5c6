// The animation a property or frame change runs with. While an animation
// transaction runs, its animation wins over the one a node carries.
#pragma once

#include <cstdint>
#include <optional>

namespace vuro {

struct AnimationSpec {
    std::uint64_t kind = 0;  // handed to the backend with the duration
    std::uint64_t param_a = 0;
    std::uint64_t param_b = 0;
    std::uint64_t duration_ms = 0;  // 0 or less: set at once
    std::uint32_t extra = 0;
    std::uint8_t flag = 0;
    friend bool operator==(const AnimationSpec&, const AnimationSpec&) = default;
};

// A copy of the innermost running transaction's animation; none outside one.
std::optional<AnimationSpec> app_current_animation();

}  // namespace vuro
