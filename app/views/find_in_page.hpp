// Find in page: the bar of the selected tab. The search that follows its
// query is the model's (browser/find_search.hpp). User-interface thread only.
#pragma once

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

// The bar for the tab selected now; an empty piece without one.
vuro::pieces::BoxedPiece browser_find_bar(const Browser& browser);

}  // namespace pellix
