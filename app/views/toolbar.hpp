// The bars around the page: the bottom navigation bar, the standard and the
// compact address bar with the load progress line, and the text the address
// field shows while it is not being edited. The pieces are built once per
// window and follow the selected tab through the closures they read, so
// switching tabs rebuilds nothing.
#pragma once

#include <string>
#include <vector>

#include "browser/browser_state.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/spec/canvas.hpp"

namespace pellix {

// The selected page's short display address; empty on a start page or
// without a selected tab. Tracked.
std::string browser_resting_address_text(const Browser& browser);

// The address text field of both bars (and the library's navigation pane).
vuro::pieces::BoxedPiece browser_address_field(const Browser& browser);
vuro::pieces::BoxedPiece browser_bottom_bar(const Browser& browser);
// The progress line: the selected tab's load progress drawn across the
// line's width while it loads.
vuro::pieces::BoxedPiece browser_progress_line(const Browser& browser);
// Its drawing in `area`: one bar of the theme's first colour over the loaded
// share of the width (clamped to 0..1); nothing while no tab loads. Tracked.
void bind_load_progress_canvas(const Browser& browser, std::vector<vuro::CanvasCommand>& commands,
                               const vuro::Rect& area);
vuro::pieces::BoxedPiece browser_top_bar(const Browser& browser);
vuro::pieces::BoxedPiece browser_compact_bar(const Browser& browser);

}  // namespace pellix
