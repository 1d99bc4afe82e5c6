// A fixed group of pieces written one after another as a container's
// content. Building it builds every element under the same parent in order,
// each completely (a decorated element with its link and outer modifiers)
// before the next; it makes no node and answers none. Elements after one
// whose build fails are destroyed unbuilt.
#pragma once

#include <tuple>
#include <utility>

#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

template <PieceRecord... Ps>
class PieceTuple {
public:
    explicit PieceTuple(Ps... pieces) : pieces_(std::move(pieces)...) {}

    void build(NodeId parent) && {
        std::apply([parent](Ps&... pieces) { (static_cast<void>(render_piece(std::move(pieces), parent)), ...); },
                   pieces_);
    }

private:
    std::tuple<Ps...> pieces_;
};

template <PieceRecord... Ps>
PieceTuple<Ps...> piece_tuple(Ps... pieces) {
    return PieceTuple<Ps...>(std::move(pieces)...);
}

}  // namespace vuro::pieces
