// The sheet that answers a page's sign-in prompt (the prompt itself is the
// model's: browser/sign_in_prompts.hpp). A sheet acts only on the prompt it
// was built for, never on a newer one. User-interface thread only.
#pragma once

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

// The sheet, built each time it is presented, for the newest prompt.
vuro::pieces::BoxedPiece browser_sign_in_dialog(const Browser& browser);

}  // namespace pellix
