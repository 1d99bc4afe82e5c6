// The error page a tab shows in place of a page that could not be loaded:
// the load error's title and message (actions/error_texts) and a try-again
// button. The texts follow the tab's load error and the locale.
#pragma once

#include <string>
#include <utility>

#include "actions/error_texts.hpp"
#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

vuro::pieces::BoxedPiece browser_load_error_view(const BrowserTab& tab);

}  // namespace pellix
