// The section symbols of a settings sidebar, handed to the native sidebar
// element behind the piece's node once it is built. Pieces never reach
// native elements themselves: the surface that can registers the hand-off,
// and without one the wrapper only marks the node as tweaked.
#pragma once

#include <string>

#include "vuro/core/node_id.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

struct SidebarSymbolsModifier {
    std::string symbols;  // one text per section (possibly empty), U+001F between
};

// Called with the built node and the symbols; any thread's builds share it.
using SidebarSymbolsHandOff = void (*)(NodeId node, const std::string& symbols);
void sidebar_symbols_hand_off_set(SidebarSymbolsHandOff hand_off);

// Creates no node: answers the piece's own node.
NodeId wrapper_build(SidebarSymbolsModifier payload, BoxedPiece inner, NodeId parent);

}  // namespace vuro::pieces
