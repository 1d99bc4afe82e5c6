// A native button's look from the framework's button record: plain, accent,
// subtle, tinted with a colour, or link.
#pragma once

#include <cstdint>
#include <optional>

#include "vuro/spec/color.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// Native kind: 1, 2, 3 for styles 1 to 3, 4 for style 5, else 0. A tinted
// button (3) has the tint as background and black or white text, whichever
// contrasts more; other kinds send no colours of their own.
void tk_apply_button_kind(VuroXamlHandle button, std::uint8_t style, const std::optional<Color>& tint);

}  // namespace vuro
