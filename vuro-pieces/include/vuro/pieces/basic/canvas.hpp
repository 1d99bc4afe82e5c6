// A canvas draws its picture as a list of commands for the node's current
// size. An effect redraws on every resize and on every change of what the
// drawing reads, and hands the list to the tree only when it differs from
// the list sent last (a list holding NaN never equals, so it is resent).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/spec/canvas.hpp"

namespace vuro::pieces {

using CanvasDraw = SharedFn<void(std::vector<CanvasCommand>&, const Rect&)>;

// Whether two command lists draw the same picture.
bool canvas_commands_equal(const std::vector<CanvasCommand>& a, const std::vector<CanvasCommand>& b);
// A stroke in the default style with a solid paint.
void canvas_stroke_shape(std::vector<CanvasCommand>& commands, CanvasShape shape, Color color, double width);

// The blank "vuro.canvas" node with its resize trigger and redraw effect.
NodeId canvas_mount(NodeId parent, CanvasDraw draw, LayoutParams params);

// Any drawing with `draw(commands, rect) const`.
template <class Drawing>
struct CanvasPiece {
    Drawing drawing;

    NodeId build(NodeId parent) && {
        auto shared = std::make_shared<const Drawing>(std::move(drawing));
        LayoutParams params;
        params.expands_horizontally = 1;
        params.expands_vertically = 1;
        return canvas_mount(
            parent, [shared](std::vector<CanvasCommand>& commands, const Rect& rect) { shared->draw(commands, rect); },
            params);
    }
};

}  // namespace vuro::pieces
