// Vector texts drawn with Qt: path figures as painter paths, the single
// colour icon (the union of every painted fill and stroke outline) and the
// coloured vector image, each path with its own fill and stroke.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QPen>

#include "common/vector_text.hpp"
#include "icons.hpp"

class QPainter;

namespace vuro::xaml::qt {

std::optional<QPainterPath> painter_path(std::string_view data, bool even_odd);

// The union of all painted areas; none when a painted path does not read or nothing is painted.
std::optional<QPainterPath> vector_icon_geometry(const VectorText& text);

// A single-colour icon from a vector text (escapes undone); none when it gives no shape.
std::shared_ptr<const IconElement> vector_icon_from_text(const char* text, std::optional<QColor> own_color = {});

struct PaintedPath {
    QPainterPath path;
    std::optional<QColor> fill;  // none: no fill, or themed when themed_fill
    std::optional<QPen> stroke;
    bool themed_fill = false;
    bool themed_stroke = false;
};

struct VectorContent {
    double width = 0;
    double height = 0;
    std::vector<PaintedPath> paths;

    // Draws the content scaled from its own size into the box.
    void paint(QPainter& painter, const QRectF& box) const;
};

// None when the text has no size or no path that reads.
std::optional<VectorContent> vector_view(const char* text, std::uint32_t tint, std::int32_t paint_mode);

}  // namespace vuro::xaml::qt
