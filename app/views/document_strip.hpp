// The strip of the window's tab view and its new-document button: the strip
// view the tab view is handed. A strip builder of the caller's own replaces
// the whole strip; the window hands the browser's tab strip as that builder,
// so the strip the window shows is the tab view's, drawn as the browser's
// tabs, and there is no second strip. Without one, the strip is a scrolling
// tab list of the framework's document tabs, then the new-document button
// while the view has a new-document action.
#pragma once

#include "vuro/base/callables.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"

namespace pellix {

vuro::pieces::BoxedPiece view_document_strip(const vuro::pieces::DocumentStrip& strip);

// Titled `title`, runs `action`; its id is "document_new" keyed by the strip's id.
vuro::pieces::BoxedPiece view_document_new_button(vuro::pieces::PieceText title, const vuro::ElementId& strip_id,
                                                  vuro::SharedFn<void()> action);

}  // namespace pellix
