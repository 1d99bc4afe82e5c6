/*
 * Builds the document view: a tab strip and, with it, an area that holds one page per document.
 * build_document_tabs_render sets up the state shared by strip, pages and events, then mounts both
 * parts. An effect follows the model's ids and lets sync_tab_pages retire and build pages.
 * Selecting a document changes only which page is shown, so pages keep their state between visits.
 * Each page has an owner of its own, and disposing that owner also takes the page off the shared
 * list.
 */
#include "vuro/pieces/tabs/document_tabs_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/pieces/tabs/document_tab.hpp"
#include "vuro/pieces/tabs/document_tab_events.hpp"
#include "vuro/pieces/tabs/tab_view_hooks.hpp"
#include "vuro/pieces/tabs/visibility.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

// The tab and close ids are combined with a key of strip and document in document_tab_build, the
// strip id with the strip's number below.
const ElementIdDeclaration kDocumentTabId{"document_tab", "vuro-pieces", "0.7.8", {}, 0, true};
const ElementIdDeclaration kDocumentCloseId{"document_close", "vuro-pieces", "0.7.8", {}, 0, true};
const ElementIdDeclaration kDocumentNewId{"document_new", "vuro-pieces", "0.7.8", {}, 0, true};
const ElementIdDeclaration kDocumentStripId{"document_strip", "vuro-pieces", "0.7.8", {}, 0, true};

namespace {

// One built page of the view.
struct DocumentPage {
    std::string id;
    OwnerKey owner;
    // The holder made by piece_mount_with_visibility, not the content inside it.
    NodeId page;
    // The page area, where cleanup puts the holder back.
    NodeId home;
    // The toolbar host that was in force when the page was built.
    NodeId toolbar_home;
};
using DocumentPages = std::shared_ptr<RefCell<std::vector<DocumentPage>>>;

struct ViewState {
    DocumentTabs model;
    DocumentContent content;
    FlagFn list_shown;
    DocumentPages pages = std::make_shared<RefCell<std::vector<DocumentPage>>>();
    // Raised after each page is built, so that readers can notice a new entry in the plain page
    // list.
    Signal<std::uint64_t> revision;
    // Parent of every page's owner, so pages live as long as the view unless their document leaves
    // first.
    OwnerKey owner;
};
using SharedViewState = std::shared_ptr<const ViewState>;

// Removes the page's entry and puts its node back under its home, in case
// something had moved it elsewhere.
void document_page_cleanup(const DocumentPages& pages, const std::string& id) {
    std::optional<DocumentPage> entry;
    {
        // The borrow ends with this block, before the node is moved, so whatever the move sets off
        // can borrow the list again.
        auto list = pages->borrow_mut();
        const auto found = std::ranges::find(*list, id, &DocumentPage::id);
        if (found == list->end()) return;
        entry = std::move(*found);
        list->erase(found);
    }
    tree_move_node(entry->page, entry->home);
}

// Builds the page of `id` in the page area: the content inside a holder
// shown while the document is selected.
void build_document_page_render(const SharedViewState& view, const std::string& id, NodeId area) {
    // A child of the view's owner, not of whichever owner is current in the effect, so a page's
    // life is not tied to a single run of that effect.
    const OwnerKey page_owner = reactive_owner_new_child(view->owner);
    with_owner(page_owner, [&] {
        const NodeId toolbar_home = app_toolbar_scope_host();
        VisibilityInput input;
        input.content = [view, id](NodeId holder) {
            return render_piece(TabPagePiece{id, view->model, view->content(id)}, holder);
        };
        input.condition = [model = view->model, id] { return build_document_tab_is_selected(model, id); };
        const NodeId page = piece_mount_with_visibility(std::move(input), area);
        view->pages->borrow_mut()->push_back({id, page_owner, page, area, toolbar_home});
        // Captures the page list alone, so the cleanup does not keep the whole view alive.
        on_cleanup(page_owner, [pages = view->pages, id] { document_page_cleanup(pages, id); });
        view->revision.update([](std::uint64_t& n) { n += 1; });
    });
}

// Builds a page for every document that has none, in model order, and
// retires the pages of documents that left the model. Every document has
// its page from the start, so whatever its content sets up (a record, a
// title) exists before it is first selected; its holder shows it only while
// it is selected.
void sync_tab_pages(const SharedViewState& view, NodeId area) {
    // The one tracked read: the effect runs again when the ids change, but not because of anything
    // read while pages are built.
    const std::vector<std::string> ids = view->model.ids.get();
    untrack([&] {
        // Copied out first, since disposing an owner runs document_page_cleanup, which erases from
        // the very list being walked.
        std::vector<DocumentPage> gone;
        std::vector<std::string> built;
        for (const DocumentPage& page : *view->pages->borrow()) {
            if (std::ranges::find(ids, page.id) == ids.end())
                gone.push_back(page);
            else
                built.push_back(page.id);
        }
        for (const DocumentPage& page : gone) {
            // Disposal comes before removal: its cleanup brings the node back under the page area,
            // from where it is then removed. With pages a, b and ids a, c, page b goes and c is
            // built.
            reactive_owner_dispose(page.owner);
            tree_remove_node(page.page);
        }
        for (const std::string& id : ids) {
            if (std::ranges::find(built, id) != built.end()) continue;
            build_document_page_render(view, id, area);
            // Recorded at once, so an id that occurs twice in the model gets one page.
            built.push_back(id);
        }
    });
}

BoxedPiece detail_body(SharedViewState view, std::optional<SharedFn<BoxedPiece()>> accessory) {
    // A local piece: the nodes and the effect are made when build runs under its parent, not when
    // detail_body is called.
    struct Detail {
        SharedViewState view;
        std::optional<SharedFn<BoxedPiece()>> accessory;
        NodeId build(NodeId parent) && {
            // Filling, not flexible: a stack gives a flexible child only the
            // leftover length along its axis and nothing across it. The area
            // takes all it is offered, so every page gets the whole of it.
            LayoutParams fill;
            fill.expands_horizontally = 1;
            fill.expands_vertically = 1;
            const NodeId body = detail::mount_container(
                parent, std::make_shared<StackLayout>(0.0, StackAlignment::Start, StackAxis::Vertical), {}, fill);
            // Built before the page area, so the accessory comes first in the vertical stack.
            if (accessory) build_boxed((*accessory)(), body);
            const NodeId area = app_mount_layout_node(body, std::make_shared<FillAllLayout>(), fill, 0);
            reactive_effect_new([view = view, area] { sync_tab_pages(view, area); }, 0);
            return body;
        }
    };
    return box_piece(Detail{std::move(view), std::move(accessory)});
}

}  // namespace

