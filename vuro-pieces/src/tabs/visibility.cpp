/*
 * Shows or hides built content without destroying it. The holder's layout and an effect share one
 * flag: the effect updates it from the condition and asks for a new layout, which then gives the
 * content its space or none.
 */
#include "vuro/pieces/tabs/visibility.hpp"

#include <optional>

#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/menus/first_child_layout.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

Size ShownLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    if (*shown_) return FirstChildLayout().measure(context, children, proposal);
    return {};
}

void ShownLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    if (*shown_) return FirstChildLayout().place(context, children, bounds);
    // Hidden children are still placed, with an empty rectangle, so that they do not keep the
    // bounds from when they were shown.
    for (NodeId child : children) context.place(child, {0, 0, 0, 0});
}

std::optional<double> ShownLayout::baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const {
    return std::nullopt;
}

NodeId piece_mount_with_visibility(VisibilityInput input, NodeId parent) {
    auto shown = std::make_shared<bool>(false);
    const NodeId holder = app_mount_layout_node(parent, std::make_shared<ShownLayout>(shown), {}, 0);
    // Built at once, even if the content starts hidden.
    std::move(input.content)(holder);
    reactive_effect_new(
        [holder, shown, condition = std::move(input.condition), suppress = input.suppress,
         last = std::make_shared<std::optional<bool>>()] {
            // The condition is evaluated first, so its signals are tracked even while suppress
            // keeps the content hidden.
            const bool value = condition() && !suppress;
            // Empty before the first run, which therefore goes through even when the value is
            // false.
            if (*last == value) return;
            untrack([&] {
                *shown = value;
                // The flag is a plain bool that nothing observes, so the new layout must be
                // requested.
                tree_invalidate_relayout(holder);
            });
            *last = value;
        },
        0);
    return holder;
}

// The caller gets a node under the parent either way: the moved one, or a spacer if the move
// fails.
NodeId piece_reparent_or_placeholder(NodeId node, NodeId parent) {
    if (tree_move_node(node, parent)) return node;
    return piece_spacer_render(parent);
}

}  // namespace vuro::pieces
