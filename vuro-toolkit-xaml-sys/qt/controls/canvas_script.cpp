/*
 * Replays a drawing, stored as a flat run of doubles and an ordered list of strings, onto a
 * QPainter. parse_script splits the caller's buffers into that form, and run_script steps through
 * the records in order with a new Interpreter. Save, restore and transform records change the
 * matrix that later shapes use. Gradient, stroke style, font, points and image source records draw
 * nothing themselves: they wait for the next drawing record, which uses what applies to it and
 * then clears them all. Strings carry no index, so a record kind that owns a string must take
 * exactly one, or later records read the wrong text.
 */
#include "canvas_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "device_pixels.hpp"
#include "text_layout.hpp"

namespace vuro::xaml::qt {

namespace {

// One operation code followed by eight arguments. Values after the last full record are ignored:
// 20 values make two records and the last two are dropped.
constexpr std::size_t record_size = 9;

// The numbers are the script's format, so reordering or inserting in the middle changes what
// existing scripts draw. is_drawing also relies on the order, because it tests ranges.
enum Op : int {
    fill_rect = 0,
    stroke_rect,
    fill_rounded,
    fill_ellipse,
    stroke_ellipse,
    stroke_arc,
    stroke_line,
    text_op,
    save_op,
    restore_op,
    transform_op,
    fill_polygon,
    stroke_polygon,
    stroke_rounded,
    gradient_op,
    fill_path,
    stroke_path,
    clip_op,
    stroke_style_op,
    font_op,
    points_begin,
    points_add,
    image_op,
    image_source_op,
};

// Accepts codes 0 to 7, 11 to 13, 15 to 17 and 22. A new drawing operation outside these ranges
// has to be added here, or step skips it and still clears the pending modifiers.
bool is_drawing(int op) {
    return (op >= fill_rect && op <= text_op) || (op >= fill_polygon && op <= stroke_rounded) ||
           (op >= fill_path && op <= clip_op) || op == image_op;
}

// Decides in draw_once whether a path is stroked with a pen or filled. An operation left out here
// is filled.
bool is_stroke(int op) {
    return op == stroke_rect || op == stroke_ellipse || op == stroke_arc || op == stroke_line || op == stroke_polygon ||
           op == stroke_rounded || op == stroke_path;
}

struct Record {
    int op = -1;
    float a[8] = {};  // a1..a8 at a[0]..a[7]; a8 is read from the double instead
    // Full precision for values a float would round: the packed colour, the image id and the point
    // count. A float holds 24 significant bits, so a colour such as 0xFF112233 would lose its
    // lowest byte, the blue.
    double raw[8] = {};
};

// Checks the range before the cast, since converting NaN or a huge double to int is undefined. The
// -1 matches no operation, so such a record draws nothing but still clears the pending modifiers.
int operation_code(double value) {
    if (!std::isfinite(value) || value < -1 || value > 1000) return -1;
    return static_cast<int>(value);
}

// Unpacks 0xAARRGGBB. Negative and non-finite values give full transparency; values above 32 bits
// are clamped to 0xFFFFFFFF, opaque white.
QColor color_arg(double value) {
    if (!std::isfinite(value) || value < 0) return QColor::fromRgba(0);
    const auto packed = static_cast<std::uint32_t>(std::min(value, 4294967295.0));
    return QColor::fromRgba(packed);
}

// Reads a number at the front of `text` (after no blanks), like strtod.
std::optional<double> leading_number(std::string_view& text) {
    double value = 0;
    const char* first = text.data();
    // from_chars accepts a minus sign but no plus, so the plus is stepped over by hand.
    if (!text.empty() && text.front() == '+') ++first;
    auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    // The length is counted from the start of the text, not from `first`, so a skipped plus is
    // removed as well. On failure the text is left untouched.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// Pairs numbers separated by blanks or commas. Reading stops at the first thing that is no number
// and keeps what came before; an odd last number is dropped, so "0,0 10,0 5" gives two points.
std::vector<QPointF> points_of(std::string_view text) {
    std::vector<double> numbers;
    while (true) {
        while (!text.empty() && (text.front() == ' ' || text.front() == ',')) text.remove_prefix(1);
        if (text.empty()) break;
        auto number = leading_number(text);
        if (!number) break;
        numbers.push_back(*number);
    }
    std::vector<QPointF> points;
    // Written as i + 1 < size because size - 1 would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) points.emplace_back(numbers[i], numbers[i + 1]);
    return points;
}

// Closes the outline itself, so the text need not repeat the first point. Text without points
// gives an empty path.
QPainterPath polygon_path(std::string_view text) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const auto points = points_of(text);
    if (points.empty()) return path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

// The whole token has to be a number, otherwise it counts as 0: "12px" gives 0, not 12.
double token_number(std::string_view token) {
    std::string_view rest = token;
    auto number = leading_number(rest);
    return number && rest.empty() ? *number : 0.0;
}

// Builds a path from blank-separated commands M, L, Q, C and Z with absolute coordinates. Missing
// operands read as 0 and unknown tokens are skipped. Operands are taken by position whatever they
// contain: in "L 5 M 0 0" the L consumes the M as its y of 0, and no new figure starts.
QPainterPath path_of(std::string_view text, bool even_odd) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    QPainterPath path;
    path.setFillRule(even_odd ? Qt::OddEvenFill : Qt::WindingFill);
    bool figure = false;
    bool closed = false;
    std::size_t i = 0;
    auto next = [&] { return i < tokens.size() ? token_number(tokens[i++]) : 0.0; };
    // Z only marks the figure; the closing line is added here, at the next M or at the end of the
    // text. In "M 0 0 L 10 0 Z L 10 10" it therefore runs from 10,10 back to 0,0.
    auto end_figure = [&] {
        if (figure && closed) path.closeSubpath();
        closed = false;
    };
    while (i < tokens.size()) {
        const std::string_view command = tokens[i++];
        if (command == "M") {
            end_figure();
            const double x = next(), y = next();
            path.moveTo(x, y);
            figure = true;
        } else if (command == "L") {
            // The operands are read into variables first because declarators run left to right,
            // while the order of call arguments is not fixed. They are also read when no figure
            // has begun, so that the next token is a command again.
            const double x = next(), y = next();
            if (figure) path.lineTo(x, y);
        } else if (command == "Q") {
            const double x1 = next(), y1 = next(), x = next(), y = next();
            if (figure) path.quadTo(x1, y1, x, y);
        } else if (command == "C") {
            const double x1 = next(), y1 = next(), x2 = next(), y2 = next(), x = next(), y = next();
            if (figure) path.cubicTo(x1, y1, x2, y2, x, y);
        } else if (command == "Z") {
            if (figure) closed = true;
        }
    }
    end_figure();
    return path;
}

struct Stop {
    double offset;
    QColor color;
};

// Reads tokens made of an offset, one separator character of any kind and up to eight hex digits
// of AARRGGBB: "0.5:80FF0000" is half-transparent red at the middle. Six digits leave alpha at 0,
// which is invisible. The first malformed token ends the list, keeping the stops before it.
std::vector<Stop> stops_of(std::string_view text) {
    std::vector<Stop> stops;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view token = text.substr(start, end - start);
        start = end + 1;
        if (token.empty()) continue;
        auto offset = leading_number(token);
        if (!offset || token.size() < 2) break;
        token.remove_prefix(1);
        if (token.size() > 8) break;
        std::uint32_t packed = 0;
        auto [rest, error] = std::from_chars(token.data(), token.data() + token.size(), packed, 16);
        if (error != std::errc() || rest != token.data() + token.size()) break;
        stops.push_back({*offset, QColor::fromRgba(packed)});
    }
    // Stable, so two stops at the same offset keep the script's order and form a hard edge between
    // the intended colours.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.offset < b.offset; });
    return stops;
}

// Geometry is in fractions of the painted shape's bounds. A linear gradient holds start x, y and
// end x, y; a radial one holds centre x, y and a radius, and leaves the fourth number unused.
struct PendingGradient {
    float geometry[4] = {};
    bool radial = false;
    std::vector<Stop> stops;
};

// Cap and join are indexes into the tables in pen_for. Dashes and their offset are in the
// drawing's own units, not yet in line widths.
struct PendingStroke {
    int cap = 0;
    int join = 0;
    float miter = 10;
    float dash_offset = 0;
    std::vector<double> dashes;
};

struct PendingFont {
    int weight = 400;
    bool italic = false;
    QString family;
};

// Lives for one run: the string position moves forward and is never rewound. It keeps references
// to the painter and the script, so both must outlive it.
class Interpreter {
public:
    Interpreter(QPainter& painter, const DrawingScript& script, double scale, BitmapSource bitmaps)
        : painter_(painter), script_(script), bitmaps_(bitmaps) {
        // The scale is the outermost matrix. Restore cannot go below it, because it pops nothing
        // once the save stack is empty.
        transform_ = QTransform::fromScale(scale, scale);
    }

