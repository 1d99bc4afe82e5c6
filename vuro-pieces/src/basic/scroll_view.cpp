/*
 * Mounts scroll nodes and connects scroll requests to them. A bound request acts as a one-shot
 * mailbox: the watcher takes the target, posts the scroll and empties the request.
 */
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"

#include <memory>

#include "vuro/core/container_layouts.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

namespace {

NodeId mount_scroll(NodeId parent, std::uint8_t axis, LayoutParams params) {
    // Any axis other than 0 scrolls horizontally.
    const auto layout_axis = axis == 0 ? ScrollLayout::Axis::Vertical : ScrollLayout::Axis::Horizontal;
    return app_mount_piece_node(parent, "vuro.scroll", AnyBox(axis), std::make_shared<ScrollLayout>(layout_axis),
                                params, 1);
}

}  // namespace

NodeId piece_scroll_node(NodeId parent, std::uint8_t axis) {
    LayoutParams params;
    params.expands_horizontally = 1;
    params.expands_vertically = 1;
    return mount_scroll(parent, axis, params);
}

// A row that scrolls sideways keeps its own height.
NodeId piece_row_scroll_node(NodeId parent) {
    LayoutParams params;
    params.expands_horizontally = 1;
    return mount_scroll(parent, 1, params);
}

void scroll_request_bind(ScrollRequest request, NodeId node) {
    effect_watch_new(
        [request] { return request.get(); },
        [request, node](std::optional<ScrollTarget> target) {
            // Clearing the request below changes the watched value again; that run has no target
            // and ends here.
            if (!target) return;
            // The task owns its target, so clearing the request before the task runs loses
            // nothing.
            post_main([target = std::move(*target), node]() mutable { tree_scroll(node, std::move(target)); });
            request.set(std::nullopt);
        });
}

}  // namespace vuro::pieces
