// A navigation container: one content view in a navigation, guarded by a
// gate. While the gate is active a gate page is shown above the content (at
// most one, built from the route registry); the header follows the gate, and
// the system back action and an empty deep link go to the gate while it is
// open. The standalone form makes a nav node of its own with a root page for
// the content; the joined form builds the content in place and puts its gate
// page onto the enclosing navigation's nav node.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/navigation/back_actions.hpp"
#include "vuro/pieces/navigation/nav_context.hpp"
#include "vuro/pieces/navigation/nav_routes.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro::pieces {

// The gate page of one route: how to build it and its registry flag, asked
// afresh each time the page is shown.
struct NavGatePage {
    SharedFn<BoxedPiece()> build;
    SharedFn<bool()> flag;
};

template <class Id>
NavGatePage nav_gate_page_of(SharedNavRoutes<Id> routes, Id route) {
    NavGatePage page;
    page.build = [routes, route] { return nav_route_page_build(*routes, route); };
    page.flag = [routes, route = std::string(nav_id_text(route))] { return nav_route_flag(*routes, route); };
    return page;
}

struct NavItemContext {
    std::string title;  // of the navigation, its root page, and the gate page without `gated_title`
    std::vector<std::vector<ToolbarItem>> toolbars;  // of the root page; standalone form only
    std::optional<PieceText> title_text;             // header while the gate is not active
    std::optional<PieceText> gated_title;            // header and gate page title while it is
    Signal<SharedNavGate> gate;                      // a null gate is never active nor open
    SharedFn<BoxedPiece()> content;
    NavGatePage gate_page;
    NavContext context;  // the enclosing navigation; joined form only
    // Shown beside the content under the nav node; standalone form only.
    std::optional<SharedFn<BoxedPiece()>> nav_part;
};

// Copies texts and lists; shared handles are shared.
NavItemContext nav_item_context_clone(const NavItemContext& item);

// The new nav node.
NodeId nav_container_build_standalone(NavItemContext item, NodeId parent);
// The content's node.
NodeId nav_container_build_joined(NavItemContext item, NodeId parent);

// The two forms as piece records.
struct NavContainerPiece {
    NavItemContext item;
    NodeId build(NodeId parent) && { return nav_container_build_standalone(std::move(item), parent); }
};
struct NavContainerJoinedPiece {
    NavItemContext item;
    NodeId build(NodeId parent) && { return nav_container_build_joined(std::move(item), parent); }
};

}  // namespace vuro::pieces
