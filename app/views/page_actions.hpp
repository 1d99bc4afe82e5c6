// The wide window's navigation bar (back, forward, home, the address
// capsule, bookmark, share, library, new tab, all tabs and the more menu),
// and the page-actions menu its share button opens. The bar keeps one list
// of the library's bookmarks, reloaded whenever the library changes, for its
// bookmark button and the page-actions menu. User-interface thread only.
#pragma once

#include "browser/browser_state.hpp"
#include "views/chrome_labels.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

vuro::pieces::BoxedPiece library_navigation_pane(Browser browser);

// The menu's two items (bookmark toggle, find on page), judged against
// `bookmarks`; none when no selected tab shows a page.
vuro::pieces::PieceMenuItems library_page_actions_menu(const Browser& browser, const BookmarkList& bookmarks);

}  // namespace pellix
