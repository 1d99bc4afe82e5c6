// Wrap modifiers that put the enclosed piece inside a "vuro.container" node
// of its own: a background colour (fixed, or computed and kept current), a
// corner radius, a card look, an opacity, and an overlay drawn over the
// piece. The container is sized by the piece; its first child fills it.
#pragma once

#include <cstdint>
#include <variant>

#include "vuro/base/callables.hpp"
#include "vuro/core/container_props.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

using ColorSource = std::variant<Color, ColorFn>;

struct BackgroundModifier {
    ColorSource color;
};
struct CornerRadiusModifier {
    double radius = 0;
};
struct CardStyleModifier {
    double radius = 0;
    ContainerStyle style = ContainerStyle::Card;
};
// Applied by an effect, also when fixed; passed on unclamped.
struct OpacityModifier {
    PieceNumber opacity;
};
// The overlay is built as the container's second child, placed at the
// alignment (0 to 8, a larger index taken as 8) without clamping, so an
// overlay larger than the piece reaches beyond it.
struct OverlayModifier {
    BoxedPiece overlay;
    std::uint8_t alignment = 4;
};

// Like an overlay, but the overlay's nodes are made by `hook`, called once
// with the container after the piece is built into it.
struct ContainerHookModifier {
    OnceFn<void(NodeId)> hook;
    std::uint8_t alignment = 0;
};

// The props each container wrapper creates its node with.
ContainerProps background_props(const Color& color);
ContainerProps corner_props(double radius);
ContainerProps card_props(double radius, ContainerStyle style);

// A plain "vuro.container" under `parent` whose first child fills it.
NodeId mod_decorator_container_node(NodeId parent);

NodeId wrapper_build(BackgroundModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(CornerRadiusModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(CardStyleModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(OpacityModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(OverlayModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(ContainerHookModifier payload, BoxedPiece inner, NodeId parent);

}  // namespace vuro::pieces
