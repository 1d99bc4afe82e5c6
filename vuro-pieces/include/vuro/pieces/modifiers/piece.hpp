// The three one-operation interfaces of the mount step. A piece is built
// exactly once under a parent node and answers the outermost node it made; a
// wrap modifier encloses a piece in a new piece; a node modifier acts on one
// built node. Each operation spends its object: whoever calls it drops the
// object right after, and an object never called is just destroyed.
//
// Any value with `NodeId build(NodeId parent) &&` is a piece record; an
// already boxed piece (`BoxedPiece`) is one too, through `render_piece`.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/core/node_id.hpp"

namespace vuro::pieces {

class Piece {
public:
    virtual ~Piece() = default;
    virtual NodeId build(NodeId parent) = 0;
};
using BoxedPiece = std::unique_ptr<Piece>;

class WrapModifier {
public:
    virtual ~WrapModifier() = default;
    virtual BoxedPiece wrap(BoxedPiece inner) = 0;
};

class NodeModifier {
public:
    virtual ~NodeModifier() = default;
    virtual void apply(NodeId node) = 0;
};

using WrapModifiers = std::vector<std::unique_ptr<WrapModifier>>;
using NodeModifiers = std::vector<std::unique_ptr<NodeModifier>>;

template <class P>
concept PieceRecord = std::is_same_v<std::remove_cvref_t<P>, BoxedPiece> || requires(std::remove_cvref_t<P>&& p) {
    { std::move(p).build(NodeId{}) } -> std::same_as<NodeId>;
};

// Builds a boxed piece once and drops it.
NodeId build_boxed(BoxedPiece piece, NodeId parent);

// Builds any piece record under `parent`; the record is spent.
template <PieceRecord P>
NodeId render_piece(P&& piece, NodeId parent) {
    if constexpr (std::is_same_v<std::remove_cvref_t<P>, BoxedPiece>)
        return build_boxed(std::move(piece), parent);
    else
        return std::move(piece).build(parent);
}

namespace detail {
template <class P>
class PieceBox final : public Piece {
public:
    explicit PieceBox(P piece) : piece_(std::move(piece)) {}
    NodeId build(NodeId parent) override { return std::move(piece_).build(parent); }

private:
    P piece_;
};
}  // namespace detail

// Boxes a piece record as a polymorphic piece (a boxed piece stays as it is).
template <PieceRecord P>
BoxedPiece box_piece(P piece) {
    if constexpr (std::is_same_v<P, BoxedPiece>)
        return piece;
    else
        return std::make_unique<detail::PieceBox<P>>(std::move(piece));
}

}  // namespace vuro::pieces
