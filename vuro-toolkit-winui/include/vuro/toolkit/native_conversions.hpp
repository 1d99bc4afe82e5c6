// Conversions of framework values into the native layer's arguments: packed
// colours, integers clamped to the native 32-bit range, texts without NUL,
// the label font of a text style and the animation of a transition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vuro/core/animation.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/spec/color.hpp"

namespace vuro {

// 0xAARRGGBB, each channel trunc(clamp(c, 0, 1) x 255); NaN counts as 0.
std::uint32_t tk_pack_color(const Color& color);
// 0 (transparent black) for none.
std::uint32_t tk_pack_optional_color(const std::optional<Color>& color);

// Rounded to nearest and clamped to the signed 32-bit range; NaN gives 0.
std::int32_t tk_clamp_i32(double value);

// The text with interior NUL characters removed, ready for c_str().
std::string tk_c_text(std::string_view text);

// Font size and weight of a label style: the style's own size and default
// weight, the weight code (0-8) overriding the weight.
struct NativeLabelFont {
    double size = 14;
    std::int32_t weight = 400;
    friend bool operator==(const NativeLabelFont&, const NativeLabelFont&) = default;
};
NativeLabelFont tk_label_font(const LabelStyle& style);

// The native (duration ms, easing kind) of an animation; (0, 0) for none.
std::pair<std::int32_t, std::int32_t> tk_transition(const std::optional<AnimationSpec>& animation);

}  // namespace vuro
