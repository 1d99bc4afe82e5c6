// The wide window's navigation bar (back, forward, home, the address
// capsule, bookmark, share, library, new tab, all tabs and the more menu).
// Its share button opens the page-actions menu (chrome_menus). The
// bar keeps one list of the library's bookmarks, reloaded whenever the
// library changes, for its bookmark button and that menu. User-interface
// thread only.
#pragma once

#include "actions/chrome_labels.hpp"
#include "browser/browser_state.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

vuro::pieces::BoxedPiece library_navigation_pane(Browser browser);

}  // namespace pellix
