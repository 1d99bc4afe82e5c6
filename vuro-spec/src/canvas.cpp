/*
 * Flattens drawing commands into two ordered streams: numeric records of one op code plus eight
 * slots, and texts for what does not fit into numbers. spec_canvas_encode feeds the commands in
 * order to one Encoder, whose methods append to the shared out_. Gradient, stroke style, font,
 * repeat and image source records precede the drawing they apply to, and texts follow the order of
 * the records they belong to, so the order of emission is part of the format. The free functions
 * at the end pack colours, write geometry as text, derive geometry keys and measure bounds.
 */
#include "vuro/spec/canvas.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "vuro/base/format.hpp"
#include "vuro/base/hash.hpp"
#include "vuro/base/overloaded.hpp"

namespace vuro {
namespace {

using Slots = std::array<double, 8>;

// Fills the colour slot when a gradient paints the shape. Opaque white packs to the same number,
// so the colour slot alone does not tell the two apart; the kGradient record before the drawing
// does.
constexpr double kGradientColor = 4294967295.0;  // 0xFFFFFFFF

// These values are written into the records as they stand, so renumbering one changes the encoded
// form. Arc and line have a single op for fill and stroke, while the other shapes have one for
// each.
enum Op : int {
    kFillRect = 0,
    kStrokeRect = 1,
    kFillRoundedRect = 2,
    kFillEllipse = 3,
    kStrokeEllipse = 4,
    kArc = 5,
    kLine = 6,
    kText = 7,
    kSave = 8,
    kRestore = 9,
    kTransform = 10,
    kFillPolygon = 11,
    kStrokePolygon = 12,
    kStrokeRoundedRect = 13,
    kGradient = 14,
    kFillPath = 15,
    kStrokePath = 16,
    kClip = 17,
    kStrokeStyle = 18,
    kFont = 19,
    kRepeatCount = 20,
    kRepeatPoints = 21,
    kImage = 22,
    kImageSource = 23,
};

// Maps 0..1 to 0..255 by truncation, so 0.5 gives 127.5 and then 127. NaN and out-of-range values
// are settled before the cast, because converting them to an unsigned integer would be undefined.
std::uint32_t channel_byte(double value) {
    if (std::isnan(value) || value < 0) return 0;
    if (value > 1) return 255;
    return static_cast<std::uint32_t>(value * 255.0);
}

// Width is left out of the test because it travels in the drawing record itself. The dash offset
// is left out too, so an offset without dashes still counts as default.
bool is_default_style(const StrokeStyle& style) {
    return style.dashes.empty() && style.cap == LineCap::Butt && style.join == LineJoin::Miter &&
           style.miter_limit == 10.0;
}

// Texts cross to the native canvas joined with U+001F; both separators
// become spaces.
std::string table_text(std::string_view text) {
    // Replacing single bytes keeps UTF-8 intact, since bytes below 0x80 do not occur inside a
    // multi-byte sequence.
    std::string out(text);
    for (char& c : out)
        if (c == '\x1e' || c == '\x1f') c = ' ';
    return out;
}

// An empty list gives an empty string, which stroke_style still pushes so that its record has a
// text.
std::string joined_decimals(const std::vector<double>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(' ');
        out += format_f64(values[i]);
    }
    return out;
}

// Collects the output of one encoding run. The order of calls to command() is the drawing order,
// and finish() ends the run.
class Encoder {
public:
    // Nine entries per command is the size of one record. It is an estimate: a gradient or a
    // repeat adds records, and a repeat without points adds none.
    explicit Encoder(std::size_t commands) { out_.ops.reserve(commands * 9); }

    // Moves the result out, so the encoder is spent afterwards and must not be asked again.
    EncodedCanvas finish() { return std::move(out_); }

