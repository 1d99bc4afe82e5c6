// The menu text that carries every native menu across the boundary: a list
// text, one entry per line, fields at tabs:
//   0 kind: "-" separator, "S" opens a submenu, "E" closes the innermost,
//     "A" an action item, any other text a standard-role item
//   1 action id (decimal u64)   2 role (decimal, -1 none)
//   3 accelerator key (decimal) 4 accelerator modifiers (decimal)
//   5 "0" when disabled         6 label (the title of an "S")
//   7 glyph (hex code point)    8 check state: empty or negative none, 0 off, else on
// Missing trailing fields are empty; the kind and field 5 count only when
// exactly one character long.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuro::xaml {

enum class MenuKind { Separator, Open, Close, Action, Role };

struct MenuLine {
    MenuKind kind = MenuKind::Role;
    std::uint64_t action = 0;
    std::int32_t role = -1;
    std::int32_t key = 0;
    std::int32_t modifiers = 0;
    bool enabled = true;
    std::string label;
    std::string glyph;
    std::optional<bool> checked;  // none: cannot be checked
};

MenuLine parse_menu_line(std::string_view line);

// One top-level menu of a menu bar: an "S" line and its body up to the
// matching "E" (the body ends the text when that never comes), or any other
// single line, which makes an untitled menu of its own.
struct TopLevelMenu {
    std::string title;
    std::string body;  // menu text, each line ended by a line feed
};

std::vector<TopLevelMenu> split_menu_bar(std::string_view text);

// The standard role that the notification area shows (Quit).
inline constexpr std::int32_t quit_role = 8;

// A notification-area menu: separators, submenus, action items and the Quit
// role item; other role items are dropped. Items are numbered 1, 2, 3, ...
// in order of appearance; a chosen number maps to (quit flag, action).
struct TrayMenuNode {
    enum class Kind { Separator, Submenu, Item } kind = Kind::Item;
    std::string label;
    bool enabled = true;
    bool checked = false;
    std::uint32_t command = 0;
    bool quit = false;
    std::uint64_t action = 0;
    std::vector<TrayMenuNode> children;
};

struct TrayMenu {
    std::vector<TrayMenuNode> items;
    bool empty() const { return items.empty(); }
    // The (quit, action) of a command number; none for an unknown one.
    std::optional<std::pair<bool, std::uint64_t>> choice(std::uint32_t command) const;
};

TrayMenu parse_tray_menu(std::string_view text);

}  // namespace vuro::xaml
