/*
 * Mounts a slider with its starting value, range and step, then binds the enabled flag and the
 * value signal to the node. Events travel the other way, through a handler that snaps the reported
 * value and writes it to the same signal.
 */
#include "vuro/pieces/input/slider.hpp"

#include <utility>

#include "vuro/core/layout.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/bindings/input_bindings.hpp"

namespace vuro::pieces {

NodeId piece_slider_render(SliderPiece piece, NodeId parent) {
    // Read once and used for both the props and the value binding, so the binding starts from what
    // the node shows. The value is not snapped here; only values coming from events are.
    const double value = piece.value.get_untracked();
    SliderProps props;
    props.value = value;
    props.enabled = piece_flag_read_untracked(piece.enabled);
    props.step = piece.step;
    props.minimum = piece.minimum;
    props.maximum = piece.maximum;
    LayoutParams params;
    params.expands_horizontally = 1;
    const NodeId node = app_mount_leaf_node(parent, "vuro.slider", AnyBox(std::move(props)), params, 0);
    bind_slider_enabled(node, std::move(piece.enabled));
    bind_slider_value(node, piece.value, value);
    // The handler keeps its own copy of the step and range, as `piece` is gone once this function
    // returns.
    struct_handler_install(node, [input = SliderInput{piece.step, piece.value, piece.minimum, piece.maximum}](
                                     const PieceEvent& event) { bind_slider_input(input, event); });
    return node;
}

NodeId SliderPiece::build(NodeId parent) && { return piece_slider_render(std::move(*this), parent); }

}  // namespace vuro::pieces
