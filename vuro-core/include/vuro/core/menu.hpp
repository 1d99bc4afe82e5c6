// The menu bar's shape: the standard menus (File, Edit, View, Extra, Window,
// Help) in a fixed order around the application's own entries, each taken
// from what the application supplied, else from an application submenu of
// the same title, else from a default built of role commands, or left out.
// Nothing is kept between calls; titles come from the framework catalog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/core/menu_item.hpp"

namespace vuro {

// Which standard menus close the bar: 0 Window and Help, 1 Help, 2 Extra and
// Help, 3 Help (the desktop backend's style).
enum class MenuBarStyle : std::uint8_t { WindowHelp = 0, Help = 1, ExtraHelp = 2, Desktop = 3 };

// The application's submenus tagged with a standard kind, in order of appearance.
using SuppliedMenus = std::vector<std::pair<StandardMenu, MenuItem>>;

// "&" removed, white space trimmed at both ends, full Unicode lower case.
std::string app_menu_title_normalize(std::string_view title);
bool app_menu_titles_match(std::string_view a, std::string_view b);

// The default menu of a kind (its items carry roles and empty titles), none
// for File, Extra and Window. Help holds About (with the registered About
// action) and, when one is registered, Check for Updates; no items without
// `include_about`.
std::optional<MenuItem> app_menu_standard_default(StandardMenu kind, bool include_about);

// The menu for a kind, taking at most one entry out of the two lists: the
// first supplied menu of the kind, else the first application submenu whose
// title matches the kind's title, else the default.
std::optional<MenuItem> app_menu_standard(StandardMenu kind, SuppliedMenus& supplied, std::vector<MenuItem>& others,
                                          bool include_about);

// The ordered bar: File, Edit, View, the application's other entries, the
// style's closing menus, then tagged menus left over.
std::vector<MenuItem> app_menu_bar_compose(std::vector<MenuItem> menus, MenuBarStyle style);

// Sets every command's action to 0, submenus included.
void app_menu_items_clear_actions(std::vector<MenuItem>& items);
// Equal after every action id is set to 0 on both sides.
bool app_menu_items_same_structure(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b);
// The nonzero action ids of all commands, depth first, in order.
std::vector<std::uint64_t> app_menu_items_action_ids(const std::vector<MenuItem>& items);

}  // namespace vuro
