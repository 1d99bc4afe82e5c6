/*
 * Turns an icon text into a glyph code and puts label and icon on a native button. An icon is
 * tried first as a decimal symbol number, then as a name in a fixed table, with a weight suffix
 * ignored. An icon that gives no glyph is handed to the button as an image instead.
 */
#include "vuro/toolkit/symbol_glyphs.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "vuro/toolkit/command_bar_items.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

namespace {

// The symbol names views ask for, with the platform glyph nearest in meaning.
constexpr std::array<std::pair<std::string_view, std::string_view>, 35> kNamedGlyphs{{
    {"add", "E710"},          {"arrow_down", "E74B"},    {"arrow_up", "E74A"},   {"back", "E72B"},
    {"bookmark", "E8A4"},     {"bookmarks", "E8F1"},     {"check", "E73E"},      {"chevron_down", "E70D"},
    {"chevron_left", "E76B"}, {"chevron_right", "E974"}, {"chevron_up", "E70E"}, {"close", "E711"},
    {"delete", "E74D"},       {"document", "E7C3"},      {"download", "E896"},   {"folder", "E8B7"},
    {"forward", "E72A"},      {"gear", "E713"},          {"globe", "E774"},      {"history", "E81C"},
    {"home", "E80F"},         {"incognito", "E727"},     {"info", "E946"},       {"insert_text", "E74A"},
    {"library", "E8F1"},      {"lock", "E72E"},          {"more", "E712"},       {"reload", "E72C"},
    {"search", "E721"},       {"share", "E72D"},         {"star", "E734"},       {"star_fill", "E735"},
    {"tab_group", "E7C4"},    {"tab_switch", "E7C4"},    {"tabs", "E7C4"},
}};

// Cuts at most one suffix: star__bold becomes star, while a name without either suffix comes back
// whole.
std::string_view without_weight(std::string_view name) {
    for (std::string_view suffix : {std::string_view("__light"), std::string_view("__bold")}) {
        if (name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

}  // namespace

std::string_view tk_icon_glyph(std::string_view icon) {
    std::uint32_t code = 0;
    const auto [end, error] = std::from_chars(icon.data(), icon.data() + icon.size(), code);
    // The whole text must be digits to count as a number. 300 parses but exceeds 0xFF and gives an
    // empty view; 12a, or a number too large for 32 bits, falls through to the name lookup.
    if (!icon.empty() && error == std::errc() && end == icon.data() + icon.size())
        return code <= 0xFF ? tk_symbol_glyph(static_cast<std::uint8_t>(code)) : std::string_view();
    const std::string_view name = without_weight(icon);
    for (const auto& [known, glyph] : kNamedGlyphs) {
        if (known == name) return glyph;
    }
    return {};
}

void tk_apply_button_content(VuroXamlHandle handle, std::string_view label, const std::optional<std::string>& icon,
                             bool icon_only) {
    const std::string text = tk_c_text(label);
    if (!icon || icon->empty()) {
        vuro_xaml_button_set_label(handle, text.c_str());
        return;
    }
    const std::string glyph(tk_icon_glyph(*icon));
    // At most one of glyph and image is non-empty, because the icon text serves as image only when
    // the lookup found nothing.
    const std::string image = glyph.empty() ? tk_c_text(*icon) : std::string();
    vuro_xaml_button_set_content(handle, text.c_str(), glyph.c_str(), image.c_str(), "", icon_only ? 1 : 0);
}

}  // namespace vuro
