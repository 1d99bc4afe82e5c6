/*
 * Mounts a text field and connects it in both directions: the text signal feeds the node, and the
 * node's events go through a handler to a publisher. The binding and the handler share one set of
 * cells, which record what the field last sent and which edit is pending. The node is mounted
 * first because the bindings and options need its id.
 */
#include "vuro/pieces/input/text_field.hpp"

#include <memory>
#include <utility>

#include "vuro/core/layout.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/basic/source_bindings.hpp"
#include "vuro/pieces/bindings/input_bindings.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace {

// Only a flag that holds a function makes the render step set up the config binding.
bool is_computed(const PieceFlag& flag) { return std::holds_alternative<FlagFn>(flag); }

// With an on_text action, edits go to that action alone and the text signal is not written here;
// otherwise they are written to the signal.
TextPublish publisher(const TextFieldPiece& piece) {
    if (piece.on_text) return *piece.on_text;
    return [text = piece.text](const std::string& now) { text.set(now); };
}

}  // namespace

NodeId piece_text_field_render(TextFieldPiece piece, NodeId parent) {
    // The same text goes into the props and the text binding, so the binding starts from what the
    // node shows.
    const std::string text = piece.text.get_untracked();
    TextFieldProps props;
    props.text = text;
    props.placeholder = piece.placeholder ? struct_piece_text_resolve(*piece.placeholder) : std::string();
    props.enabled = piece_flag_read_untracked(piece.enabled);
    LayoutParams params;
    params.expands_horizontally = 1;
    const NodeId node = app_mount_leaf_node(parent, "vuro.text_field", AnyBox(std::move(props)), params, 0);
    bind_text_field_enabled(node, std::move(piece.enabled));

    TextInputOptions options;
    options.max_length = piece.max_length;
    options.secure = piece_flag_read_untracked(piece.secure);
    options.input_flag = piece_flag_read_untracked(piece.input_flag);
    options.input_extra = piece.input_extra;
    options.keyboard = piece.keyboard;
    // Options equal to the defaults are not sent at all.
    if (options != TextInputOptions{}) text_input_apply(node, options);
    if (is_computed(piece.secure) || is_computed(piece.input_flag))
        bind_text_field_config(node, std::move(piece.secure), std::move(piece.input_flag), options);

    // Shared by the cleanup, the text binding and the event handler, and so kept alive until the
    // last of them is gone.
    auto cells = std::make_shared<TextFieldCells>();
    const TextPublish publish = publisher(piece);
    // A signal-bound field drops the pending edit with its owner; an
    // application action still gets it.
    on_cleanup(reactive_current_owner(), [cells, action = piece.on_text] {
        // Taken out before the action is called, so that the edit is handed over only once.
        std::optional<std::string> pending = std::exchange(*cells->pending.borrow_mut(), std::nullopt);
        if (pending && action) (*action)(*pending);
    });
    bind_text_field_text(node, piece.text, cells, text);
    struct_handler_install(node, [input = TextFieldInput{piece.max_length, node, cells, publish,
                                                         std::move(piece.on_submit), std::move(piece.on_submit_shift)}](
                                     const PieceEvent& event) { bind_text_field_input(input, event); });
    // The placeholder was already resolved for the props; this binding supplies later changes as
    // text updates.
    if (piece.placeholder) {
        struct_piece_text_bind(*piece.placeholder, node, false, [](const std::string& placeholder) {
            return AnyBox(vuro::TextUpdate{vuro::TextUpdate::Text{placeholder}});
        });
    }
    // `piece.text` is still intact at this point because it was only copied above.
    if (piece.selection) bind_text_field_selection(node, std::move(*piece.selection), piece.text);
    return node;
}

NodeId TextFieldPiece::build(NodeId parent) && { return piece_text_field_render(std::move(*this), parent); }

}  // namespace vuro::pieces
