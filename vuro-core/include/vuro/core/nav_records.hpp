// The creation props and the updates of a "vuro.nav" node and of its
// "vuro.nav_menu": the navigation pieces send them, the toolkit applies what
// its platform shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/spec/color.hpp"
#include "vuro/spec/menu_item.hpp"

namespace vuro {

// What a navigation's search field starts with, for the native view that
// shows it where the toolbar cannot.
struct NavSearchProps {
    std::string text;                      // the query in the field
    std::string prompt;                    // shown while the field is empty
    std::vector<std::string> suggestions;  // offered under the field
    std::vector<std::string> scopes;       // what a query searches; a search choice picks one by index
    std::uint8_t presentation = 0;         // 0 automatic, 1 in the toolbar, 2 in the navigation view
    std::uint8_t placement = 0;            // of the toolbar item, as `ToolbarPlacement`
    std::uint8_t display = 0;              // of the toolbar item, as `ToolbarDisplay`
    friend bool operator==(const NavSearchProps&, const NavSearchProps&) = default;
};

// A change to the search field a navigation view shows.
struct NavSearchUpdate {
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Suggestions {
        std::vector<std::string> suggestions;
        friend bool operator==(const Suggestions&, const Suggestions&) = default;
    };
    struct Scope {
        std::uint64_t index = 0;
        friend bool operator==(const Scope&, const Scope&) = default;
    };
    std::variant<Text, Suggestions, Scope> value;
    friend bool operator==(const NavSearchUpdate&, const NavSearchUpdate&) = default;
};

struct NavNodeTexts {
    std::string first;
    std::string second;
    std::uint8_t value = 0;
    friend bool operator==(const NavNodeTexts&, const NavNodeTexts&) = default;
};

// Creation props of a "vuro.nav" node made by the navigation pieces. A stack
// or a container always starts gated in mode 1 with nothing else set.
struct NavNodeProps {
    std::optional<double> content_list_width;
    std::string title;
    // Present: the menu's item updates carry the ids column too.
    std::optional<NavNodeTexts> node_texts;
    std::optional<NavSearchProps> search;
    std::uint8_t automatic = 0;
    std::uint8_t collapsible = 0;
    std::uint8_t gated = 1;
    std::uint8_t effective_mode = 1;  // 0 split, 1 stack, 2 tabs, 3 adaptive tabs
    friend bool operator==(const NavNodeProps&, const NavNodeProps&) = default;
};

struct NavNodeUpdate {
    struct Header {  // a page was shown: its title, and its route's flag
        std::string title;
        bool flag = false;
        friend bool operator==(const Header&, const Header&) = default;
    };
    struct PagePopped {
        friend bool operator==(const PagePopped&, const PagePopped&) = default;
    };
    struct Title {
        std::string text;
        friend bool operator==(const Title&, const Title&) = default;
    };
    struct PendingFlag {  // some stack on the node holds pages behind a back interceptor
        bool pending = false;
        friend bool operator==(const PendingFlag&, const PendingFlag&) = default;
    };
    struct DisplayMode {
        std::uint8_t mode = 0;
        friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
    };
    struct ShowPage {
        std::uint64_t index = 0;
        friend bool operator==(const ShowPage&, const ShowPage&) = default;
    };
    struct PageOrder {  // the pages' former indexes in their new order
        std::vector<std::uint64_t> indexes;
        friend bool operator==(const PageOrder&, const PageOrder&) = default;
    };
    struct GatedDestination {
        std::uint8_t value = 0;
        friend bool operator==(const GatedDestination&, const GatedDestination&) = default;
    };
    struct GateShown {  // the back property: a gate page is in force
        bool shown = false;
        friend bool operator==(const GateShown&, const GateShown&) = default;
    };
    // Alternatives after the first in the order of the toolkit's numbers 0..7.
    std::variant<Header, PagePopped, Title, PendingFlag, DisplayMode, ShowPage, PageOrder, GatedDestination, GateShown>
        value;
    friend bool operator==(const NavNodeUpdate&, const NavNodeUpdate&) = default;
};

// Shows or hides the tab strip of a navigation node in the tabs form.
struct NavPartVisible {
    bool visible = true;
    friend bool operator==(const NavPartVisible&, const NavPartVisible&) = default;
};

// The items of a "vuro.nav_menu" node, the menu a sidebar hands to the
// platform's navigation view: one entry per item, in row order; section headers are not items.
struct NavMenuColumns {
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> symbols;
    std::vector<std::optional<std::string>> details;
    std::vector<std::optional<std::string>> accessory_symbols;
    std::vector<std::optional<Color>> accessory_colors;
    std::vector<std::optional<Color>> symbol_colors;
    std::vector<std::optional<std::string>> section_titles;  // on the items that start a section
    std::vector<std::vector<MenuItem>> menus;
    std::vector<bool> movable;  // empty when rows cannot move
    std::vector<bool> sorted;   // filled only for regrouping
    friend bool operator==(const NavMenuColumns&, const NavMenuColumns&) = default;
};

// Creation props of a "vuro.nav_menu" node.
struct NavMenuItemsProps {
    std::optional<std::uint32_t> selected_index;
    std::vector<std::string> ids;  // the ids' texts
    NavMenuColumns columns;
    std::uint8_t trailing_flag = 0;
};
// The items again, without a new node. `changed_rows` is present only when
// the ids, section titles and menus are unchanged.
struct NavMenuItemsUpdate {
    std::optional<std::uint32_t> selected_index;
    NavMenuColumns columns;
    std::vector<std::string> ids;  // empty unless the nav node has node texts
    std::optional<std::vector<std::uint64_t>> changed_rows;
};

}  // namespace vuro
