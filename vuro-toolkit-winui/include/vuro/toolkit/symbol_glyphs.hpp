// The platform glyph an icon text stands for. Pieces name icons either by a
// system symbol code written in decimal ("44") or by a symbol name ("lock",
// with an optional "__light" or "__bold" weight suffix). The native layer
// turns the glyph into a glyph of its own icon font, so this table and the
// symbol-code table are the only places a name meets a code point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vuro/xaml/types.h"

namespace vuro {

// Four hex digits, or empty when the text names no glyph.
std::string_view tk_icon_glyph(std::string_view icon);

// The button's label with its icon: a glyph when the icon text names one,
// else the packaged picture of that name; no icon shows the label alone.
void tk_apply_button_content(VuroXamlHandle handle, std::string_view label, const std::optional<std::string>& icon,
                             bool icon_only);

}  // namespace vuro
