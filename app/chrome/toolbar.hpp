// The bars around the page: the bottom navigation bar, the standard and the
// compact address bar with the load progress line, and the text the address
// field shows while it is not being edited. The pieces are built once per
// window and follow the selected tab through the closures they read, so
// switching tabs rebuilds nothing.
#pragma once

#include <string>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

// The selected page's short display address; empty on a start page or
// without a selected tab. Tracked.
std::string browser_resting_address_text(const Browser& browser);

// The address text field of both bars (and the library's navigation pane).
vuro::pieces::BoxedPiece browser_address_field(const Browser& browser);
vuro::pieces::BoxedPiece browser_bottom_bar(const Browser& browser);
vuro::pieces::BoxedPiece browser_progress_line(const Browser& browser);
vuro::pieces::BoxedPiece browser_top_bar(const Browser& browser);
vuro::pieces::BoxedPiece browser_compact_bar(const Browser& browser);

}  // namespace pellix