    void command(const CanvasCommand& command) {
        using C = CanvasCommand;
        // The visitor names each alternative without a catch-all, so a new command kind stops the
        // build here until it is handled.
        std::visit(Overloaded{
                       [&](const C::FillShape& c) { draw_shape(c.shape, paint(c.paint), nullptr); },
                       [&](const C::StrokeShape& c) {
                           // The style record goes out before paint() can add a gradient, and both
                           // precede the shape. Changing this order would also change the order of
                           // the texts.
                           stroke_style(c.style);
                           // paint() runs while the arguments are evaluated, so a gradient record
                           // is already in the stream when draw_shape starts.
                           draw_shape(c.shape, paint(c.paint), &c.style);
                       },
                       [&](const C::DrawText& c) { text(c); },
                       [&](const C::RepeatShape& c) { repeat(c); },
                       [&](const C::DrawImage& c) { image(c); },
                       [&](const C::ClipShape& c) { clip(c.shape); },
                       [&](const C::Save&) { emit(kSave, {}); },
                       [&](const C::Restore&) { emit(kRestore, {}); },
                       [&](const C::Transform& c) {
                           emit(kTransform, {c.a, c.b, c.c, c.d, c.e, c.f, 0, 0});
                       },
                   },
                   command.value);
    }

private:
    // Appends exactly nine entries, so record i starts at index 9 * i and can be found without
    // knowing the ops before it. Unused slots must be passed as zero to keep that stride.
    void emit(int op, const Slots& slots) {
        out_.ops.push_back(op);
        out_.ops.insert(out_.ops.end(), slots.begin(), slots.end());
    }

    // Emits a gradient when the paint is one; answers the drawing's colour.
    double paint(const CanvasPaint& paint) {
        using P = CanvasPaint;
        // Has a side effect for gradients, so it must run once per drawing and before the
        // drawing's own record. A second call would add a second gradient record and text.
        return std::visit(Overloaded{
                              [&](const P::Solid& p) { return static_cast<double>(spec_canvas_pack_color(p.color)); },
                              [&](const P::LinearGradient& p) {
                                  gradient(p.stops, {p.start_x, p.start_y, p.end_x, p.end_y}, 0);
                                  return kGradientColor;
                              },
                              [&](const P::RadialGradient& p) {
                                  // A radial gradient needs three numbers, so the fourth geometry
                                  // slot is zero; the last argument, 1 here and 0 for linear,
                                  // tells the reader how to take them.
                                  gradient(p.stops, {p.center_x, p.center_y, p.radius, 0}, 1);
                                  return kGradientColor;
                              },
                          },
                          paint.value);
    }

    void gradient(const std::vector<GradientStop>& stops, std::array<double, 4> geometry, int kind) {
        // The stop count goes into the record and the stops into one text, as "offset,aarrggbb"
        // pairs parted by spaces. A stop in opaque red ends in ",ffff0000".
        emit(kGradient, {geometry[0], geometry[1], geometry[2], geometry[3], static_cast<double>(stops.size()),
                         static_cast<double>(kind), 0, 0});
        std::string text;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            if (i) text.push_back(' ');
            text += format_f64(stops[i].offset);
            // Eight digits with leading zeros keep the alpha byte in place even when it is zero:
            // transparent blue becomes 000000ff.
            text += fmt::format(",{:08x}", spec_canvas_pack_color(stops[i].color));
        }
        out_.texts.push_back(std::move(text));
    }

    void stroke_style(const StrokeStyle& style) {
        // A default style writes neither record nor text, so a reader has to assume butt caps,
        // miter joins, limit 10 and no dashes when no style record comes before a stroke.
        if (is_default_style(style)) return;
        emit(kStrokeStyle, {static_cast<double>(style.cap), static_cast<double>(style.join), style.miter_limit,
                            style.dash_offset, static_cast<double>(style.dashes.size()), 0, 0, 0});
        // Pushed even when there are no dashes. Skipping it would make the reader take the next
        // record's text as the dash list.
        out_.texts.push_back(joined_decimals(style.dashes));
    }