    // Clip layers still open after the last record are closed here, so the painter's save and
    // restore calls balance even if the script never restores.
    void run() {
        const std::size_t records = script_.values.size() / record_size;
        for (std::size_t r = 0; r < records; ++r) step(read(r));
        while (open_layers_ > 0) close_layer();
    }

private:
    Record read(std::size_t index) const {
        Record record;
        const double* at = script_.values.data() + index * record_size;
        record.op = operation_code(at[0]);
        for (int i = 0; i < 8; ++i) {
            record.raw[i] = at[i + 1];
            record.a[i] = static_cast<float>(at[i + 1]);
        }
        return record;
    }

    // Gives an empty view once the strings run out, so a script with too few strings draws empty
    // text or shapes. The view points into the script's own strings.
    std::string_view next_string() {
        if (next_string_ >= script_.strings.size()) return {};
        return script_.strings[next_string_++];
    }

    // Cases that return leave the pending modifiers in place, so a gradient followed by a
    // transform and then a rectangle still paints that rectangle. Records that break out of the
    // switch, unknown codes included, clear them.
    void step(const Record& r) {
        switch (r.op) {
            // Does not touch the painter: it notes the matrix and how many clip layers are open,
            // which is what restore needs to unwind.
            case save_op: saves_.push_back({transform_, open_layers_}); return;
            case restore_op: restore(); return;
            case transform_op:
                // Qt multiplies row vectors, so the new matrix on the left acts on points first. A
                // shift by 10 inside a scale of 2 takes x = 1 to 11 and then to 22.
                transform_ = QTransform(r.a[0], r.a[1], r.a[2], r.a[3], r.a[4], r.a[5]) * transform_;
                return;
            case gradient_op:
                gradient_ = PendingGradient{
                    {r.a[0], r.a[1], r.a[2], r.a[3]}, static_cast<int>(r.a[5]) == 1, stops_of(next_string())};
                return;
            case stroke_style_op: stroke_style(r); return;
            case font_op:
                // Weight 0 means unset and becomes the normal 400.
                font_ = PendingFont{r.a[0] == 0 ? 400 : static_cast<int>(r.a[0]), r.a[1] != 0,
                                    QString::fromUtf8(std::string(next_string()))};
                return;
            case points_begin:
                points_.clear();
                expected_points_ = r.raw[0] > 0 && std::isfinite(r.raw[0]) ? static_cast<std::size_t>(r.raw[0]) : 0;
                return;
            case points_add:
                // A record carries four points, and the announced count tells which are real. With
                // a count of 5, the second record adds one point and its other three pairs are
                // ignored. Without a points_begin the count is 0 and nothing is added.
                for (int i = 0; i < 8 && points_.size() < expected_points_; i += 2)
                    points_.emplace_back(r.a[i], r.a[i + 1]);
                return;
            case image_source_op: image_source_ = QRectF(r.a[0], r.a[1], r.a[2], r.a[3]); return;
            default: break;
        }
        if (is_drawing(r.op)) draw(r);
        reset_modifiers();
    }

