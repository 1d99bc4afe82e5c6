// Straight strokes put on whole pixels of the device they are drawn on: at
// a fractional scale, or where a widget's corner falls between the screen's
// pixels, a one-unit border or separator otherwise comes out as two pale
// lines instead of one.
#pragma once

#include <optional>

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace vuro::xaml::qt {

struct PixelStroke {
    QPainterPath path;  // in the painter's own units
    double width;       // the pen's width in those units
};

// The outline of `box` (its corners rounded by `radius` when above 0) with
// each straight edge of a `width`-wide stroke on whole device pixels within
// the stroke's outer edges and the widget painted on, the width itself a
// whole number of them (at least one). None where the painter's drawing is turned or stretched
// unevenly, or the box is empty.
std::optional<PixelStroke> outline_on_device_pixels(const QPainter& painter, const QRectF& box, double radius,
                                                    double width);

// A level or upright line so placed; none for a slanted one.
std::optional<PixelStroke> line_on_device_pixels(const QPainter& painter, QPointF from, QPointF to, double width);

}  // namespace vuro::xaml::qt
