// The named events through which a tab strip's native side (or automation)
// asks for a new document, a move or a close: "vuro:tab-new",
// "vuro:tab-move" (the id, and the target index as the number) and
// "vuro:tab-close" (the id). Ids that are not in the model change nothing;
// a move index that is negative, infinite or not a number is ignored, and
// one past the end moves the tab last.
#pragma once

#include <optional>

#include "vuro/base/callables.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/pieces/tabs/document_tabs.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"

namespace vuro::pieces {

struct DocumentTabEvents {
    DocumentTabs model;
    std::optional<SharedFn<void()>> on_new;
    std::optional<DocumentClose> on_close;  // none: a close removes the id
};

// Any other event or name is ignored.
void document_tab_event(const DocumentTabEvents& events, const PieceEvent& event);

}  // namespace vuro::pieces
