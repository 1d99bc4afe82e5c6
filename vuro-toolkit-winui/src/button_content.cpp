/*
 * Puts a button's kind, colours, label and icon into the native control. An icon text that reads
 * as a number up to 255 selects a font glyph; any other text is sent as an image name, with vector
 * markup if a file for it exists. The parts go over in one native call, so those not in use are
 * empty strings.
 */
#include "vuro/toolkit/button_content.hpp"

#include <charconv>

#include "vuro/toolkit/column_conversions.hpp"
#include "vuro/toolkit/command_bar_items.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/xaml/controls.h"

namespace vuro {
namespace {

// The digits must fill the whole text: "007" is code 7, while "12a" and "300" stay names.
std::optional<std::uint8_t> symbol_code(std::string_view icon) {
    if (icon.empty() || icon.size() > 3) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(icon.data(), icon.data() + icon.size(), value);
    if (error != std::errc() || end != icon.data() + icon.size() || value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

void tk_apply_button_kind(VuroXamlHandle button, std::uint8_t style, const std::optional<Color>& tint) {
    std::int32_t kind = 0;
    if (style >= 1 && style <= 3) kind = style;
    if (style == 5) kind = 4;
    const Color background = kind == 3 && tint ? *tint : Color{0, 0, 0, 0};
    const std::uint32_t packed = kind == 3 ? tk_pack_color(background) : 0;
    vuro_xaml_button_set_kind(button, kind, packed, tk_pack_color(spec_contrast_color(background)));
}

void tk_apply_button_content(VuroXamlHandle button, std::string_view label, const std::optional<std::string>& icon,
                             bool icon_only) {
    std::string glyph;
    std::string image;
    std::string vector;
    if (icon) {
        if (const auto code = symbol_code(*icon)) {
            // A code without a glyph leaves all three icon texts empty, so just the label is sent.
            glyph = tk_symbol_glyph(*code);
        } else {
            image = tk_c_text(*icon);
            vector = tk_vector_markup(*icon).value_or(std::string());
        }
    }
    // The temporary made from the label lives until the call returns, so its pointer must not be
    // stored first.
    vuro_xaml_button_set_content(button, tk_c_text(label).c_str(), glyph.c_str(), image.c_str(), vector.c_str(),
                                 icon_only ? 1 : 0);
}

}  // namespace vuro
