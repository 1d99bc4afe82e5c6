// Handlers of the menus the pieces draw themselves: a tap that closes the
// open popup, and the context-menu request that fills the menu and opens it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// The name of the popup that is open, if any.
using OpenPopup = Signal<std::optional<std::string>>;

// The items of the last requested menu and the request's second point.
struct MenuCell {
    std::vector<MenuItem> items;
    double second_x = 0;
    double second_y = 0;
};
using SharedMenuCell = std::shared_ptr<RefCell<MenuCell>>;

using MenuItemsAt = SharedFn<std::vector<MenuItem>(double, double)>;

// Tap: closes the open popup.
void install_menu_dismiss(NodeId node, OpenPopup open_popup);
// Tap on a menu row: closes the open popup, then runs the row's menu action.
void install_menu_row(NodeId node, OpenPopup open_popup, std::uint64_t action_id);
// Context-menu request: asks `items_at` for the menu; an empty menu opens
// nothing and leaves the cell alone; otherwise the cell takes the items,
// `shown` becomes true and the popup "menu" opens.
void install_context_menu_request(NodeId node, MenuItemsAt items_at, SharedMenuCell cell, Signal<bool> shown,
                                  OpenPopup open_popup);

}  // namespace vuro::pieces