    // The matrix, the save stack and the clip layers are not modifiers and outlast the drawing
    // record.
    void reset_modifiers() {
        points_.clear();
        expected_points_ = 0;
        gradient_.reset();
        stroke_.reset();
        font_.reset();
        image_source_.reset();
    }

    // Takes its string even when there are no dashes, to keep later strings in step. Dashes are
    // separated by blanks alone; a comma ends the list.
    void stroke_style(const Record& r) {
        PendingStroke style{static_cast<int>(r.a[0]), static_cast<int>(r.a[1]), r.a[2], r.a[3], {}};
        std::string_view text = next_string();
        while (true) {
            while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
            if (text.empty()) break;
            auto number = leading_number(text);
            if (!number) break;
            style.dashes.push_back(*number);
        }
        stroke_ = std::move(style);
    }

    // Drops the clips made since the matching save: saved with one layer open and now at three, it
    // closes two. A restore without a save does nothing.
    void restore() {
        if (saves_.empty()) return;
        // Copied, not bound by reference, because pop_back destroys the entry.
        const auto [matrix, layers] = saves_.back();
        saves_.pop_back();
        while (open_layers_ > layers) close_layer();
        transform_ = matrix;
    }

    void close_layer() {
        painter_.restore();
        --open_layers_;
    }

