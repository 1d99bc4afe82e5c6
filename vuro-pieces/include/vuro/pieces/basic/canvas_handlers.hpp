// The three handlers a canvas puts on its node: a resize redraws (notifies
// the canvas's trigger), a tap that lands inside the drawn shape calls the
// tap action, and every drag phase goes to the drag callable.
#pragma once

#include <cstdint>
#include <optional>

#include "vuro/base/callables.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/reactive/trigger.hpp"

namespace vuro::pieces {

struct DragRecord {
    double x = 0;
    double y = 0;
    double translation_x = 0;
    double translation_y = 0;
    std::uint8_t phase = 0;  // 0 began, 1 moved, 2 ended
};

// Where and how a shape is drawn in its canvas node: an optional part of the
// node (fractions of its size), an inset, then a rotation (degrees) and a
// uniform scale about the shape's centre, then an offset.
struct ShapePlacement {
    std::optional<Rect> unit_rect;
    PieceNumber inset = 0.0;
    PieceNumber rotation = 0.0;
    PieceNumber scale = 1.0;
    PieceNumber offset_x = 0.0;
    PieceNumber offset_y = 0.0;
};

// Whether (x, y) lies inside the shape drawn in the given rectangle.
using ShapeHitTest = SharedFn<bool(double, double, const Rect&)>;

// The rectangle the shape is drawn in, for a node of size (width, height).
Rect shape_rect(const ShapePlacement& placement, double width, double height);
// The tap point in the shape's own coordinates; the point unchanged when the
// scale is (nearly) 0.
std::pair<double, double> shape_local_point(const ShapePlacement& placement, const Rect& rect, double x, double y);

void install_canvas_resize(NodeId node, Trigger redraw);
void install_canvas_drag(NodeId node, SharedFn<void(const DragRecord&)> on_drag);
// Reads the node's placed frame (no frame: the tap is ignored) and the
// placement's numbers untracked at each tap.
void install_canvas_tap(NodeId node, ShapePlacement placement, ShapeHitTest hit_test, SharedFn<void()> on_tap);

}  // namespace vuro::pieces
