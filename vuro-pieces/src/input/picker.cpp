/*
 * Mounts a picker from untracked first readings, then binds its flag, options and selection to
 * later changes. The control reports an index, so the list of values behind the labels is kept in
 * a shared cell that the bindings and the event handler both hold.
 */
#include "vuro/pieces/input/picker.hpp"

#include <memory>
#include <utility>

#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/bindings/input_bindings.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

NodeId piece_picker_render(PickerPiece piece, NodeId parent) {
    // Untracked, so that building the picker does not subscribe the surrounding scope to the
    // options.
    PickerChoices choices = untrack([&] { return picker_choices_collect(piece.options); });
    // A selection that matches no option shows the first row; the signal itself is not changed
    // here.
    const std::size_t selected = picker_position(choices.values, piece.selection.get_untracked()).value_or(0);
    // A picker without options is mounted disabled whatever its flag says. This has to be read
    // before the values are moved into the cell below.
    const bool enabled = piece_flag_read_untracked(piece.enabled) && !choices.values.empty();
    auto values = std::make_shared<RefCell<std::vector<std::uint64_t>>>();
    *values->borrow_mut() = std::move(choices.values);

    PickerProps props;
    // Copied, since the options binding takes the labels themselves further down.
    props.options = choices.labels;
    props.selected = selected;
    props.enabled = enabled;
    props.tags = std::move(piece.tags);
    props.style = piece.style;
    const NodeId node = app_mount_leaf_node(parent, "vuro.picker", AnyBox(std::move(props)), {}, 0);

    const bool menu = piece.style == 0;
    bind_picker_enabled(node, std::move(piece.enabled), values, enabled);
    bind_picker_options(node, std::move(piece.options), values, piece.selection, menu, std::move(choices.labels));
    bind_picker_selection(node, values, piece.selection, menu, selected);
    struct_handler_install(node, [values, selection = piece.selection](const PieceEvent& event) {
        bind_picker_select_handler(values, selection, event);
    });
    return node;
}

NodeId PickerPiece::build(NodeId parent) && { return piece_picker_render(std::move(*this), parent); }

}  // namespace vuro::pieces
