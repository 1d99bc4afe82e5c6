/*
 * Installs the handlers that turn node events into state changes for pages, covers and the
 * sidebar. Size events are stored and request a new layout only if the size differs. Dismissing a
 * cover merely clears its route, and its content is removed when the closed event arrives. Sidebar
 * events are passed on to the callbacks held in the inputs.
 */
#include "vuro/pieces/navigation/navigation_handlers.hpp"

#include <string>

#include "vuro/core/ambient.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro::pieces {

void install_page_resize(NodeId page, PageSizes sizes) {
    struct_handler_install(page, [page, sizes = std::move(sizes)](const PieceEvent& event) {
        const auto* size = event.get<PieceEvent::Resized>();
        if (size == nullptr) return;
        const Size now{size->width, size->height};
        {
            // The shared borrow is confined to this block, since the map is borrowed mutably just
            // below.
            const auto known = sizes->borrow();
            const auto it = known->find(page);
            // An unchanged size ends here, so a layout that reports the same size again does not
            // ask for another one.
            if (it != known->end() && it->second == now) return;
        }
        sizes->borrow_mut()->insert_or_assign(page, now);
        tree_mark_needs_layout(page);
    });
}

namespace {

// The route is taken out first and the cell released before the removals and
// the disposal, which may run the page's cleanups.
void clear_cover(NodeId cover, RefCell<CoverContent>& content) {
    std::optional<std::string> shown;
    OwnerKey owner;
    {
        auto state = content.borrow_mut();
        shown = std::exchange(state->route, std::nullopt);
        owner = state->owner;
    }
    while (const std::optional<NodeId> child = tree_first_child(cover)) tree_remove_node(*child);
    // Disposed only if a route was still recorded, so clearing an already empty cover does not
    // dispose the owner again.
    if (shown) reactive_owner_dispose(owner);
}

}  // namespace

void install_cover_events(NodeId cover, CoverState state) {
    struct_handler_install(cover, [cover, state = std::move(state)](const PieceEvent& event) {
        if (const auto* size = event.get<PieceEvent::Resized>()) {
            const Size now{size->width, size->height};
            if (*state.size->borrow() == now) return;
            *state.size->borrow_mut() = now;
            tree_mark_needs_layout(cover);
        } else if (event.is<PieceEvent::DismissRequest>()) {
            // While the shield is active the dismissal is dropped and the route stays set.
            if (app_shield_active()) return;
            if (state.route.get_untracked()) state.route.set(std::nullopt);
        } else if (event.is<PieceEvent::CoverClosed>()) {
            // Resetting the flag as it is read makes a second closed event do nothing.
            if (!std::exchange(*state.shown, false)) return;
            clear_cover(cover, *state.content);
        }
    });
}

void install_sidebar_inputs(NodeId node, SidebarInputs inputs) {
    struct_handler_install(node, [inputs = std::move(inputs)](const PieceEvent& event) {
        if (const auto* input = event.get<PieceEvent::SidebarInput>()) {
            if (inputs.on_input) (*inputs.on_input)(input->text);
        } else if (const auto* value = event.get<PieceEvent::SidebarValue>()) {
            // The callback is copied out of the signal first, so it may replace itself while it
            // runs.
            const auto callback = inputs.on_value.get_untracked();
            if (callback) callback(value->value);
        } else if (const auto* text = event.get<PieceEvent::SidebarText>()) {
            // An own copy keeps the text independent of the event while the callback runs.
            const std::string copy = text->text;
            const auto callback = inputs.on_text.get_untracked();
            if (callback) callback(copy);
        }
    });
}

}  // namespace vuro::pieces
