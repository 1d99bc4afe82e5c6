// The on/off switch bound to a bool signal both ways: the native toggle shows
// the signal, and the user's flips are written back into it. A write of the
// value the toggle already shows sends nothing to the native side.
#pragma once

#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

struct TogglePiece {
    Signal<bool> on;
    PieceFlag enabled = true;

    NodeId build(NodeId parent) &&;
};

// A "vuro.toggle" leaf under `parent`.
NodeId piece_toggle_render(TogglePiece piece, NodeId parent);

}  // namespace vuro::pieces
