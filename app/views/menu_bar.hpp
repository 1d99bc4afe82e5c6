// The window's menu bar: File, Edit, View, History, Bookmarks and Tabs.
// Every keyboard shortcut of the window is the shortcut of one of these
// entries; there is no other key table. The list is rebuilt whenever the
// closed-tab count or the locale changes, and the framework evaluates the
// entries' enabled conditions while it converts them, so the bar follows the
// selected tab as well.
#pragma once

#include <string>

#include "browser/browser_state.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"

namespace pellix {

// At most this many recently closed tabs are listed.
inline constexpr std::size_t kRecentlyClosedLimit = 12;

vuro::pieces::PieceMenuItems browser_commands_and_menus(const Browser& browser);

// A closed tab's entry title: its title when it has more than white space,
// else its full display address.
std::string browser_closed_tab_title(const std::string& title, const std::string& url);

// Installs the bar for this window (the previous window's bar stops following).
void browser_menu_bar_install(const Browser& browser);

}  // namespace pellix
