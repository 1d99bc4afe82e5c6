// A shape is a canvas whose drawing is one figure (rectangle, rounded
// rectangle, circle, ellipse, capsule, arc, line or polygon), filled and
// optionally stroked, placed in a fraction of the canvas, inset, then turned
// and scaled about its centre and moved. Every number, colour, gradient and
// the figure itself may be computed: the canvas effect reads them while
// drawing, so a change redraws, and a tap reads them again to hit-test.
// A tap counts only inside the figure; drags are handed on untested.
#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/canvas_handlers.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/spec/canvas.hpp"

namespace vuro::pieces {

struct ShapeKind {
    struct Rect {};
    struct RoundedRect {
        bool relative = false;  // the radius is a share of half the shorter side
        double radius = 0;
    };
    struct Circle {};
    struct Ellipse {};
    struct Capsule {};
    struct Arc {
        double start_angle = 0;  // degrees
        double sweep_angle = 0;
    };
    struct Line {
        CanvasPoint from;  // fractions of the box
        CanvasPoint to;
    };
    struct Polygon {
        std::shared_ptr<const std::vector<CanvasPoint>> points;  // fractions of the box
    };
    std::variant<Rect, RoundedRect, Circle, Ellipse, Capsule, Arc, Line, Polygon> value;
};

using ShapeSource = std::variant<ShapeKind, SharedFn<ShapeKind()>>;
using LinearGradientSource =
    std::variant<std::monostate, CanvasPaint::LinearGradient, SharedFn<CanvasPaint::LinearGradient()>>;
using RadialGradientSource =
    std::variant<std::monostate, CanvasPaint::RadialGradient, SharedFn<CanvasPaint::RadialGradient()>>;

struct ShapePiece {
    std::optional<Rect> frame;  // fractions of the canvas; none: all of it
    PieceColor fill;            // used when neither gradient is set
    PieceColor stroke;          // none: no stroke
    PieceNumber stroke_width = 1.0;
    ShapeSource shape = ShapeKind{ShapeKind::Rect{}};
    LinearGradientSource linear_gradient;
    RadialGradientSource radial_gradient;  // wins over every other fill
    PieceNumber inset = 0.0;
    PieceNumber rotation = 0.0;  // degrees, clockwise on screen
    PieceNumber scale = 1.0;
    PieceNumber offset_x = 0.0;
    PieceNumber offset_y = 0.0;
    std::optional<SharedFn<void()>> on_tap;
    std::optional<SharedFn<void(const DragRecord&)>> on_drag;

    NodeId build(NodeId parent) &&;
};

// The figure in the box; a box side is never negative or undefined here.
CanvasShape shape_resolve(const ShapeKind& kind, const Rect& box);
// The shape's commands for the canvas rect; reads computed values tracked.
void shape_draw(const ShapePiece& piece, std::vector<CanvasCommand>& commands, const Rect& canvas);
// Whether the point lies inside the figure resolved in the box.
bool shape_hit_test(const ShapeKind& kind, const Rect& box, double x, double y);

}  // namespace vuro::pieces