    // A fill when `stroke` is null; otherwise a stroke of the style's width.
    void draw_shape(const CanvasShape& shape, double colour, const StrokeStyle* stroke) {
        // The null pointer is the only sign of a fill. A stroke of width 0 still picks the stroke
        // op, where the shape has one.
        const bool fill = stroke == nullptr;
        const double lw = fill ? 0.0 : stroke->width;
        using S = CanvasShape;
        // In all these records slot 6 holds the line width and slot 7 the colour, whatever the
        // shape puts into the slots before them.
        std::visit(Overloaded{
                       [&](const S::Rect& s) {
                           emit(fill ? kFillRect : kStrokeRect, {s.x, s.y, s.width, s.height, 0, 0, lw, colour});
                       },
                       [&](const S::RoundedRect& s) {
                           emit(fill ? kFillRoundedRect : kStrokeRoundedRect,
                                {s.x, s.y, s.width, s.height, s.radius, 0, lw, colour});
                       },
                       [&](const S::Ellipse& s) {
                           emit(fill ? kFillEllipse : kStrokeEllipse, {s.x, s.y, s.width, s.height, 0, 0, lw, colour});
                       },
                       [&](const S::Arc& s) {
                           // There is no separate fill op here, so a filled arc arrives as kArc
                           // with width 0. The same holds for kLine below.
                           emit(kArc, {s.x, s.y, s.width, s.height, s.start_angle, s.sweep_angle, lw, colour});
                       },
                       [&](const S::Line& s) {
                           emit(kLine, {s.x1, s.y1, s.x2, s.y2, 0, 0, lw, colour});
                       },
                       [&](const S::Polygon& s) {
                           // Points vary in number and cannot fit eight slots, so they go to the
                           // texts, while the record carries a key by which equal geometry can be
                           // recognised.
                           out_.texts.push_back(spec_canvas_points_text(s.points));
                           emit(fill ? kFillPolygon : kStrokePolygon, {key_of(shape), 0, 0, 0, 0, 0, lw, colour});
                       },
                       [&](const S::Path& s) {
                           out_.texts.push_back(spec_canvas_path_text(s.segments));
                           // The fill rule sits in slot 5 here, but in slot 4 of a path clip,
                           // where slot 5 holds the clip kind.
                           emit(fill ? kFillPath : kStrokePath,
                                {key_of(shape), 0, 0, 0, 0, s.even_odd ? 1.0 : 0.0, lw, colour});
                       },
                   },
                   shape.value);
    }

    void text(const CanvasCommand::DrawText& c) {
        // The font record is written when at least one of the three differs from plain. Its text
        // comes before the drawn text, so the reader meets the family first.
        if (c.italic || c.font_family || c.weight) {
            // An absent weight is sent as 0, which no real weight yields, since those start at
            // 100.
            emit(kFont,
                 {static_cast<double>(spec_font_weight_number(c.weight)), c.italic ? 1.0 : 0.0, 0, 0, 0, 0, 0, 0});
            // An absent family still pushes an empty text, to keep the texts in step with the
            // records.
            out_.texts.push_back(table_text(c.font_family.value_or(std::string())));
        }
        // Packs both alignments into one slot: horizontal 1 and vertical 2 give (1 << 2) | 2 = 6.
        // The vertical value must stay below 4 or it would spill into the horizontal bits.
        const double align = static_cast<double>((static_cast<unsigned>(c.horizontal_align) << 2) | c.vertical_align);
        emit(kText, {c.x, c.y, 0, 0, c.size, align, 0, static_cast<double>(spec_canvas_pack_color(c.color))});
        out_.texts.push_back(table_text(c.text));
    }

