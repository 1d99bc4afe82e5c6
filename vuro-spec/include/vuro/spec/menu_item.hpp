// Menu entries as every menu of the program describes them (menu bar,
// context menus, toolbar menus, launcher menu): a command, a submenu that
// owns its children, or a separator. Plain values: equality compares every
// field, children included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vuro {

// The fifteen standard commands, 0 Cut to 14 CheckForUpdates.
enum class MenuRole : std::uint8_t {
    Cut,
    Copy,
    Paste,
    SelectAll,
    Undo,
    Redo,
    Delete,
    About,
    Quit,
    Preferences,
    Minimize,
    Close,
    Fullscreen,
    NewWindow,
    CheckForUpdates
};
// The framework catalog key of the role's title ("vuro_cut" ... "vuro_check_for_updates").
std::string_view spec_menu_role_title_key(MenuRole role);

// The standard menus, 0 File to 5 Help.
enum class StandardMenu : std::uint8_t { File, Edit, View, Extra, Window, Help };

struct MenuShortcut {
    std::string key;
    bool primary = false;
    bool shift = false;
    bool alt = false;
    bool control = false;
    friend bool operator==(const MenuShortcut&, const MenuShortcut&) = default;
};

struct MenuIcon {
    std::variant<std::uint8_t, std::string> value;  // built-in symbol index, or an image name
    friend bool operator==(const MenuIcon&, const MenuIcon&) = default;
};

struct MenuItem {
    struct Command {
        std::string title;  // empty: the role's title
        std::optional<std::string> element_id;
        std::optional<MenuShortcut> shortcut;
        std::optional<MenuIcon> icon;
        std::uint64_t action = 0;  // menu action id; 0 none
        bool enabled = true;
        std::optional<bool> checked;  // absent: not checkable
        std::optional<MenuRole> role;
        friend bool operator==(const Command&, const Command&) = default;
    };
    struct Submenu {
        std::string title;
        std::vector<MenuItem> children;
        std::optional<StandardMenu> kind;
        friend bool operator==(const Submenu&, const Submenu&) = default;
    };
    struct Separator {
        friend bool operator==(const Separator&, const Separator&) = default;
    };

    std::variant<Command, Submenu, Separator> value;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

}  // namespace vuro
