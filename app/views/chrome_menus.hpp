// The chrome's own menus: the toolbar's overflow menu with its text-size and
// site-blocking submenus, the "more" menu, a tab's context menu and the tabs
// button's menu. They are rebuilt whenever their owner asks for them; their
// titles, enabled and checked states are closures the framework reads when
// it shows them. None carries a keyboard shortcut (those are the menu bar's).
#pragma once

#include <string_view>

#include "browser/browser_state.hpp"
#include "views/chrome_labels.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"

namespace pellix {

// The bookmarks the chrome's bookmark titles look a page up in, loaded once
// per thread and kept current by the library's changes.
BookmarkList chrome_bookmark_lookup();

vuro::pieces::PieceMenuItems browser_toolbar_menu_items(const Browser& browser);
vuro::pieces::PieceMenuItems browser_site_blocking_menu_items(const Browser& browser);
vuro::pieces::PieceMenuItems browser_more_menu(const Browser& browser);
vuro::pieces::PieceMenuItems browser_tab_context_menu(const Browser& browser, std::string_view key);
vuro::pieces::PieceMenuItems browser_tabs_menu_items(const Browser& browser);

}  // namespace pellix
