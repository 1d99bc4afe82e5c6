// The page a tab shows while it is on its start page: the favourites as
// tiles with a context menu, the frequently visited sites, and in a private
// tab a word on private browsing. The page reads the bookmarks and the
// recent history from the library when it is built and again whenever the
// library changes, so a favourite removed from its menu leaves the grid.
// Tapping a tile loads its site in this same tab. User-interface thread only.
#pragma once

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

vuro::pieces::BoxedPiece library_start_page(BrowserTab tab, Browser browser);

}  // namespace pellix
