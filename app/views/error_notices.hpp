// Two small views the browser's sheets and pages place under a condition:
// the red notice a sign-in sheet shows when it asks again after a rejected
// attempt, and the button that visits a site despite its certificate
// failing. Each tab's button carries its own keyed id. User-interface
// thread only.
#pragma once

#include <optional>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

vuro::pieces::BoxedPiece view_sign_in_failed_label();

vuro::pieces::BoxedPiece view_visit_anyway_button(BrowserTab tab);
// A load error is present and it is the certificate's; tracked.
bool view_visit_anyway_visible(const vuro::Signal<std::optional<LoadError>>& load_error);

}  // namespace pellix
