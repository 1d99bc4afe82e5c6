// Small views the navigation pieces hand to their items: a fixed 20 by 20
// box, a navigation container over a copy of an item context, a route's page,
// and a sidebar destination's view with its resolved title. And the walk
// that turns a row tree into its visible rows with their depths.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/navigation/nav_container.hpp"
#include "vuro/pieces/navigation/route_switch.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

using ViewFn = SharedFn<BoxedPiece()>;

ViewFn nav_view_fixed_box();
ViewFn nav_view_container(const NavItemContext& item);
ViewFn nav_view_route_page(NavRoutePages pages, std::string route);

// An image whose name follows the signal; the node stays, its source changes.
NodeId build_nav_icon(Signal<std::string> name, NodeId parent);

// A slot whose content a later call replaces: the cell holds the current
// content builder, and the slot builds whatever the cell holds.
using ContentCell = std::shared_ptr<RefCell<std::optional<SharedFn<BoxedPiece()>>>>;
NodeId build_nav_replaced_content(const ContentCell& cell, SharedFn<BoxedPiece()> content, NodeId parent);

// A destination's title: its own when it has one, else its declared title,
// else the route itself.
std::string nav_route_view_title(const std::optional<PieceText>& own, const NavRoutePages& pages,
                                 const std::string& route);

// Appends (child, depth) for each child of `parent` in order; an expanded
// child's children follow it, one level deeper, before its next sibling.
template <class Store, class Expanded>
void tree_flatten_rows(const Store& store, const Expanded& expanded, std::optional<std::uint64_t> parent,
                       std::uint16_t depth, std::vector<std::pair<std::uint64_t, std::uint16_t>>& out) {
    const std::size_t count = store.child_count(parent);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t child = store.child_at(parent, i);
        out.emplace_back(child, depth);
        if (expanded(child)) tree_flatten_rows(store, expanded, child, static_cast<std::uint16_t>(depth + 1), out);
    }
}

}  // namespace vuro::pieces
