/*
 * Turns parsed vector texts into Qt painter paths and draws them in one of two forms. For an icon,
 * all painted fills and stroke outlines merge into a single area filled with one colour. For a
 * vector view, each path keeps its own fill and pen, and theme colours are looked up only when it
 * is painted. Both forms read path data through painter_path, but an unreadable painted path
 * cancels the icon, while the view just leaves it out.
 */
#include "vector_shapes.hpp"

#include <algorithm>

#include <QPainter>
#include <QPainterPathStroker>

#include "control_support.hpp"
#include "theme.hpp"

namespace vuro::xaml::qt {

namespace {

// Any other token, an empty one included, gives a flat cap.
Qt::PenCapStyle cap_of(const std::string& token) {
    if (token == "Round") return Qt::RoundCap;
    if (token == "Square") return Qt::SquareCap;
    return Qt::FlatCap;
}

Qt::PenJoinStyle join_of(const std::string& token) {
    if (token == "Round") return Qt::RoundJoin;
    if (token == "Bevel") return Qt::BevelJoin;
    return Qt::MiterJoin;
}

// Takes the tint's colour and multiplies the two alphas; only the alpha of the source colour
// counts. Adding 127 rounds to nearest: 128 and 127 give 16256, which becomes 64 where plain
// division would give 63.
QColor tinted(std::uint32_t colour, std::uint32_t tint) {
    const int alpha = static_cast<int>((((colour >> 24) & 0xFF) * ((tint >> 24) & 0xFF) + 127) / 255);
    QColor result = packed_color(tint);
    result.setAlpha(alpha);
    return result;
}

class VectorIcon final : public IconElement {
public:
    VectorIcon(QPainterPath geometry, double width, double height, std::optional<QColor> own_color)
        : geometry_(std::move(geometry)), side_(std::max(width, height)), own_color_(own_color) {}

