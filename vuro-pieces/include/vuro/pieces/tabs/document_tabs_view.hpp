// A set of documents shown as tabs: a strip, built by the strip view the
// caller hands it each time the strip turns shown, and a detail area that
// shows the selected document's page. A page is built as soon as its id is
// in the model, kept while the id stays (hidden while another document is
// selected) and disposed when the id leaves. The view answers the strip's
// named events "vuro:tab-new", "vuro:tab-move" and "vuro:tab-close".
//
// This platform shows documents in the window they were opened in; it has
// no native window tabs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vuro/base/callables.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/tabs/document_tabs.hpp"

namespace vuro::pieces {

using DocumentTitle = SharedFn<std::string(const std::string&)>;
using DocumentContent = SharedFn<BoxedPiece(std::string)>;
using DocumentClose = SharedFn<void(const std::string&)>;

struct DocumentStripState;

// What a strip builder of the caller's own is given in place of the strip.
struct DocumentStripContext {
    DocumentTabs model;
    std::uint64_t number = 0;  // the view's instance number
    std::optional<SharedFn<void()>> on_new;
    std::optional<DocumentClose> on_close;
};
using CustomStrip = SharedFn<BoxedPiece(const DocumentStripContext&)>;

// What the view hands its strip view: the labels, the model, the per-tab
// state every document tab is built from, the strip's element id, the
// new-document action, and the caller's own strip builder, if any.
struct DocumentStrip {
    PieceText new_label;
    std::shared_ptr<const DocumentStripState> tab;
    std::shared_ptr<const ElementId> id;
    std::optional<SharedFn<void()>> on_new;
    DocumentStripContext context;
    std::optional<CustomStrip> custom;
};
using StripView = SharedFn<BoxedPiece(const DocumentStrip&)>;

struct DocumentTabsPiece {
    PieceText new_label;
    PieceText close_label;
    std::optional<ElementId> element_id;  // none: "document_strip" keyed by the instance number
    DocumentTabs model;
    DocumentTitle title;
    DocumentContent content;
    FlagFn show_list = [] { return true; };  // whether the strip is shown
    // Builds the strip each time it turns shown; none: the view has no strip.
    std::optional<StripView> strip;
    std::optional<CustomStrip> custom_strip;  // handed to the strip view
    std::optional<SharedFn<void()>> on_new;
    std::optional<DocumentClose> on_close;            // none: closing removes the id from the model
    std::optional<SharedFn<BoxedPiece()>> accessory;  // placed above the pages
    // Places the detail body and the strip (in that order) in the caller's own layout.
    std::optional<OnceFn<BoxedPiece(BoxedPiece detail, BoxedPiece strip)>> wrapper;
    bool flag = false;

    NodeId build(NodeId parent) &&;
};

DocumentTabsPiece document_tabs_piece(PieceText new_label, PieceText close_label, DocumentTabs model,
                                      DocumentTitle title, DocumentContent content);

NodeId build_document_tabs_render(DocumentTabsPiece piece, NodeId parent);

// The declarations of the strip's element ids (package "vuro-pieces").
extern const ElementIdDeclaration kDocumentTabId;
extern const ElementIdDeclaration kDocumentCloseId;
extern const ElementIdDeclaration kDocumentNewId;
extern const ElementIdDeclaration kDocumentStripId;

}  // namespace vuro::pieces