    void repeat(const CanvasCommand::RepeatShape& c) {
        // Leaves before paint() runs, since a gradient emitted here would have no drawing to
        // follow it.
        if (c.points.empty()) return;
        const double colour = paint(c.paint);
        // The exact count is needed because the point records are padded with zeros. Without it,
        // padding would look like points at the origin.
        emit(kRepeatCount, {static_cast<double>(c.points.size()), 0, 0, 0, 0, 0, 0, 0});
        // Four x,y pairs fill the eight slots. Six points make two records, the second with two
        // points and four zero slots.
        for (std::size_t i = 0; i < c.points.size(); i += 4) {
            Slots slots{};
            for (std::size_t j = 0; j < 4 && i + j < c.points.size(); ++j) {
                slots[2 * j] = c.points[i + j].x;
                slots[2 * j + 1] = c.points[i + j].y;
            }
            emit(kRepeatPoints, slots);
        }
        // The style and the shape come after the points, so the shape's record closes the group.
        // The shape is encoded once, however many points there are.
        if (c.stroke) stroke_style(*c.stroke);
        draw_shape(c.shape, colour, c.stroke ? &*c.stroke : nullptr);
    }

    void image(const CanvasCommand::DrawImage& c) {
        // The source area needs four slots of its own and precedes the image. When it is absent,
        // no record is written for it.
        if (c.source) emit(kImageSource, {c.source->x, c.source->y, c.source->width, c.source->height, 0, 0, 0, 0});
        emit(kImage, {c.x, c.y, c.width, c.height, static_cast<double>(c.image_id), c.opacity, 0, 0});
    }

    // All clips share one op, and slot 5 tells the kinds apart: 0 rectangle, 1 rounded rectangle,
    // 2 ellipse, 3 path, 4 polygon. Kinds 3 and 4 carry a key in slot 0 and push a text.
    void clip(const CanvasShape& shape) {
        using S = CanvasShape;
        // Arcs and lines have no clip kind and fall back to their bounding area as kind 0. A
        // horizontal line thus clips to an area of height 0.
        const auto bounds = [&](const CanvasArea& a) { emit(kClip, {a.x, a.y, a.width, a.height, 0, 0, 0, 0}); };
        std::visit(Overloaded{
                       [&](const S::Rect& s) {
                           emit(kClip, {s.x, s.y, s.width, s.height, 0, 0, 0, 0});
                       },
                       [&](const S::RoundedRect& s) {
                           emit(kClip, {s.x, s.y, s.width, s.height, s.radius, 1, 0, 0});
                       },
                       [&](const S::Ellipse& s) {
                           emit(kClip, {s.x, s.y, s.width, s.height, 0, 2, 0, 0});
                       },
                       [&](const S::Arc&) { bounds(spec_canvas_shape_bounds(shape)); },
                       [&](const S::Line&) { bounds(spec_canvas_shape_bounds(shape)); },
                       [&](const S::Path& s) {
                           out_.texts.push_back(spec_canvas_path_text(s.segments));
                           emit(kClip, {key_of(shape), 0, 0, 0, s.even_odd ? 1.0 : 0.0, 3, 0, 0});
                       },
                       [&](const S::Polygon& s) {
                           out_.texts.push_back(spec_canvas_points_text(s.points));
                           emit(kClip, {key_of(shape), 0, 0, 0, 0, 4, 0, 0});
                       },
                   },
                   shape.value);
    }

    // The conversion is exact because spec_canvas_geometry_key keeps its result within 53 bits,
    // the precision of a double.
    static double key_of(const CanvasShape& shape) { return static_cast<double>(spec_canvas_geometry_key(shape)); }

    EncodedCanvas out_;
};

