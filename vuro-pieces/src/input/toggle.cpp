/*
 * Mounts a toggle with untracked first readings, binds its value and enabled flag to the node, and
 * installs a handler that writes changes back to the same signal. The first value is also given to
 * the value binding, so it starts from what the node shows.
 */
#include "vuro/pieces/input/toggle.hpp"

#include <utility>

#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/bindings/input_bindings.hpp"

namespace vuro::pieces {

NodeId piece_toggle_render(TogglePiece piece, NodeId parent) {
    const bool on = piece.on.get_untracked();
    const bool enabled = piece_flag_read_untracked(piece.enabled);
    const NodeId node = app_mount_leaf_node(parent, "vuro.toggle", AnyBox(ToggleProps{on, enabled}), {}, 0);
    bind_toggle_value(node, piece.on, on);
    bind_toggle_enabled(node, std::move(piece.enabled));
    struct_handler_install(node, [on = piece.on](const PieceEvent& event) { bind_toggle_input(on, event); });
    return node;
}

NodeId TogglePiece::build(NodeId parent) && { return piece_toggle_render(std::move(*this), parent); }

}  // namespace vuro::pieces
