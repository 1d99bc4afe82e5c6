// The chrome's own menus: the toolbar's overflow menu with its text-size and
// site-blocking submenus, the "more" menu, a tab's context menu, the tabs
// button's menu, and the page-actions menu and sheet (the sheet is the
// system share of the page with the same actions offered beside it). They
// are rebuilt whenever their owner asks for them; their titles, enabled and
// checked states are closures the framework reads when it shows them. None
// carries a keyboard shortcut (those are the menu bar's).
#pragma once

#include <string_view>

#include "actions/chrome_labels.hpp"
#include "browser/browser_state.hpp"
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

// The page-actions menu's items (bookmark toggle, find on page, and the system share of
// the page while the host can share), judged against `bookmarks`; none when
// no selected tab shows a page.
vuro::pieces::PieceMenuItems library_page_actions_menu(const Browser& browser, const BookmarkList& bookmarks);

// The share menu's provider: the menu above, looked up in the chrome's
// bookmark list each time it opens.
vuro::SharedFn<vuro::pieces::PieceMenuItems()> view_command_page_actions(Browser browser);

// Shares the selected page (title and public address) with the bookmark
// toggle and find on page offered beside it, anchored at the share button.
// Nothing without a selected tab showing a page; false unless the host took
// the share.
bool library_page_actions_sheet(const Browser& browser);

}  // namespace pellix
