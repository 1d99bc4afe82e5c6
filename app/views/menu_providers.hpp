// The two small menus the views define in full: the compact overflow menu
// (bookmark, history, find, settings) and the tab overview's menu (new
// private tab, reopen closed tab). Each call builds a fresh list, so
// availability and titles are read when the menu opens.
#pragma once

#include "browser/browser_state.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"

namespace pellix {

vuro::pieces::PieceMenuItems view_overflow_menu_items(const Browser& browser);
vuro::pieces::PieceMenuItems view_tab_overview_menu_items(const Browser& browser);

}  // namespace pellix
