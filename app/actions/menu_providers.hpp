// The two small menus the views define in full: the compact overflow menu
// (bookmark, history, find, settings) and the tab overview's menu (new
// private tab, reopen closed tab); the other menus are the chrome's. Each call builds a fresh list, so
// availability and titles are read when the menu opens.
#pragma once

#include "browser/browser_state.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"

namespace pellix {

vuro::pieces::PieceMenuItems view_overflow_menu_items(const Browser& browser);
vuro::pieces::PieceMenuItems view_tab_overview_menu_items(const Browser& browser);
// A tab view's context menu for the tab with that id (the chrome's tab menu).
vuro::pieces::PieceMenuItems view_tab_context_menu_for_id(const Browser& browser, TabId id);

}  // namespace pellix
