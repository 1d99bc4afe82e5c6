/*
 * Installs the canvas event handlers and holds the geometry that the tap handler needs. A tap
 * arrives in node coordinates, is carried back through the shape's offset, rotation and scale, and
 * is then tested against the shape's untransformed rectangle. Placement values are read untracked
 * at each tap, so a computed value counts as it stands at that moment.
 */
#include "vuro/pieces/basic/canvas_handlers.hpp"

#include <cmath>

#include "shape_geometry.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"

namespace vuro::pieces {

Rect shape_rect(const ShapePlacement& placement, double width, double height) {
    Rect base{0, 0, width, height};
    if (const auto& unit = placement.unit_rect)
        base = {unit->x * width, unit->y * height, unit->width * width, unit->height * height};
    // The inset applies to each side. With a unit rect of (0.5, 0, 0.5, 1) in a 200 by 100 frame,
    // the base is (100, 0, 100, 100), and an inset of 10 gives (110, 10, 80, 80).
    const double inset = piece_number_read_untracked(placement.inset);
    return {base.x + inset, base.y + inset, size_or_zero(base.width - 2 * inset),
            size_or_zero(base.height - 2 * inset)};
}

std::pair<double, double> shape_local_point(const ShapePlacement& placement, const Rect& rect, double x, double y) {
    const double theta = piece_number_read_untracked(placement.rotation) * kRadiansPerDegree;
    const double scale = piece_number_read_untracked(placement.scale);
    const double tx = piece_number_read_untracked(placement.offset_x);
    const double ty = piece_number_read_untracked(placement.offset_y);
    const double determinant = scale * scale;
    // A scale below about 1e-6 in magnitude cannot be inverted usefully, so the point is returned
    // unchanged instead of being divided by it.
    if (std::abs(determinant) < 1e-12) return {x, y};
    const double cx = rect.x + rect.width / 2;
    const double cy = rect.y + rect.height / 2;
    // The inverse of a rotation by theta scaled by k: rotate back, divide by k.
    const double dx = x - cx - tx;
    const double dy = y - cy - ty;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // With a centre of (50, 50), no offset, 90 degrees and scale 2, the point (50, 70) has dx 0
    // and dy 20 and maps to (60, 50).
    return {cx + (c * dx + s * dy) / scale, cy + (-s * dx + c * dy) / scale};
}

void install_canvas_resize(NodeId node, Trigger redraw) {
    struct_handler_install(node, [redraw](const PieceEvent& event) {
        if (event.is<PieceEvent::Resized>()) reactive_trigger_notify(redraw);
    });
}

void install_canvas_drag(NodeId node, SharedFn<void(const DragRecord&)> on_drag) {
    struct_handler_install(node, [on_drag = std::move(on_drag)](const PieceEvent& event) {
        if (const auto* drag = event.get<PieceEvent::Drag>())
            on_drag({drag->x, drag->y, drag->translation_x, drag->translation_y, drag->phase});
    });
}

void install_canvas_tap(NodeId node, ShapePlacement placement, ShapeHitTest hit_test, SharedFn<void()> on_tap) {
    struct_handler_install(node, [node, placement = std::move(placement), hit_test = std::move(hit_test),
                                  on_tap = std::move(on_tap)](const PieceEvent& event) {
        const auto* tap = event.get<PieceEvent::Tap>();
        if (tap == nullptr) return;
        const std::optional<Rect> frame = tree_node_frame(node);
        if (!frame) return;
        const Rect rect = shape_rect(placement, frame->width, frame->height);
        const auto [x, y] = shape_local_point(placement, rect, tap->x, tap->y);
        if (hit_test(x, y, rect)) on_tap();
    });
}

}  // namespace vuro::pieces
