// The native menu text written from menu items, one format for every native
// menu (button menus, context menus): one line per entry, fields at tabs —
// kind, action id, role, key, modifiers, enabled, label, glyph, checked.
//
//   role item      "R", 0, role, key, modifiers, enabled, label, glyph, checked
//   action item    "A", action, role or -1, key, modifiers, enabled, label, glyph, checked
//   submenu start  "S", 0, -1, 0, 0, 1, title
//   separator      "-", 0, -1, 0, 0, 1, ""
//   submenu end    "E", 0, -1, 0, 0, 1, ""
//
// A command with a role and no action of its own is a role item (the native
// layer gives the role its behaviour); every other command is an action
// item, whose role tells the native layer what it stands for (an edit
// command is enabled only while it can act). A command with a role and no
// title is labelled with the role's title in the current language. Enabled is 1 or 0, checked -1 without a check state. Tabs, line
// breaks and NUL inside labels become spaces, so a label can never start a
// line or a field of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/menu_item.hpp"

namespace vuro {

// The platform key code of a shortcut key name (a letter, a digit, F1-F24,
// a named key or a punctuation mark); 0 for a name without one.
std::int32_t tk_menu_key_code(std::string_view key);
// The modifier bits of a shortcut: 1 Ctrl (primary or control), 2 Shift, 4 Alt.
std::int32_t tk_menu_modifiers(const MenuShortcut& shortcut);

// Appends the menu text of `items` to `out`.
void tk_menu_text(const std::vector<MenuItem>& items, std::string& out);

}  // namespace vuro