    void paint(QPainter& painter, const QRectF& box, const QColor& color) const override {
        // One scale for both directions keeps the proportions. A 24 by 12 icon in a 48 by 48 box
        // is scaled by 2 and covers 48 by 24 from the top left corner.
        const double scale = std::min(box.width(), box.height()) / side_;
        painter.save();
        painter.translate(box.topLeft());
        painter.scale(scale, scale);
        // A colour given when the icon was made wins over the one passed by the caller.
        painter.fillPath(geometry_, own_color_.value_or(color));
        painter.restore();
    }

private:
    QPainterPath geometry_;
    double side_;
    std::optional<QColor> own_color_;
};

}  // namespace

std::optional<QPainterPath> painter_path(std::string_view data, bool even_odd) {
    const auto figures = parse_path_data(data);
    if (!figures) return std::nullopt;
    QPainterPath path;
    path.setFillRule(even_odd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const PathFigure& figure : *figures) {
        path.moveTo(figure.start.x, figure.start.y);
        for (const PathSegment& segment : figure.segments) {
            if (segment.cubic) {
                path.cubicTo(segment.c1.x, segment.c1.y, segment.c2.x, segment.c2.y, segment.to.x, segment.to.y);
            } else {
                path.lineTo(segment.to.x, segment.to.y);
            }
        }
        // Closing joins the last point to the first, so a stroke gets a join there instead of two
        // caps.
        if (figure.closed) path.closeSubpath();
    }
    return path;
}

std::optional<QPainterPath> vector_icon_geometry(const VectorText& text) {
    std::optional<QPainterPath> union_of;
    // Simplifying the first area merges its own overlaps, as united does for those that follow.
    auto add = [&](const QPainterPath& area) { union_of = union_of ? union_of->united(area) : area.simplified(); };
    for (const VectorPath& vector : text.paths) {
        // Skipped before its data is read, so a path that paints nothing cannot spoil the icon.
        if (vector.fill == 0 && vector.stroke == 0) continue;
        auto path = painter_path(vector.data, vector.even_odd);
        if (!path) return std::nullopt;  // one bad painted path spoils the icon
        if (vector.fill != 0) add(*path);
        if (vector.stroke != 0 && vector.stroke_width > 0) {
            QPainterPathStroker stroker;
            stroker.setWidth(static_cast<float>(vector.stroke_width));
            stroker.setCapStyle(cap_of(vector.cap));
            stroker.setJoinStyle(join_of(vector.join));
            stroker.setMiterLimit(10);
            // The stroke's outline is itself an area, so it can join the union and be filled like
            // the rest.
            add(stroker.createStroke(*path));
        }
    }
    return union_of;
}

std::shared_ptr<const IconElement> vector_icon_from_text(const char* text, std::optional<QColor> own_color) {
    if (text == nullptr || *text == '\0') return nullptr;
    // Escapes are undone before parsing; vector_view parses its text as given.
    const std::string plain = unescape_vector_text(text);
    const VectorText vector = parse_vector_text(plain.c_str());
    if (vector.paths.empty() || !vector.has_size()) return nullptr;
    auto geometry = vector_icon_geometry(vector);
    if (!geometry || geometry->isEmpty()) return nullptr;
    return std::make_shared<VectorIcon>(std::move(*geometry), vector.width, vector.height, own_color);
}

void VectorContent::paint(QPainter& painter, const QRectF& box) const {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(width > 0) || !(height > 0)) return;
    painter.save();
    painter.translate(box.topLeft());
    // The two directions scale separately, so the content fills the box even if that stretches it:
    // 100 by 100 in a 200 by 100 box is doubled in width only. Strokes stretch with it.
    painter.scale(box.width() / width, box.height() / height);
    // When the painter draws on something other than a widget the cast gives null; if no theme
    // colour is found, the painter's current pen colour is used.
    const QColor themed =
        widget_theme_color(dynamic_cast<const QWidget*>(painter.device()), "TextFillColorPrimaryBrush")
            .value_or(painter.pen().color());
    // Paths are drawn in text order, each fill before its own stroke, so later paths cover earlier
    // ones.
    for (const PaintedPath& painted : paths) {
        if (painted.fill || painted.themed_fill) painter.fillPath(painted.path, painted.fill.value_or(themed));
        if (painted.stroke) {
            // A copy, so the stored pen never takes on a theme colour and the next paint looks it
            // up afresh.
            QPen pen = *painted.stroke;
            if (painted.themed_stroke) pen.setColor(themed);
            painter.strokePath(painted.path, pen);
        }
    }
    painter.restore();
}

// Mode 0 keeps the colours of the text, mode 2 leaves them to the theme at paint time, and any
// other mode applies the tint. In every mode a zero fill or stroke colour means that part is not
// painted.
std::optional<VectorContent> vector_view(const char* text, std::uint32_t tint, std::int32_t paint_mode) {
    const VectorText vector = parse_vector_text(text);
    if (vector.paths.empty() || !vector.has_size()) return std::nullopt;
    VectorContent content{vector.width, vector.height, {}};
    for (const VectorPath& source : vector.paths) {
        auto path = painter_path(source.data, source.even_odd);
        if (!path) continue;  // left out; the others still show
        PaintedPath painted{*path, {}, {}, false, false};
        const bool themed = paint_mode == 2;
        if (source.fill != 0) {
            if (themed) {
                painted.themed_fill = true;
            } else {
                painted.fill = paint_mode == 0 ? packed_color(source.fill) : tinted(source.fill, tint);
            }
        }
        if (source.stroke != 0) {
            // The empty colour of a themed stroke is only a placeholder that VectorContent::paint
            // replaces.
            const QColor colour = themed            ? QColor()
                                  : paint_mode == 0 ? packed_color(source.stroke)
                                                    : tinted(source.stroke, tint);
            // The platform's defaults where the text names none: flat caps, mitre joins.
            QPen pen(colour, source.stroke_width, Qt::SolidLine, cap_of(source.cap), join_of(source.join));
            painted.stroke = pen;
            painted.themed_stroke = themed;
        }
        content.paths.push_back(std::move(painted));
    }
    if (content.paths.empty()) return std::nullopt;
    return content;
}

}  // namespace vuro::xaml::qt