// Writes the bit pattern with the low byte first on any host, so keys do not depend on byte order:
// 1.0 gives six zero bytes, then F0 and 3F. Since bits are compared rather than values, 0.0 and
// -0.0 differ.
void append_bits(std::vector<std::uint8_t>& bytes, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void append_segment(std::vector<std::uint8_t>& bytes, const PathSegment& segment) {
    // The leading index keeps a move and a line to the same point apart and fixes how many numbers
    // follow. Reordering the alternatives of PathSegment changes the keys of paths.
    bytes.push_back(static_cast<std::uint8_t>(segment.value.index()));
    using P = PathSegment;
    std::visit(Overloaded{
                   [&](const P::MoveTo& s) {
                       for (double v : {s.x, s.y}) append_bits(bytes, v);
                   },
                   [&](const P::LineTo& s) {
                       for (double v : {s.x, s.y}) append_bits(bytes, v);
                   },
                   [&](const P::QuadTo& s) {
                       for (double v : {s.cx, s.cy, s.x, s.y}) append_bits(bytes, v);
                   },
                   [&](const P::CubicTo& s) {
                       for (double v : {s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y}) append_bits(bytes, v);
                   },
                   [&](const P::Close&) {},
               },
               segment.value);
}

// Keeps coordinates in path and point texts in the same number form.
void append_number(std::string& out, double value) { out += spec_canvas_number(value); }

}  // namespace

EncodedCanvas spec_canvas_encode(const std::vector<CanvasCommand>& commands) {
    Encoder encoder(commands.size());
    for (const CanvasCommand& command : commands) encoder.command(command);
    return encoder.finish();
}

// Rounds up so that a partly covered pixel is kept: 10.1 at scale 2 gives 20.2 and then 21.
// Negative, zero and NaN products give 0, and products too large for 32 bits, infinity included,
// give the maximum.
PixelSize spec_canvas_pixel_size(double width, double height, double scale) {
    const auto side = [](double product) -> std::uint32_t {
        const double up = std::ceil(product);
        if (std::isnan(up) || up <= 0) return 0;
        // Must precede the cast, which is undefined for values outside the 32-bit range.
        if (up >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
        return static_cast<std::uint32_t>(up);
    };
    return {side(width * scale), side(height * scale)};
}

// Alpha takes the top byte, then red, green and blue. Red at alpha 0.5 packs to 0x7fff0000.
std::uint32_t spec_canvas_pack_color(const Color& color) {
    return (channel_byte(color.alpha) << 24) | (channel_byte(color.red) << 16) | (channel_byte(color.green) << 8) |
           channel_byte(color.blue);
}

// Works in whole millionths to give at most six decimals without trailing zeros: 0.1234567 becomes
// 123457 millionths and "0.123457".
std::string spec_canvas_number(double value) {
    const double rounded = std::round(value * 1000000.0);  // half away from zero
    // Below 9e15 the rounded value is a whole number that both a double and int64 hold exactly.
    // Larger values, infinities and NaN go to format_f64, which means numbers from about nine
    // billion up.
    if (std::isnan(rounded) || std::fabs(rounded) >= 9e15) return format_f64(value);
    const auto n = static_cast<std::int64_t>(rounded);
    const std::uint64_t magnitude = n < 0 ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
    // The sign is taken after rounding, so a tiny negative such as -0.0000001 becomes "0" and not
    // "-0".
    std::string out = n < 0 ? "-" : "";
    out += fmt::format("{}", magnitude / 1000000);
    const std::uint64_t fraction = magnitude % 1000000;
    if (fraction == 0) return out;
    // Padding to six digits keeps the zeros after the point: 0.05 has the fraction 50000, padded
    // to "050000" and trimmed to "05". The fraction is not zero here, so the search finds a digit.
    std::string digits = fmt::format("{:06}", fraction);
    digits.erase(digits.find_last_not_of('0') + 1);
    out.push_back('.');
    out += digits;
    return out;
}

// Gives "x,y" pairs parted by spaces, such as "0,0 10,5.5". An empty list gives an empty text.
std::string spec_canvas_points_text(const std::vector<CanvasPoint>& points) {
    std::string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i) out.push_back(' ');
        append_number(out, points[i].x);
        out.push_back(',');
        append_number(out, points[i].y);
    }
    return out;
}

