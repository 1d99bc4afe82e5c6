// A scroll view: one content piece inside a "vuro.scroll" node scrolling
// along one axis. With a request signal, each target written into it after
// the build scrolls the view once (on a later turn of the main thread) and
// the view writes the request back to none, so writing the same target
// again scrolls again. A target already present at build is not acted on.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

using ScrollRequest = Signal<std::optional<ScrollTarget>>;

// The scroll node with its layout and fill flags, as scroll views and
// scrolling rows make it.
NodeId piece_scroll_node(NodeId parent, std::uint8_t axis);
// Follows the request signal for the scroll node (phase 1, after the
// phase-0 effects of the same drain).
void scroll_request_bind(ScrollRequest request, NodeId node);

template <class Content>
struct ScrollView {
    Content content;
    std::optional<ScrollRequest> request;
    std::uint8_t axis = 0;  // 0 vertical, 1 horizontal

    NodeId build(NodeId parent) && {
        const NodeId node = piece_scroll_node(parent, axis);
        render_piece(std::move(content), node);
        if (request) scroll_request_bind(*request, node);
        return node;
    }
};

}  // namespace vuro::pieces
