// Route switching: making a route the current destination of a sidebar, and
// carrying the sidebar from one display mode to another. In split and stack
// modes (0, 1) one page is kept and replaced at each switch, with a back
// action per page; in the tab modes (2, 3) every destination reached keeps
// its page, shown again by index. A gate may hold a destination back in
// stack mode. Both operations copy what they need out of the shared cells
// and release them before anything runs that may flush the tree, so a driver
// turn run by a flush may use any of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/navigation/back_actions.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"
#include "vuro/pieces/navigation/nav_routes.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// What route switching asks of a sidebar's route registry, by route text.
struct NavRoutePages {
    SharedFn<BoxedPiece(const std::string&)> page;
    SharedFn<bool(std::string_view)> flag;
    SharedFn<std::optional<PieceText>(std::string_view)> title;
};

template <class Id>
NavRoutePages nav_route_pages_of(SharedNavRoutes<Id> routes) {
    NavRoutePages pages;
    pages.page = [routes](const std::string& route) { return nav_route_page_build(*routes, Id(route)); };
    pages.flag = [routes](std::string_view route) { return nav_route_flag(*routes, route); };
    pages.title = [routes](std::string_view route) { return nav_route_title(*routes, route); };
    return pages;
}

using OptRoute = std::optional<std::string>;

struct NavStackState {
    std::optional<PieceText> gated_title;  // page title of a gated destination
    std::shared_ptr<RefCell<OptRoute>> current_route = std::make_shared<RefCell<OptRoute>>();
    std::shared_ptr<RefCell<SidebarMode>> mode = std::make_shared<RefCell<SidebarMode>>(0);
    std::shared_ptr<RefCell<std::vector<NavPageEntry>>> pages = std::make_shared<RefCell<std::vector<NavPageEntry>>>();
    std::shared_ptr<RefCell<bool>> gate_shown = std::make_shared<RefCell<bool>>(false);
    std::shared_ptr<RefCell<std::optional<NodeId>>> list_node = std::make_shared<RefCell<std::optional<NodeId>>>();
    NodeId selection_node;  // mirrors the selected row index in its number
    // One entry per display row: its route (none for headers) and its title.
    std::shared_ptr<RefCell<std::vector<OptRoute>>> routes = std::make_shared<RefCell<std::vector<OptRoute>>>();
    std::shared_ptr<RefCell<std::vector<std::string>>> titles = std::make_shared<RefCell<std::vector<std::string>>>();
    SharedFn<void(const OptRoute&)> on_select;  // every destination that becomes current
    Signal<OptRoute> selection;
    NavRoutePages registry;
    OwnerKey owner;           // page owners are its children
    NavContext page_context;  // the nav node, its pages' sizes and back actions
    NodeId toolbar_host;
    std::optional<Signal<SharedNavGate>> gate;
    std::optional<SharedFn<bool(const OptRoute&)>> gate_filter;         // none: every destination is gated
    std::optional<SharedFn<BoxedPiece(const OptRoute&)>> page_builder;  // none: the registry builds
    bool gate_in_compact = false;                                       // gating enforced in stack mode
    bool gate_checks = false;  // destinations are tested with the filter at all
};
using SharedNavStackState = std::shared_ptr<NavStackState>;

// The empty route stands for no destination. Run untracked, outside any
// borrow of the state's cells.
void nav_switch_route(const NavStackState& state, std::string_view route);

// Mode changes: the stack state, and the mode as a signal for readers that
// follow it. The sidebar's context's `isolated` cell is true exactly in
// split mode.
struct NavModeState {
    SharedNavStackState stack;
    Signal<SidebarMode> mode_signal;
};
void nav_set_mode(const NavModeState& state, SidebarMode mode);

}  // namespace vuro::pieces
