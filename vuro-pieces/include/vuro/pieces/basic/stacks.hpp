// The containers: one "vuro.container" node with a stack or flow layout and
// the children built into it in order; the card section; the scoped column.
// Children are a fixed group (`piece_tuple(...)`) or a list of boxed pieces.
// A container keeps no state after its build: the layout record lives with
// the node, the children own their effects.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "vuro/core/container_props.hpp"
#include "vuro/core/stack_layout.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/modifiers/piece_tuple.hpp"

namespace vuro::pieces {

using BoxedPieces = std::vector<BoxedPiece>;

// Overflow of a horizontal stack; any tag from 3 up scrolls.
struct RowOverflow {
    std::uint8_t tag = 0;  // 0 none, 1 wrap, 2 grid, 3 scroll
    double line_spacing = 0;
};

namespace detail {
inline void build_children(BoxedPieces children, NodeId parent) {
    for (BoxedPiece& child : children) build_boxed(std::move(child), parent);
}
template <class... Ps>
void build_children(PieceTuple<Ps...> children, NodeId parent) {
    std::move(children).build(parent);
}
NodeId mount_container(NodeId parent, SharedLayout layout, ContainerProps props = {}, LayoutParams params = {});
}  // namespace detail

// A container whose children sit under it in a stack along the axis.
template <class Children>
NodeId piece_stack_render(Children children, NodeId parent, double spacing, StackAlignment alignment, StackAxis axis) {
    const NodeId node = detail::mount_container(parent, std::make_shared<StackLayout>(spacing, alignment, axis));
    detail::build_children(std::move(children), node);
    return node;
}

// The plain row, or the row inside a horizontal scroll node (the scroll
// node is answered then).
NodeId piece_row_scroll_node(NodeId parent);

template <class Children = BoxedPieces>
struct VerticalStack {
    Children children;
    double spacing = 0;
    StackAlignment alignment = StackAlignment::Start;

    NodeId build(NodeId parent) && {
        return piece_stack_render(std::move(children), parent, spacing, alignment, StackAxis::Vertical);
    }
};

template <class Children = BoxedPieces>
struct HorizontalStack {
    Children children;
    RowOverflow overflow;
    double spacing = 0;
    StackAlignment alignment = StackAlignment::Start;

    NodeId build(NodeId parent) && {
        if (overflow.tag == 1 || overflow.tag == 2) {
            const auto mode = overflow.tag == 2 ? FlowLayout::Mode::Grid : FlowLayout::Mode::Wrap;
            const NodeId node = detail::mount_container(
                parent, std::make_shared<FlowLayout>(spacing, overflow.line_spacing,
                                                     static_cast<std::uint8_t>(alignment), mode));
            detail::build_children(std::move(children), node);
            return node;
        }
        if (overflow.tag == 0)
            return piece_stack_render(std::move(children), parent, spacing, alignment, StackAxis::Horizontal);
        const NodeId scroll = piece_row_scroll_node(parent);
        piece_stack_render(std::move(children), scroll, spacing, alignment, StackAxis::Horizontal);
        return scroll;
    }
};

template <class... Ps>
VerticalStack<PieceTuple<Ps...>> vstack(double spacing, StackAlignment alignment, Ps... children) {
    return {piece_tuple(std::move(children)...), spacing, alignment};
}
template <class... Ps>
HorizontalStack<PieceTuple<Ps...>> hstack(double spacing, StackAlignment alignment, Ps... children) {
    return {piece_tuple(std::move(children)...), {}, spacing, alignment};
}

// Rows in a card (radius 10, the card look, padded 14), with an optional
// caption above and below; the three are spaced 6 apart.
struct CardSection {
    BoxedPieces rows;
    std::optional<PieceText> header;
    std::optional<PieceText> footer;

    NodeId build(NodeId parent) &&;
};

// A column (spacing 16) under a child owner of its own, which provides a
// shared counter cell as a context value to what it builds.
struct ScopedColumn {
    BoxedPieces children;
    NodeId build(NodeId parent) &&;
};

}  // namespace vuro::pieces
