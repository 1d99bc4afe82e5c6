#include "device_pixels.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTransform>

namespace vuro::xaml::qt {

namespace {

// The painter's map to device pixels and its one scale, when it only scales and moves.
std::optional<std::pair<QTransform, double>> even_device_map(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale) return std::nullopt;
    const double scale = std::abs(device.m11());
    if (!(scale > 0) || std::abs(std::abs(device.m22()) - scale) > 1e-9) return std::nullopt;
    return std::pair{device, scale};
}

double device_width(double width, double scale) { return std::max(1.0, std::round(width * scale)); }

// The centre of a stroke `width` device pixels wide whose near edge is moved to a whole pixel.
double near_edge_on_pixel(double centre, double width) { return std::round(centre - width / 2) + width / 2; }

// Within the outer edges of the stroke as asked: a widget whose edge falls
// between the screen's pixels is cut at the first whole one inside it, and an
// outline round its own edge, put on the pixel half outside, was cut off with it.
constexpr double kNearlyWhole = 1e-6;
double inner_near_edge(double outer, double width) { return std::ceil(outer - kNearlyWhole) + width / 2; }
double inner_far_edge(double outer, double width) { return std::floor(outer + kNearlyWhole) - width / 2; }

}  // namespace

std::optional<PixelStroke> outline_on_device_pixels(const QPainter& painter, const QRectF& box, double radius,
                                                    double width) {
    const auto map = even_device_map(painter);
    if (!map || box.isEmpty()) return std::nullopt;
    const auto& [device, scale] = *map;
    const double pixels = device_width(width, scale);
    const double drawn = width * scale;
    // The stroke's outer edges, kept within the widget drawn on: a drawing
    // gets the layout's fractional size and its widget a rounded one, so a
    // line round the drawing's edge could lie past the widget's.
    QRectF outer = device.mapRect(box).adjusted(-drawn / 2, -drawn / 2, drawn / 2, drawn / 2);
    if (const QPaintDevice* target = painter.device(); target != nullptr && target->devType() == QInternal::Widget) {
        const QTransform placing = painter.worldTransform().inverted() * device;
        outer = outer.intersected(placing.mapRect(QRectF(0, 0, target->width(), target->height())));
    }
    QRectF snapped;
    snapped.setCoords(inner_near_edge(outer.left(), pixels), inner_near_edge(outer.top(), pixels),
                      inner_far_edge(outer.right(), pixels), inner_far_edge(outer.bottom(), pixels));
    if (!snapped.isValid()) return std::nullopt;
    const QRectF placed = device.inverted().mapRect(snapped);
    PixelStroke stroke{{}, pixels / scale};
    if (radius > 0) {
        stroke.path.addRoundedRect(placed, radius, radius);
    } else {
        stroke.path.addRect(placed);
    }
    return stroke;
}

std::optional<PixelStroke> line_on_device_pixels(const QPainter& painter, QPointF from, QPointF to, double width) {
    const auto map = even_device_map(painter);
    if (!map) return std::nullopt;
    const auto& [device, scale] = *map;
    const double pixels = device_width(width, scale);
    QPointF start = device.map(from);
    QPointF end = device.map(to);
    if (start.y() == end.y()) {
        start.setY(near_edge_on_pixel(start.y(), pixels));
        end.setY(start.y());
    } else if (start.x() == end.x()) {
        start.setX(near_edge_on_pixel(start.x(), pixels));
        end.setX(start.x());
    } else {
        return std::nullopt;
    }
    const QTransform back = device.inverted();
    PixelStroke stroke{{}, pixels / scale};
    stroke.path.moveTo(back.map(start));
    stroke.path.lineTo(back.map(end));
    return stroke;
}

}  // namespace vuro::xaml::qt
