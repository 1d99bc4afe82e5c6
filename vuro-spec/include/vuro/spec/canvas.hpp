// Canvas drawings: the command model a canvas piece describes, and its
// encoding for the native canvas. The encoding is a flat list of numbers,
// nine per operation (opcode, then eight argument slots; unused slots are 0),
// plus a table of texts that operations marked "+ text" take in stream order.
// Opcodes: 0 fill rect, 1 stroke rect, 2 fill rounded rect, 3 fill ellipse,
// 4 stroke ellipse, 5 arc, 6 line, 7 text, 8 save, 9 restore, 10 transform,
// 11/12 fill/stroke polygon, 13 stroke rounded rect, 14 gradient, 15/16
// fill/stroke path, 17 clip, 18 stroke style, 19 font, 20 repeat count,
// 21 four repeat points, 22 image, 23 image source rectangle. Opcodes 14, 18,
// 19, 20/21 and 23 prepare the next drawing only. Encoding never fails; no
// text in the table contains U+001E or U+001F.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/spec/color.hpp"
#include "vuro/spec/font_weight.hpp"

namespace vuro {

struct CanvasPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

struct PathSegment {
    struct MoveTo {
        double x = 0, y = 0;
        friend bool operator==(const MoveTo&, const MoveTo&) = default;
    };
    struct LineTo {
        double x = 0, y = 0;
        friend bool operator==(const LineTo&, const LineTo&) = default;
    };
    struct QuadTo {
        double cx = 0, cy = 0, x = 0, y = 0;
        friend bool operator==(const QuadTo&, const QuadTo&) = default;
    };
    struct CubicTo {
        double c1x = 0, c1y = 0, c2x = 0, c2y = 0, x = 0, y = 0;
        friend bool operator==(const CubicTo&, const CubicTo&) = default;
    };
    struct Close {
        friend bool operator==(const Close&, const Close&) = default;
    };
    std::variant<MoveTo, LineTo, QuadTo, CubicTo, Close> value;
    friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

// The variant index is the shape's kind number.
struct CanvasShape {
    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    struct RoundedRect {
        double radius = 0, x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
    };
    struct Ellipse {
        double x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    struct Arc {
        double start_angle = 0, sweep_angle = 0, x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Arc&, const Arc&) = default;
    };
    struct Line {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Polygon {
        std::vector<CanvasPoint> points;
        friend bool operator==(const Polygon&, const Polygon&) = default;
    };
    struct Path {
        std::vector<PathSegment> segments;
        bool even_odd = false;  // fill rule: true even-odd, false non-zero
        friend bool operator==(const Path&, const Path&) = default;
    };
    std::variant<Rect, RoundedRect, Ellipse, Arc, Line, Polygon, Path> value;
    friend bool operator==(const CanvasShape&, const CanvasShape&) = default;
};

struct GradientStop {
    double offset = 0;
    Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct CanvasPaint {
    struct Solid {
        Color color;
        friend bool operator==(const Solid&, const Solid&) = default;
    };
    struct LinearGradient {
        std::vector<GradientStop> stops;
        double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
        friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
    };
    struct RadialGradient {
        std::vector<GradientStop> stops;
        double center_x = 0, center_y = 0, radius = 0;
        friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
    };
    std::variant<Solid, LinearGradient, RadialGradient> value;
    friend bool operator==(const CanvasPaint&, const CanvasPaint&) = default;
};

enum class LineCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };

// The default style (no dashes, butt caps, miter joins, miter limit 10) needs
// no operation of its own.
struct StrokeStyle {
    std::vector<double> dashes;
    double width = 1;
    double miter_limit = 10;
    double dash_offset = 0;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

struct CanvasArea {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CanvasArea&, const CanvasArea&) = default;
};

struct CanvasCommand {
    struct FillShape {
        CanvasShape shape;
        CanvasPaint paint;
        friend bool operator==(const FillShape&, const FillShape&) = default;
    };
    struct StrokeShape {
        CanvasShape shape;
        StrokeStyle style;
        CanvasPaint paint;
        friend bool operator==(const StrokeShape&, const StrokeShape&) = default;
    };
    struct DrawText {
        std::string text;
        std::optional<std::string> font_family;
        bool italic = false;
        std::optional<FontWeight> weight;
        double x = 0, y = 0, size = 0;
        Color color;
        std::uint8_t horizontal_align = 0;  // 0 left, 1 centre, 2 right
        std::uint8_t vertical_align = 0;    // 0 top, 1 middle, 2 first baseline, 3 bottom
        friend bool operator==(const DrawText&, const DrawText&) = default;
    };
    // One shape drawn once per point, translated by it; no stroke means fill.
    struct RepeatShape {
        CanvasShape shape;
        std::vector<CanvasPoint> points;
        std::optional<StrokeStyle> stroke;
        CanvasPaint paint;
        friend bool operator==(const RepeatShape&, const RepeatShape&) = default;
    };
    struct DrawImage {
        std::optional<CanvasArea> source;
        std::uint64_t image_id = 0;
        double x = 0, y = 0, width = 0, height = 0;
        double opacity = 1;
        friend bool operator==(const DrawImage&, const DrawImage&) = default;
    };
    struct ClipShape {
        CanvasShape shape;
        friend bool operator==(const ClipShape&, const ClipShape&) = default;
    };
    struct Save {
        friend bool operator==(const Save&, const Save&) = default;
    };
    struct Restore {
        friend bool operator==(const Restore&, const Restore&) = default;
    };
    // The affine matrix m11, m12, m21, m22, dx, dy.
    struct Transform {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
        friend bool operator==(const Transform&, const Transform&) = default;
    };

    std::variant<FillShape, StrokeShape, DrawText, RepeatShape, DrawImage, ClipShape, Save, Restore, Transform> value;
    friend bool operator==(const CanvasCommand&, const CanvasCommand&) = default;
};

struct EncodedCanvas {
    std::vector<double> ops;  // always a multiple of nine long
    std::vector<std::string> texts;
};

EncodedCanvas spec_canvas_encode(const std::vector<CanvasCommand>& commands);

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
// Ceiling of each side times the scale, clamped to u32; NaN gives 0.
PixelSize spec_canvas_pixel_size(double width, double height, double scale);

// A colour as 0xAARRGGBB, each channel clamped (NaN 0) and truncated.
std::uint32_t spec_canvas_pack_color(const Color& color);

// Decimal with at most six fraction digits ("1.5", "2", "12.345679", "0");
// NaN and magnitudes from 9e9 up fall back to the shortest decimal form.
std::string spec_canvas_number(double value);
// "x,y x,y ..." with numbers as above.
std::string spec_canvas_points_text(const std::vector<CanvasPoint>& points);
// "M 0 0 L 10 0 Z".
std::string spec_canvas_path_text(const std::vector<PathSegment>& segments);
// A 53-bit hash of a polygon's or path's geometry, never 0 (so it is an exact
// float); equal shapes give equal keys. Other shapes carry no key (0).
std::uint64_t spec_canvas_geometry_key(const CanvasShape& shape);
// The rectangle an arc or line is clipped to.
CanvasArea spec_canvas_shape_bounds(const CanvasShape& shape);

}  // namespace vuro