// Sets the required parts; the optional ones, such as the handlers, strip view and wrapper, keep
// their defaults until the caller fills them in.
DocumentTabsPiece document_tabs_piece(PieceText new_label, PieceText close_label, DocumentTabs model,
                                      DocumentTitle title, DocumentContent content) {
    DocumentTabsPiece piece;
    piece.new_label = std::move(new_label);
    piece.close_label = std::move(close_label);
    piece.model = model;
    piece.title = std::move(title);
    piece.content = std::move(content);
    return piece;
}

NodeId DocumentTabsPiece::build(NodeId parent) && { return build_document_tabs_render(std::move(*this), parent); }

NodeId build_document_tabs_render(DocumentTabsPiece piece, NodeId parent) {
    // Serves twice: in the default element id and as the origin mark in the strip's drag data.
    const std::uint64_t number = document_strip_number_next();
    ElementId element_id =
        piece.element_id ? std::move(*piece.element_id) : tree_element_id_keyed_u64(kDocumentStripId, number);
    const FlagFn list_shown = piece.show_list;

    auto view = std::make_shared<ViewState>();
    view->model = piece.model;
    view->content = std::move(piece.content);
    view->list_shown = list_shown;
    view->revision = signal_new(std::uint64_t{0});
    // Taken while the view is being built, because by the time the effect builds pages another
    // owner may be current.
    view->owner = reactive_current_owner();

    auto tab = std::make_shared<DocumentStripState>();
    tab->close_label = struct_piece_text_resolve(piece.close_label);
    tab->title = std::move(piece.title);
    tab->tabs = piece.model;
    // The view's element id text becomes the prefix of its tabs' keys.
    tab->key = element_id.text;
    tab->on_close = piece.on_close;
    tab->number = number;

    // The handlers are copied here and into the strip state above; the event handler at the end
    // takes the originals, so it must stay last.
    DocumentStrip strip{piece.new_label,
                        tab,
                        std::make_shared<const ElementId>(element_id),
                        piece.on_new,
                        DocumentStripContext{piece.model, number, piece.on_new, piece.on_close},
                        std::move(piece.custom_strip)};
    // The strip is built by a container that depends on list_shown. Without a strip view it holds
    // an empty row.
    BoxedPiece list = box_piece(
        dynamic_container(list_shown, [strip_view = std::move(piece.strip), strip = std::move(strip)]() -> BoxedPiece {
            if (!strip_view) return box_piece(HorizontalStack<BoxedPieces>{{}, {}, 0.0, StackAlignment::Center});
            return (*strip_view)(strip);
        }));
    BoxedPiece body = detail_body(std::move(view), std::move(piece.accessory));

    NodeId node;
    // A wrapper receives the body first and the list second and decides how they are arranged. The
    // default puts the list above the body.
    if (piece.wrapper) {
        node = build_boxed((*piece.wrapper)(std::move(body), std::move(list)), parent);
    } else {
        BoxedPieces children;
        children.push_back(std::move(list));
        children.push_back(std::move(body));
        node = VerticalStack<BoxedPieces>{std::move(children), 0.0, StackAlignment::Start}.build(parent);
    }
    // The text may be moved out now, since the strip holds its own copy of the id.
    tree_set_element_id(node, std::move(element_id.text));
    struct_handler_install(
        node, [events = DocumentTabEvents{piece.model, std::move(piece.on_new), std::move(piece.on_close)}](
                  const PieceEvent& event) { document_tab_event(events, event); });
    return node;
}

}  // namespace vuro::pieces
