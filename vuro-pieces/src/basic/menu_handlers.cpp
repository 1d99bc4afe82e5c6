/*
 * Installs the tap and request handlers behind popup menus. They share the open-popup state: a
 * request fills the menu cell and names the popup, and a tap on a row or a dismissing node clears
 * it again.
 */
#include "vuro/pieces/basic/menu_handlers.hpp"

#include "vuro/core/menu_actions.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"

namespace vuro::pieces {

void install_menu_dismiss(NodeId node, OpenPopup open_popup) {
    struct_handler_install(node, [open_popup](const PieceEvent& event) {
        if (event.is<PieceEvent::Tap>()) open_popup.set(std::nullopt);
    });
}

void install_menu_row(NodeId node, OpenPopup open_popup, std::uint64_t action_id) {
    struct_handler_install(node, [open_popup, action_id](const PieceEvent& event) {
        if (!event.is<PieceEvent::Tap>()) return;
        // Closed before the action runs, so a popup that the action itself opens is not cleared
        // afterwards.
        open_popup.set(std::nullopt);
        app_menu_action_invoke(action_id);
    });
}

void install_context_menu_request(NodeId node, MenuItemsAt items_at, SharedMenuCell cell, Signal<bool> shown,
                                  OpenPopup open_popup) {
    struct_handler_install(
        node, [items_at = std::move(items_at), cell = std::move(cell), shown, open_popup](const PieceEvent& event) {
            const auto* request = event.get<PieceEvent::ContextMenuRequest>();
            if (request == nullptr) return;
            std::vector<MenuItem> items = items_at(request->x, request->y);
            // Without items the request changes nothing, neither the cell nor the popup state.
            if (items.empty()) return;
            *cell->borrow_mut() = {std::move(items), request->screen_x, request->screen_y};
            // Set after the cell is filled, so whatever reacts to these signals finds the new
            // items and position.
            shown.set(true);
            open_popup.set(std::string("menu"));
        });
}

}  // namespace vuro::pieces
