/*
 * Hands the build to the boxed piece, which must not be null.
 */
#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

NodeId build_boxed(BoxedPiece piece, NodeId parent) { return piece->build(parent); }

}  // namespace vuro::pieces
