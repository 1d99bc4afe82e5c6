// The wide window's navigation bar (back, forward, home, the address
// capsule, bookmark, share, library, new tab, all tabs and the more menu),
// and the page-actions menu its share button opens. The bar keeps one list
// of the library's bookmarks, reloaded whenever the library changes, for its
// bookmark button and the page-actions menu. The page-actions sheet of the
// other bars and menus is the system share of the page with the same
// actions offered beside it. User-interface thread only.
#pragma once

#include "browser/browser_state.hpp"
#include "views/chrome_labels.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

vuro::pieces::BoxedPiece library_navigation_pane(Browser browser);

// The menu's items (bookmark toggle, find on page, and the system share of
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
