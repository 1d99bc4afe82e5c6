// The text by which a window's native command bar receives its items: one
// line of fifteen TAB-separated columns per item, then, for pickers and
// menus, their sub-lines and an end line. No value can break the format:
// TAB and LINE FEED inside a value become spaces (in the vector markup
// column U+001E and U+001F), and option texts are joined with U+001F.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/core/menu_item.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// No symbol, a system symbol code (an index into the glyph table), or a
// named symbol found among the images and vectors.
using CommandBarSymbol = std::variant<std::monostate, std::uint8_t, std::string>;

struct CommandBarOption {
    std::string label;
    CommandBarSymbol symbol;
};

struct CommandBarItem {
    struct Button {};
    struct Toggle {
        bool checked = false;
    };
    // The menu's entries, written in the native menu text as every native menu takes them.
    struct Menu {
        std::vector<MenuItem> entries;
    };
    struct Field {
        std::string text;
        std::string second_text;
        std::vector<std::string> options;
    };
    struct Picker {
        std::vector<CommandBarOption> options;
        std::uint32_t selected = 0;
    };
    struct Label {};
    struct Separator {};
    using Kind = std::variant<Button, Toggle, Menu, Field, Picker, Label, Separator>;

    std::string id;
    std::string title;
    std::optional<std::string> subtitle;
    CommandBarSymbol symbol;
    Kind kind;
    std::uint64_t action_id = 0;
    bool enabled = true;
    std::uint8_t display = 0;    // 1 icon, 2 title, else the bar's choice
    std::uint8_t placement = 0;  // 0 automatic, 1-2 content, 3 primary, 4-5 secondary
};

// The icon font glyph of a system symbol code as four hex digits; empty for
// codes without one.
std::string_view tk_symbol_glyph(std::uint8_t code);

// The path of the image file found for the name (kept inside the image
// roots), or empty.
std::string tk_image_path_text(std::string_view name);

std::string tk_toolbar_items_text(const std::vector<CommandBarItem>& items);

// One item of a toolbar rebuild and the index it is inserted at, or, with
// `removal` set, the id of an item that leaves the bar.
struct CommandBarEntry {
    CommandBarItem item;
    std::int32_t index = 0;
    bool removal = false;
};

// Applies each entry, in order, to the window's toolbar (the secondary
// window flag as given): a removal by the item's id, any other entry as an
// insertion by the text of that one item; then finishes the batch. Without a
// window it does nothing.
void tk_toolbar_set_items(VuroXamlWindow* window, bool secondary, const std::vector<CommandBarEntry>& entries);

}  // namespace vuro
