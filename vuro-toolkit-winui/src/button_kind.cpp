/*
 * Maps a button style to a native kind: 1 to 3 stay as they are, 5 becomes 4 and the rest, 4
 * included, become 0. The tint counts for kind 3 alone.
 */
#include "vuro/toolkit/button_kind.hpp"

#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/xaml/controls.h"

namespace vuro {

void tk_apply_button_kind(VuroXamlHandle button, std::uint8_t style, const std::optional<Color>& tint) {
    std::int32_t kind = 0;
    if (style >= 1 && style <= 3) kind = style;
    if (style == 5) kind = 4;
    const Color background = kind == 3 && tint ? *tint : Color{0, 0, 0, 0};
    const std::uint32_t packed = kind == 3 ? tk_pack_color(background) : 0;
    vuro_xaml_button_set_kind(button, kind, packed, tk_pack_color(spec_contrast_color(background)));
}

}  // namespace vuro
