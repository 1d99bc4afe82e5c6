// A toolbar item as far as updates reach it, and the rule that applies one
// update to a list of items: the first item with the update's id (byte
// equality) takes the change when its kind allows it; the answer says whether
// an item changed. Kinds without changeable state are `ToolbarPlain`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vuro {

// Button, menu, label, separator: no state an update can change.
struct ToolbarPlain {
    std::uint8_t code = 0;  // the kind's number, carried for the toolbar's own use
};
struct ToolbarToggle {
    bool checked = false;
};
struct ToolbarPicker {
    std::vector<std::string> options;
    std::uint64_t selected = 0;
};
struct ToolbarTextEntry {
    std::string text;
    std::string second_text;  // the entry's placeholder
    std::vector<std::string> suggestions;
};

struct ToolbarItem {
    std::string id;
    std::string title;
    std::optional<std::string> subtitle;
    std::variant<ToolbarPlain, ToolbarToggle, ToolbarPicker, ToolbarTextEntry> kind;
    bool enabled = true;
};

// One change addressed to an item by id; the variant index is the change's
// number (0 focus, 1 text, 2 checked, 3 selected, 4 enabled, 5 suggestions,
// 6 title, 7 second text).
struct ToolbarItemUpdate {
    struct Focus {};
    struct Text { std::string text; };
    struct Checked { bool checked = false; };
    struct Selected { std::uint64_t index = 0; };
    struct Enabled { bool enabled = false; };
    struct Suggestions { std::vector<std::string> suggestions; };
    struct Title { std::string title; std::optional<std::string> subtitle; };
    struct SecondText { std::string text; };

    std::string id;
    std::variant<Focus, Text, Checked, Selected, Enabled, Suggestions, Title, SecondText> change;
};

bool spec_toolbar_items_apply(const ToolbarItemUpdate& update, std::vector<ToolbarItem>& items);

}  // namespace vuro
