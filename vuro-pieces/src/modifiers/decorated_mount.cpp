#include "vuro/pieces/modifiers/decorated_builder.hpp"

#include "vuro/core/node_accessors.hpp"

namespace vuro::pieces::detail {

void apply_node_modifiers(NodeModifiers modifiers, NodeId node) {
    // Each modifier goes as soon as it has been applied; those after a
    // failure are destroyed unapplied with the list.
    for (auto& modifier : modifiers) std::exchange(modifier, nullptr)->apply(node);
}

BoxedPiece fold_wraps(BoxedPiece piece, WrapModifiers wraps) {
    for (auto& modifier : wraps) piece = std::exchange(modifier, nullptr)->wrap(std::move(piece));
    return piece;
}

void finish_mount(bool wrapped, const std::optional<NodeId>& inner, NodeId outer, NodeModifiers outer_modifiers) {
    if (wrapped && inner) tree_link_node(*inner, outer);
    apply_node_modifiers(std::move(outer_modifiers), outer);
}

}  // namespace vuro::pieces::detail
