// The slider bound to a number signal both ways. With a step, the user's
// values are snapped to minimum + k * step and kept inside the range before
// they reach the signal; without one they are written as reported. The
// program's own writes reach the native slider unclamped.
#pragma once

#include <optional>

#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

struct SliderPiece {
    std::optional<double> step;  // none, 0 or less: values are not snapped
    Signal<double> value;
    double minimum = 0;  // at most `maximum`: a stepped slider stops otherwise
    double maximum = 1;
    PieceFlag enabled = true;

    NodeId build(NodeId parent) &&;
};

// A "vuro.slider" leaf under `parent`, filling its width.
NodeId piece_slider_render(SliderPiece piece, NodeId parent);

}  // namespace vuro::pieces
