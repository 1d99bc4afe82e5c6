/*
 * Writes command bar items as lines of tab-separated text and hands them to a window's toolbar. An
 * item gives one line of fixed columns; a picker or a menu adds lines for its entries and a
 * closing line. A symbol is either a numeric code, looked up in the glyph table, or a name,
 * resolved to an image path and vector markup. Text fields have their tabs and line feeds replaced
 * first, since those characters carry the structure. The glyph, path and item text functions also
 * serve callers outside the toolbar update.
 */
#include "vuro/toolkit/command_bar_items.hpp"

#include <algorithm>
#include <array>

#include "vuro/base/overloaded.hpp"
#include "vuro/base/text.hpp"
#include "vuro/spec/assets.hpp"
#include "vuro/toolkit/column_conversions.hpp"
#include "vuro/toolkit/menu_text.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/xaml/toolbar.h"

namespace vuro {
namespace {

// The position in the table is the symbol code, so entries cannot be moved or removed without
// changing what existing codes show. An empty string keeps the place of a code without a glyph,
// such as 34.
constexpr std::array<std::string_view, 58> kGlyphs = {
    "E710", "E738", "E74D", "E70F", "E7C3", "E8E5", "E74E", "E749", "E72C", "E721",  // 0-9
    "E72D", "E713", "E946", "E734", "E8A4", "E72B", "E72A", "E70E", "E70D", "E80F",  // 10-19
    "E700", "E71C", "E8CB", "E712", "E768", "E769", "E71A", "E722", "E943", "E706",  // 20-29
    "E708", "E793", "E8A3", "E71F", "",     "E7A7", "E7A6", "E8C8", "E8C6", "E77F",  // 30-39
    "E715", "E8B7", "E8A5", "E73E", "E711", "E7BA", "E739", "E91F", "",     "",      // 40-49
    "E93B", "E8FD", "",     "",     "E81D", "E7C4", "E8F1", "E81C",                  // 50-57
};

// A numeric code fills just the glyph column; a name fills just the path and markup columns
// through the two functions below.
std::string glyph_of(const CommandBarSymbol& symbol) {
    if (const auto* code = std::get_if<std::uint8_t>(&symbol)) return std::string(tk_symbol_glyph(*code));
    return {};
}

std::string image_path_of(const CommandBarSymbol& symbol) {
    if (const auto* name = std::get_if<std::string>(&symbol)) return tk_image_path_text(*name);
    return {};
}

std::string markup_of(const CommandBarSymbol& symbol) {
    const auto* name = std::get_if<std::string>(&symbol);
    if (!name) return {};
    std::string markup = tk_vector_markup(*name).value_or("");
    for (char& c : markup) {
        // Markup skips tk_field_text, which would turn its breaks into spaces for good. Both
        // separators are swapped for control characters instead, so the breaks can be told apart
        // and restored. Tabs matter here because markup shares its line with other columns.
        if (c == '\n') c = '\x1f';
        if (c == '\t') c = '\x1e';
    }
    return markup;
}

// Several codes share a word, and an unknown code gives an empty column.
std::string_view placement_text(std::uint8_t placement) {
    switch (placement) {
        case 0: return "automatic";
        case 1:
        case 2: return "content";
        case 3: return "primary";
        case 4:
        case 5: return "secondary";
        default: return "";
    }
}

std::string_view display_text(std::uint8_t display) {
    if (display == 1) return "icon";
    if (display == 2) return "title";
    return "";
}

// Indexed by the position of the active alternative in the item's kind, so the letters must keep
// the order of that variant, and a new alternative needs its letter at the same place.
constexpr std::string_view kLetters = "BTMFGL-";

void write_item(std::string& out, const CommandBarItem& item) {
    std::uint64_t state = 0;
    std::string field_text, field_second, field_options;
    // State and the three field texts keep their defaults, 0 and empty, for kinds that have no use
    // for them, so the number of columns does not depend on the kind.
    std::visit(Overloaded{
                   [&](const CommandBarItem::Toggle& t) { state = t.checked ? 1 : 0; },
                   [&](const CommandBarItem::Picker& p) { state = p.selected; },
                   [&](const CommandBarItem::Field& f) {
                       field_text = tk_field_text(f.text);
                       field_second = tk_field_text(f.second_text);
                       // The separator survives tk_field_text, which leaves \x1f alone, so the
                       // options stay apart inside one column.
                       field_options = tk_field_text(tk_join_texts(f.options, "\x1f"));
                   },
                   [](const auto&) {},
               },
               item.kind);
    const std::string title = tk_field_text(item.title);
    // Columns are told apart by position only. Order and count are part of the format, and empty
    // values must still be written.
    const std::array<std::string, 15> columns = {
        std::string(1, kLetters[item.kind.index()]),
        tk_field_text(item.id),
        std::to_string(item.action_id),
        item.enabled ? "1" : "0",
        std::to_string(state),
        glyph_of(item.symbol),
        tk_field_text(image_path_of(item.symbol)),
        title,
        item.subtitle ? tk_field_text(*item.subtitle) : title,
        field_text,
        field_second,
        field_options,
        markup_of(item.symbol),
        std::string(placement_text(item.placement)),
        std::string(display_text(item.display)),
    };
    out += tk_join_texts({columns.begin(), columns.end()}, "\t");
    out += '\n';

    if (const auto* picker = std::get_if<CommandBarItem::Picker>(&item.kind)) {
        for (const CommandBarOption& option : picker->options) {
            out += "g\t" + glyph_of(option.symbol) + "\t" + tk_field_text(image_path_of(option.symbol)) + "\t" +
                   tk_field_text(option.label) + "\n";
        }
        // The closing line is written even when there are no options, so the end of the group does
        // not have to be guessed from the next item.
        out += "X\t\n";
    } else if (const auto* menu = std::get_if<CommandBarItem::Menu>(&item.kind)) {
        tk_menu_text(menu->entries, out);
        out += "X\t\n";
    }
}

}  // namespace

// A code past the table gives the same empty text as a code without a glyph. The view points to a
// literal, so it stays valid and ends in a NUL.
std::string_view tk_symbol_glyph(std::uint8_t code) { return code < kGlyphs.size() ? kGlyphs[code] : ""; }

std::string tk_image_path_text(std::string_view name) {
    auto path = spec_image_path_resolve(name);
    if (!path) return {};
    std::string text = path->string();
    // A path that is not valid UTF-8 counts as no image, since the text goes into a UTF-8 line.
    return utf8_is_valid(text) ? text : std::string();
}

std::string tk_toolbar_items_text(const std::vector<CommandBarItem>& items) {
    std::string out;
    for (const CommandBarItem& item : items) write_item(out, item);
    return out;
}

// Entries are applied in the order given. A removal needs just the item's id; an insertion sends
// the item as a text of its own with its index. The finishing call follows once, even for an empty
// list.
void tk_toolbar_set_items(VuroXamlWindow* window, bool secondary, const std::vector<CommandBarEntry>& entries) {
    if (window == nullptr) return;
    for (const CommandBarEntry& entry : entries) {
        if (entry.removal) {
            vuro_xaml_toolbar_remove(window, tk_c_text(entry.item.id).c_str());
            continue;
        }
        const std::string text = tk_toolbar_items_text({entry.item});
        vuro_xaml_toolbar_insert(window, secondary ? 1 : 0, entry.index, text.c_str());
    }
    vuro_xaml_toolbar_finish(window, secondary ? 1 : 0);
}

}  // namespace vuro
