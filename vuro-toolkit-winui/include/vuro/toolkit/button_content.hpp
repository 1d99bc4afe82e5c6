// A native button's look and content from the framework's button record: its
// kind (plain, accent, subtle, tinted with a colour, link) and what it shows
// beside or instead of its label (a system symbol or a named image).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/spec/color.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// Native kind: 1, 2, 3 for styles 1 to 3, 4 for style 5, else 0. A tinted
// button (3) has the tint as background and black or white text, whichever
// contrasts more; other kinds send no colours of their own.
void tk_apply_button_kind(VuroXamlHandle button, std::uint8_t style, const std::optional<Color>& tint);

// An icon text of one to three digits below 256 is a system symbol code;
// any other text names an image (its vector markup sent along when there is
// one). Without an icon the button shows its label alone.
void tk_apply_button_content(VuroXamlHandle button, std::string_view label, const std::optional<std::string>& icon,
                             bool icon_only);

}  // namespace vuro