    void draw(const Record& r) {
        // Strings are taken once, whatever the number of repetitions.
        std::string_view text;
        // Must agree with shape and geometry_of about which operations read text. Clip kinds 0, 1
        // and 2 are plain boxes, rounded boxes and ellipses and own no string; other kinds do.
        if (r.op == text_op || r.op == fill_polygon || r.op == stroke_polygon || r.op == fill_path ||
            r.op == stroke_path ||
            (r.op == clip_op && static_cast<int>(r.a[5]) != 0 && static_cast<int>(r.a[5]) != 1 &&
             static_cast<int>(r.a[5]) != 2))
            text = next_string();
        // Pending points do not repeat a clip: clips intersect, so several copies would leave just
        // their common area.
        if (r.op == clip_op) return clip(r, text);
        if (points_.empty()) return draw_once(r, text, transform_);
        // The offset sits inside the current matrix, so a point at 5,0 under a scale of 2 moves
        // the shape by 10.
        for (const QPointF& point : points_)
            draw_once(r, text, QTransform::fromTranslate(point.x(), point.y()) * transform_);
    }

    // Outlines for clips, where the fifth argument is the corner radius for kind 1 and the fill
    // rule for kind 3. Drawn paths carry their fill rule one argument later, see geometry_of.
    QPainterPath shape(const Record& r, std::string_view text, int kind) const {
        QPainterPath path;
        const QRectF box(r.a[0], r.a[1], r.a[2], r.a[3]);
        switch (kind) {
            case 0: path.addRect(box); break;
            case 1: path.addRoundedRect(box, r.a[4], r.a[4]); break;
            case 2: path.addEllipse(box); break;
            case 3: return path_of(text, static_cast<int>(r.a[4]) == 1);
            default: return polygon_path(text);
        }
        return path;
    }

    // The painter state is saved first because that is how close_layer later removes the clip. The
    // matrix has to be set before the clip path, which Qt reads in the coordinates current at that
    // moment.
    void clip(const Record& r, std::string_view text) {
        const QPainterPath geometry = shape(r, text, static_cast<int>(r.a[5]));
        painter_.save();
        ++open_layers_;
        painter_.setTransform(transform_);
        painter_.setClipPath(geometry, Qt::IntersectClip);
    }

    QPainterPath geometry_of(const Record& r, std::string_view text) const {
        QPainterPath path;
        const QRectF box(r.a[0], r.a[1], r.a[2], r.a[3]);
        switch (r.op) {
            case fill_rect:
            case stroke_rect: path.addRect(box); break;
            case fill_rounded:
            case stroke_rounded: path.addRoundedRect(box, r.a[4], r.a[4]); break;
            case fill_ellipse:
            case stroke_ellipse: path.addEllipse(box); break;
            case stroke_arc:
                // Angles run clockwise on screen; Qt's run counter-clockwise.
                path.arcMoveTo(box, -r.a[4]);
                // Start 0 and sweep 90 become 0 and -90, which runs from the right edge down to
                // the bottom.
                path.arcTo(box, -r.a[4], -r.a[5]);
                break;
            case stroke_line:
                path.moveTo(r.a[0], r.a[1]);
                path.lineTo(r.a[2], r.a[3]);
                break;
            case fill_polygon:
            case stroke_polygon: return polygon_path(text);
            case fill_path:
            case stroke_path: return path_of(text, static_cast<int>(r.a[5]) == 1);
            default: break;
        }
        return path;
    }

    // Falls back to the plain colour with fewer than two stops. Fractions are resolved against the
    // bounds: with x 10 and width 200, a fraction of 0.5 lands at 110.
    QBrush brush_for(const QRectF& bounds, const QColor& color) const {
        if (!gradient_ || gradient_->stops.size() < 2) return QBrush(color);
        const auto& g = gradient_->geometry;
        QGradientStops stops;
        for (const Stop& stop : gradient_->stops) stops.append({std::clamp(stop.offset, 0.0, 1.0), stop.color});
        const QPointF first(bounds.x() + g[0] * bounds.width(), bounds.y() + g[1] * bounds.height());
        if (!gradient_->radial) {
            QLinearGradient linear(first,
                                   QPointF(bounds.x() + g[2] * bounds.width(), bounds.y() + g[3] * bounds.height()));
            linear.setStops(stops);
            return QBrush(linear);
        }
        const double rx = g[2] * bounds.width();
        const double ry = g[2] * bounds.height();
        // A unit circle at the origin is stretched by the brush matrix and then moved to the
        // centre, which gives an ellipse when the bounds are not square.
        QRadialGradient radial(QPointF(0, 0), 1);
        radial.setStops(stops);
        QBrush brush(radial);
        // The tiny minimum keeps the matrix invertible when the shape has no width or height, or
        // the radius is 0.
        brush.setTransform(QTransform::fromScale(std::max(rx, 1e-9), std::max(ry, 1e-9)) *
                           QTransform::fromTranslate(first.x(), first.y()));
        return brush;
    }

