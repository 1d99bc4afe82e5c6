// A toolbar item, a change to one item, and the rule that applies one change
// to a list of items: the first item with the change's id (byte equality)
// takes it when its kind allows; the answer says whether an item changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/spec/menu_item.hpp"

namespace vuro {

// The kinds, in the order of their codes "B", "T", "M", "F", "G", "L", "-".
struct ToolbarButton {
    friend bool operator==(const ToolbarButton&, const ToolbarButton&) = default;
};
struct ToolbarToggle {
    bool checked = false;
    friend bool operator==(const ToolbarToggle&, const ToolbarToggle&) = default;
};
struct ToolbarMenu {
    std::vector<MenuItem> items;
    friend bool operator==(const ToolbarMenu&, const ToolbarMenu&) = default;
};
struct ToolbarField {
    std::string value;
    std::string placeholder;
    std::vector<std::string> suggestions;
    friend bool operator==(const ToolbarField&, const ToolbarField&) = default;
};
struct ToolbarSegment {
    std::string title;
    std::optional<MenuIcon> icon;
    friend bool operator==(const ToolbarSegment&, const ToolbarSegment&) = default;
};
struct ToolbarSegmented {
    std::vector<ToolbarSegment> segments;
    std::uint64_t selected = 0;
    friend bool operator==(const ToolbarSegmented&, const ToolbarSegmented&) = default;
};
struct ToolbarLabel {
    friend bool operator==(const ToolbarLabel&, const ToolbarLabel&) = default;
};
struct ToolbarSeparator {
    friend bool operator==(const ToolbarSeparator&, const ToolbarSeparator&) = default;
};
using ToolbarItemKind = std::variant<ToolbarButton, ToolbarToggle, ToolbarMenu, ToolbarField, ToolbarSegmented,
                                     ToolbarLabel, ToolbarSeparator>;

enum class ToolbarDisplay : std::uint8_t { IconAndTitle = 0, IconOnly = 1, TitleOnly = 2 };
enum class ToolbarPlacement : std::uint8_t { Automatic = 0, Leading, Content, Primary, Secondary, Overflow };

struct ToolbarItem {
    std::string id;  // unique within one host's bar
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<MenuIcon> icon;
    ToolbarItemKind kind;
    std::uint64_t action = 0;  // action id; 0 none
    bool enabled = true;
    std::uint8_t first_flag = 0;  // carried for the native toolbar, only copied and compared
    ToolbarDisplay display = ToolbarDisplay::IconAndTitle;
    std::uint8_t second_flag = 0;  // like first_flag
    ToolbarPlacement placement = ToolbarPlacement::Automatic;
    friend bool operator==(const ToolbarItem&, const ToolbarItem&) = default;
};

// An item handed to the native bar, with its position in the host's new list;
// or, with `removal` set, the bar's item of that id leaving (position unused).
struct ToolbarEntry {
    ToolbarItem item;
    std::uint64_t position = 0;
    bool removal = false;
    friend bool operator==(const ToolbarEntry&, const ToolbarEntry&) = default;
};

// One change addressed to an item by id; the variant index is the change's
// number (0 focus, 1 value, 2 checked, 3 selected, 4 enabled, 5 suggestions,
// 6 title, 7 placeholder).
struct ToolbarItemUpdate {
    struct Focus {
        friend bool operator==(const Focus&, const Focus&) = default;
    };
    struct Value {
        std::string text;
        friend bool operator==(const Value&, const Value&) = default;
    };
    struct Checked {
        bool checked = false;
        friend bool operator==(const Checked&, const Checked&) = default;
    };
    struct Selected {
        std::uint64_t index = 0;
        friend bool operator==(const Selected&, const Selected&) = default;
    };
    struct Enabled {
        bool enabled = false;
        friend bool operator==(const Enabled&, const Enabled&) = default;
    };
    struct Suggestions {
        std::vector<std::string> suggestions;
        friend bool operator==(const Suggestions&, const Suggestions&) = default;
    };
    struct Title {
        std::string title;
        std::optional<std::string> subtitle;
        friend bool operator==(const Title&, const Title&) = default;
    };
    struct Placeholder {
        std::string text;
        friend bool operator==(const Placeholder&, const Placeholder&) = default;
    };

    std::string id;
    std::variant<Focus, Value, Checked, Selected, Enabled, Suggestions, Title, Placeholder> change;
    friend bool operator==(const ToolbarItemUpdate&, const ToolbarItemUpdate&) = default;
};

bool spec_toolbar_items_apply(const ToolbarItemUpdate& update, std::vector<ToolbarItem>& items);

}  // namespace vuro
