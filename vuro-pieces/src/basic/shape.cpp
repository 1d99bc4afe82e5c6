/*
 * Draws a shape piece on a canvas and decides whether a tap falls on it. ShapePiece::build moves
 * the piece into shared storage, mounts a canvas whose callback runs shape_draw, and installs tap
 * and drag handlers where they are set. shape_draw reads the current values, works out the inset
 * box and appends the fill and stroke commands. Drawing and hit testing both get their geometry
 * from shape_resolve, so a change there affects both.
 */
#include "vuro/pieces/basic/shape.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shape_geometry.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/pieces/basic/canvas.hpp"

namespace vuro::pieces {

namespace {

constexpr double kMiterLimit = 10.0;

// Computed values are called directly, so the canvas effect follows what they read.
double number_now(const PieceNumber& number) {
    if (const auto* fn = std::get_if<NumberFn>(&number)) return (*fn)();
    return std::get<double>(number);
}

// With neither a color nor a function set, the result is nullopt, which callers take as nothing to
// paint.
std::optional<Color> color_now(const PieceColor& color) {
    if (const auto* fixed = std::get_if<Color>(&color)) return *fixed;
    if (const auto* fn = std::get_if<ColorFn>(&color)) return (*fn)();
    return std::nullopt;
}

ShapeKind kind_now(const ShapeSource& source) {
    if (const auto* fn = std::get_if<SharedFn<ShapeKind()>>(&source)) return (*fn)();
    return std::get<ShapeKind>(source);
}

template <class G>
std::optional<G> gradient_now(const std::variant<std::monostate, G, SharedFn<G()>>& source) {
    if (const auto* fixed = std::get_if<G>(&source)) return *fixed;
    if (const auto* fn = std::get_if<SharedFn<G()>>(&source)) return (*fn)();
    return std::nullopt;
}

// Open figures get no extra inset for their stroke and are drawn even in a box without width or
// height.
bool is_open_figure(const ShapeKind& kind) {
    return std::holds_alternative<ShapeKind::Line>(kind.value) ||
           std::holds_alternative<ShapeKind::Polygon>(kind.value);
}

// A radial gradient wins over a linear one, and either wins over the plain fill. With none set
// there is no fill command.
std::optional<CanvasPaint> fill_paint(const ShapePiece& piece) {
    if (auto radial = gradient_now(piece.radial_gradient)) return CanvasPaint{std::move(*radial)};
    if (auto linear = gradient_now(piece.linear_gradient)) return CanvasPaint{std::move(*linear)};
    if (auto color = color_now(piece.fill)) return CanvasPaint{CanvasPaint::Solid{*color}};
    return std::nullopt;
}

// Points exactly on an edge count as inside.
bool inside_box(const Rect& box, double x, double y) {
    return x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + box.height;
}

// Even-odd test: each edge crossed by a ray going right from the point flips the result. For the
// square (0,0), (10,0), (10,10), (0,10) and the point (5,5), only the edge at x = 10 lies to the
// right, so one flip gives inside.
bool inside_polygon(const std::vector<CanvasPoint>& points, double x, double y) {
    if (points.size() < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const CanvasPoint& a = points[i];
        const CanvasPoint& b = points[j];
        // The first condition skips horizontal edges, so the division by b.y - a.y never has a
        // zero divisor.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

}  // namespace

CanvasShape shape_resolve(const ShapeKind& kind, const Rect& box) {
    const auto [x, y, w, h] = box;
    // An undefined height is never the shorter side.
    const double shorter = h < w ? h : w;
    return std::visit(Overloaded{
                          [&](const ShapeKind::Rect&) {
                              return CanvasShape{CanvasShape::Rect{x, y, w, h}};
                          },
                          [&](const ShapeKind::RoundedRect& r) {
                              const double half = shorter * 0.5;
                              // A relative radius is a fraction of half the shorter side, an
                              // absolute one is capped at that half. In an 80 by 40 box the half
                              // is 20: relative 0.5 gives 10, absolute 50 gives 20.
                              const double radius = r.relative ? std::min(1.0, std::max(0.0, r.radius)) * half
                                                               : std::clamp(r.radius, 0.0, half);
                              return CanvasShape{CanvasShape::RoundedRect{radius, x, y, w, h}};
                          },
                          [&](const ShapeKind::Circle&) {
                              // The circle is centered on the longer side: a 100 by 40 box at the
                              // origin gives a 40 by 40 ellipse at x = 50 - 20 = 30, y = 0.
                              return CanvasShape{CanvasShape::Ellipse{x + w * 0.5 - shorter * 0.5,
                                                                      y + h * 0.5 - shorter * 0.5, shorter, shorter}};
                          },
                          [&](const ShapeKind::Ellipse&) {
                              return CanvasShape{CanvasShape::Ellipse{x, y, w, h}};
                          },
                          [&](const ShapeKind::Capsule&) {
                              return CanvasShape{CanvasShape::RoundedRect{shorter * 0.5, x, y, w, h}};
                          },
                          [&](const ShapeKind::Arc& a) {
                              return CanvasShape{CanvasShape::Arc{a.start_angle, a.sweep_angle, x, y, w, h}};
                          },
                          [&](const ShapeKind::Line& l) {
                              // End points are fractions of the box, so (1, 0.5) is the middle of
                              // its right edge.
                              return CanvasShape{CanvasShape::Line{x + l.from.x * w, y + l.from.y * h, x + l.to.x * w,
                                                                   y + l.to.y * h}};
                          },
                          [&](const ShapeKind::Polygon& p) {
                              CanvasShape::Polygon polygon;
                              // A null point list gives an empty polygon, which the hit test
                              // rejects for having fewer than 3 points.
                              if (p.points) {
                                  for (const CanvasPoint& point : *p.points)
                                      polygon.points.push_back({x + point.x * w, y + point.y * h});
                              }
                              return CanvasShape{std::move(polygon)};
                          },
                      },
                      kind.value);
}

void shape_draw(const ShapePiece& piece, std::vector<CanvasCommand>& commands, const Rect& canvas) {
    Rect box = canvas;
    if (const auto& unit = piece.frame) {
        // The frame is given in fractions of the canvas: on a 200 by 100 canvas, x 0.25 and width
        // 0.5 become 50 and 100.
        box = {canvas.x + unit->x * canvas.width, canvas.y + unit->y * canvas.height, unit->width * canvas.width,
               unit->height * canvas.height};
    }
    const ShapeKind kind = kind_now(piece.shape);
    const std::optional<Color> stroke = color_now(piece.stroke);
    const double stroke_width = number_now(piece.stroke_width);
    const bool open = is_open_figure(kind);
    // The stroke's outer half stays inside the frame.
    const double inset = number_now(piece.inset) + (stroke && !open ? stroke_width / 2 : 0);
    // The inset is taken from both sides. A closed shape 100 wide with a stroke of 4 and no inset
    // of its own starts 2 further in and is 96 wide, so its stroke ends at the box edge.
    const Rect inner{box.x + inset, box.y + inset, size_or_zero(box.width - 2 * inset),
                     size_or_zero(box.height - 2 * inset)};
    // A level line may well have a box of zero height, so open figures go on. Leaving here is
    // before any Save, so no Restore is owed.
    if (!open && (inner.width <= 0 || inner.height <= 0)) return;
    const CanvasShape shape = shape_resolve(kind, inner);

    const double theta = number_now(piece.rotation) * kRadiansPerDegree;
    const double s = number_now(piece.scale);
    const double tx = number_now(piece.offset_x);
    const double ty = number_now(piece.offset_y);
    const double cx = inner.x + inner.width / 2;
    const double cy = inner.y + inner.height / 2;
    const double a = s * std::cos(theta);
    const double b = s * std::sin(theta);
    const double c = -s * std::sin(theta);
    const double d = s * std::cos(theta);
    // Scales and rotates about the center of the inner box, then adds the offset; the last two
    // terms bring the center back to (cx + tx, cy + ty). With a center of (50, 50), 90 degrees,
    // scale 1 and no offset they come to 100 and 0, so the point (100, 50) lands on (50, 100).
    const CanvasCommand::Transform matrix{a, b, c, d, cx + tx - (a * cx + c * cy), cy + ty - (b * cx + d * cy)};
    // A matrix equal to the default one adds no commands; the same flag decides on Restore below,
    // which keeps the pair balanced.
    const bool transformed = !(matrix == CanvasCommand::Transform{});
    if (transformed) {
        commands.push_back({CanvasCommand::Save{}});
        commands.push_back({matrix});
    }
    // A line has no area to fill, but a polygon does, although both count as open.
    if (!std::holds_alternative<ShapeKind::Line>(kind.value)) {
        if (std::optional<CanvasPaint> paint = fill_paint(piece)) {
            commands.push_back({CanvasCommand::FillShape{shape, std::move(*paint)}});
        }
    }
    // Pushed after the fill so that the stroke lies on top of it.
    if (stroke) {
        StrokeStyle style;
        style.width = stroke_width;
        style.miter_limit = kMiterLimit;
        commands.push_back(
            {CanvasCommand::StrokeShape{shape, std::move(style), CanvasPaint{CanvasPaint::Solid{*stroke}}}});
    }
    if (transformed) commands.push_back({CanvasCommand::Restore{}});
}

// Expects the point and the box in the same coordinates. Ellipses and polygons are tested by
// outline; a rounded rectangle answers for its whole box, corners included, and lines and arcs for
// the box passed in.
bool shape_hit_test(const ShapeKind& kind, const Rect& box, double x, double y) {
    const CanvasShape shape = shape_resolve(kind, box);
    return std::visit(Overloaded{
                          [&](const CanvasShape::Rect& r) {
                              return inside_box({r.x, r.y, r.width, r.height}, x, y);
                          },
                          [&](const CanvasShape::RoundedRect& r) {
                              return inside_box({r.x, r.y, r.width, r.height}, x, y);
                          },
                          [&](const CanvasShape::Ellipse& e) {
                              // Keeps the divisions by the radii below from dividing by zero.
                              if (e.width <= 0 || e.height <= 0) return false;
                              const double rx = e.width / 2;
                              const double ry = e.height / 2;
                              // Dividing by the radii turns the ellipse into a unit circle. For a
                              // 40 by 20 ellipse at the origin, the point (30, 10) gives dx 0.5
                              // and dy 0, and 0.25 is within 1.
                              const double dx = (x - (e.x + rx)) / rx;
                              const double dy = (y - (e.y + ry)) / ry;
                              return dx * dx + dy * dy <= 1;
                          },
                          [&](const CanvasShape::Polygon& p) { return inside_polygon(p.points, x, y); },
                          [&](const auto&) { return inside_box(box, x, y); },
                      },
                      shape.value);
}

NodeId ShapePiece::build(NodeId parent) && {
    // The callbacks outlive this call, so they share ownership of the piece; its members must be
    // read through shared from here on, as *this has been moved from.
    auto shared = std::make_shared<const ShapePiece>(std::move(*this));
    LayoutParams params;
    params.expands_horizontally = 1;
    params.expands_vertically = 1;
    const NodeId node = canvas_mount(
        parent,
        [shared](std::vector<CanvasCommand>& commands, const Rect& rect) { shape_draw(*shared, commands, rect); },
        params);
    // The native side delivers taps and drags only to nodes that enabled them.
    if (shared->on_tap) {
        tree_enable_event(node);
        ShapePlacement placement{shared->frame, shared->inset,    shared->rotation,
                                 shared->scale, shared->offset_x, shared->offset_y};
        install_canvas_tap(
            node, std::move(placement),
            [shared](double x, double y, const Rect& box) {
                // A tap needs just the kind of this moment, so the read is untracked and
                // subscribes nothing.
                const ShapeKind kind = untrack([&] { return kind_now(shared->shape); });
                return shape_hit_test(kind, box, x, y);
            },
            *shared->on_tap);
    }
    if (shared->on_drag) {
        tree_enable_drag_event(node);
        install_canvas_drag(node, *shared->on_drag);
    }
    return node;
}

}  // namespace vuro::pieces