    // Needs a width above 0, which draw_once checks, because dashes are divided by it. Without a
    // stroke style, arcs and lines get round caps and other outlines flat ones.
    QPen pen_for(const Record& r, const QBrush& brush) const {
        const double width = r.a[6];
        QPen pen(brush, width);
        if (stroke_) {
            static constexpr Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
            static constexpr Qt::PenJoinStyle joins[] = {Qt::MiterJoin, Qt::RoundJoin, Qt::BevelJoin};
            pen.setCapStyle(stroke_->cap >= 0 && stroke_->cap <= 2 ? caps[stroke_->cap] : Qt::FlatCap);
            pen.setJoinStyle(stroke_->join >= 0 && stroke_->join <= 2 ? joins[stroke_->join] : Qt::MiterJoin);
            pen.setMiterLimit(stroke_->miter);
            if (!stroke_->dashes.empty()) {
                // Qt measures dashes in line widths too.
                QList<qreal> pattern;
                for (double dash : stroke_->dashes) pattern.append(dash / width);
                // Qt expects dash and gap in pairs, so an odd list is doubled: a b c becomes a b c
                // a b c.
                if (pattern.size() % 2 != 0) pattern.append(pattern);
                pen.setDashPattern(pattern);
                pen.setDashOffset(stroke_->dash_offset / width);
            }
            return pen;
        }
        const bool rounded = r.op == stroke_arc || r.op == stroke_line;
        pen.setCapStyle(rounded ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        return pen;
    }

    void draw_once(const Record& r, std::string_view text, const QTransform& matrix) {
        painter_.setTransform(matrix);
        const QColor color = color_arg(r.raw[7]);
        // Text and images leave before any path or brush is made, so a pending gradient does not
        // colour text.
        if (r.op == text_op) return draw_text(r, text, color);
        if (r.op == image_op) return draw_image(r);
        const QPainterPath path = geometry_of(r, text);
        const QBrush brush = brush_for(path.boundingRect(), color);
        if (!is_stroke(r.op)) {
            painter_.fillPath(path, brush);
            return;
        }
        // Written to reject NaN as well. Width 0 must not get through, since Qt draws such a pen
        // as a one-pixel line.
        if (!(r.a[6] > 0)) return;
        if (const auto snapped = on_whole_pixels(r)) {
            QPen pen = pen_for(r, brush);
            // The pen is built from the script's width and then takes the width that belongs to
            // the snapped path.
            pen.setWidthF(snapped->width);
            painter_.strokePath(snapped->path, pen);
            return;
        }
        painter_.strokePath(path, pen_for(r, brush));
    }

    // Borders and separators on whole pixels of the screen; curves, slanted
    // lines and dashes, measured in the line's width, are left as they are.
    std::optional<PixelStroke> on_whole_pixels(const Record& r) const {
        // A stroke style without dashes, one that just sets caps or joins, still allows snapping.
        if (stroke_ && !stroke_->dashes.empty()) return std::nullopt;
        if (r.op == stroke_line)
            return line_on_device_pixels(painter_, QPointF(r.a[0], r.a[1]), QPointF(r.a[2], r.a[3]), r.a[6]);
        if (r.op != stroke_rect && r.op != stroke_rounded) return std::nullopt;
        return outline_on_device_pixels(painter_, QRectF(r.a[0], r.a[1], r.a[2], r.a[3]),
                                        r.op == stroke_rounded ? r.a[4] : 0, r.a[6]);
    }

    void draw_text(const Record& r, std::string_view text, const QColor& color) {
        const float size = r.a[4];
        if (!(size > 0) || !std::isfinite(size)) return;
        const PendingFont font = font_.value_or(PendingFont{});
        const TextLayout layout = layout_text(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                              layout_font(font.family, size, font.weight, font.italic));
        const int k = static_cast<int>(r.a[5]);
        // The anchor code holds the column in k / 4 (left, centre, right) and the row in k % 4
        // (top, middle, baseline, bottom). Code 5 centres both ways: a text 40 wide anchored at x
        // = 100 starts at 80.
        const double dx = k >= 4 && k <= 7 ? layout.width / 2 : k >= 8 && k <= 11 ? layout.width : 0;
        const int vertical = k % 4;
        const double dy = vertical == 1   ? layout.height / 2
                          : vertical == 2 ? layout.baseline
                          : vertical == 3 ? layout.height
                                          : 0;
        painter_.setFont(layout.font);
        painter_.setPen(color);
        // drawText expects the baseline, so the layout's baseline is added to the top edge. For
        // the baseline row the two cancel and the text sits exactly on the given y.
        painter_.drawText(QPointF(r.a[0] - dx, r.a[1] - dy + layout.baseline),
                          QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }

    void draw_image(const Record& r) {
        if (!(r.a[2] > 0) || !(r.a[3] > 0) || bitmaps_ == nullptr) return;
        const double raw_id = r.raw[4];
        // The bound is 2 to the 64th, the first value an unsigned 64-bit id cannot hold; the first
        // test also catches NaN.
        if (!(raw_id >= 0) || raw_id >= 18446744073709551616.0) return;
        const QImage bitmap = bitmaps_(static_cast<std::uint64_t>(raw_id));
        if (bitmap.isNull()) return;
        QRectF target(r.a[0], r.a[1], r.a[2], r.a[3]);
        QRectF source(0, 0, bitmap.width(), bitmap.height());
        if (image_source_) {
            const QRectF wanted = *image_source_;
            if (!(wanted.width() > 0) || !(wanted.height() > 0)) return;
            // Where the wanted part reaches past the bitmap, the target shrinks in proportion
            // instead of stretching the rest. Wanting x -10 to 10 across a target 40 wide leaves
            // source 0 to 10, drawn from 20 to 40.
            const QRectF clipped = wanted.intersected(source);
            if (clipped.isEmpty()) return;
            const double sx = target.width() / wanted.width();
            const double sy = target.height() / wanted.height();
            target =
                QRectF(target.x() + (clipped.left() - wanted.left()) * sx,
                       target.y() + (clipped.top() - wanted.top()) * sy, clipped.width() * sx, clipped.height() * sy);
            source = clipped;
        }
        // Keeps the opacity from carrying over to later records.
        painter_.save();
        painter_.setOpacity(std::clamp(static_cast<double>(r.a[5]), 0.0, 1.0));
        painter_.drawImage(target, bitmap, source);
        painter_.restore();
    }

    QPainter& painter_;
    const DrawingScript& script_;
    BitmapSource bitmaps_;
    QTransform transform_;
    std::vector<std::pair<QTransform, int>> saves_;
    // Counts the painter saves made by clip and not yet undone by close_layer; script saves are
    // not counted.
    int open_layers_ = 0;
    std::size_t next_string_ = 0;
    std::vector<QPointF> points_;
    std::size_t expected_points_ = 0;
    // An empty optional means the defaults apply, which differs from a style record holding zeros:
    // that one gives lines flat caps.
    std::optional<PendingGradient> gradient_;
    std::optional<PendingStroke> stroke_;
    std::optional<PendingFont> font_;
    std::optional<QRectF> image_source_;
};

}  // namespace

// `count` is the number of doubles, not of records. Strings are split at the 0x1F character and
// empty pieces are kept, so positions hold: a, two separators, b gives three strings, the middle
// one empty. Null strings give one empty string.
DrawingScript parse_script(const double* values, std::int32_t count, const char* strings) {
    DrawingScript script;
    if (values != nullptr && count > 0) script.values.assign(values, values + count);
    const std::string_view all = strings == nullptr ? std::string_view() : std::string_view(strings);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = all.find('\x1f', start);
        if (end == std::string_view::npos) {
            script.strings.emplace_back(all.substr(start));
            break;
        }
        script.strings.emplace_back(all.substr(start, end - start));
        start = end + 1;
    }
    return script;
}

// The script is read and not changed, so it can be run again for the next paint. The painter's own
// matrix is replaced, not combined with the scale.
void run_script(QPainter& painter, const DrawingScript& script, double scale, BitmapSource bitmaps) {
    Interpreter(painter, script, scale, bitmaps).run();
}

}  // namespace vuro::xaml::qt