std::string spec_canvas_path_text(const std::vector<PathSegment>& segments) {
    std::string out;
    // The space is added before each segment except the first, so the text has none at either end.
    // A triangle's path reads like "M 0 0 L 10 0 L 5 8 Z".
    const auto numbers = [&](char letter, std::initializer_list<double> values) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(letter);
        for (double v : values) {
            out.push_back(' ');
            append_number(out, v);
        }
    };
    using P = PathSegment;
    for (const PathSegment& segment : segments) {
        std::visit(Overloaded{
                       [&](const P::MoveTo& s) {
                           numbers('M', {s.x, s.y});
                       },
                       [&](const P::LineTo& s) {
                           numbers('L', {s.x, s.y});
                       },
                       [&](const P::QuadTo& s) {
                           numbers('Q', {s.cx, s.cy, s.x, s.y});
                       },
                       [&](const P::CubicTo& s) {
                           numbers('C', {s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y});
                       },
                       [&](const P::Close&) { numbers('Z', {}); },
                   },
                   segment.value);
    }
    return out;
}

// Hashes the exact geometry of polygons and paths, leaving out paint and stroke, so one shape has
// the same key in each use. Differences too small for the six decimals of the text still change
// the key.
std::uint64_t spec_canvas_geometry_key(const CanvasShape& shape) {
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(shape.value.index()));
    if (const auto* polygon = std::get_if<CanvasShape::Polygon>(&shape.value)) {
        // Takes the place of the fill rule flag that paths write, so both forms start with two
        // bytes before their coordinates.
        bytes.push_back(0);
        for (const CanvasPoint& p : polygon->points) {
            append_bits(bytes, p.x);
            append_bits(bytes, p.y);
        }
    } else if (const auto* path = std::get_if<CanvasShape::Path>(&shape.value)) {
        bytes.push_back(path->even_odd ? 1 : 0);
        for (const PathSegment& segment : path->segments) append_segment(bytes, segment);
    } else {
        // Zero means that the shape has no key, as its numbers fit into the record.
        return 0;
    }
    // Masked to 53 bits so that it survives the trip through a double slot. A hash that comes out
    // as 0 is moved to 1, because 0 is taken.
    const std::uint64_t key = fnv1a64(bytes) & ((std::uint64_t{1} << 53) - 1);
    return key == 0 ? 1 : key;
}

CanvasArea spec_canvas_shape_bounds(const CanvasShape& shape) {
    using S = CanvasShape;
    // Of two coordinates the smaller and larger, a NaN giving way to the other.
    const auto span = [](double a, double b) {
        // If both are NaN, both stay NaN and so does the result.
        if (std::isnan(a)) a = b;
        if (std::isnan(b)) b = a;
        return std::pair{std::fmin(a, b), std::fmax(a, b)};
    };
    return std::visit(Overloaded{
                          [](const S::Rect& s) {
                              return CanvasArea{s.x, s.y, s.width, s.height};
                          },
                          [](const S::RoundedRect& s) {
                              return CanvasArea{s.x, s.y, s.width, s.height};
                          },
                          [](const S::Ellipse& s) {
                              return CanvasArea{s.x, s.y, s.width, s.height};
                          },
                          [](const S::Arc& s) {
                              // The whole box of the arc, not just the part that is swept.
                              return CanvasArea{s.x, s.y, s.width, s.height};
                          },
                          [&](const S::Line& s) {
                              // Ends may come in either order: a line from (10, 5) to (4, 5) gives
                              // x 4, y 5, width 6, height 0.
                              const auto [x0, x1] = span(s.x1, s.x2);
                              const auto [y0, y1] = span(s.y1, s.y2);
                              return CanvasArea{x0, y0, x1 - x0, y1 - y0};
                          },
                          [](const S::Polygon&) { return CanvasArea{}; },
                          [](const S::Path&) { return CanvasArea{}; },
                      },
                      shape.value);
}

}  // namespace vuro
