/*
 * Checks how drawing commands become a flat run of numbers plus a list of strings. A command list
 * goes through spec_canvas_encode, and the tests compare the resulting ops, read in groups of
 * nine, and the texts that some of those groups rely on. A group starts with its opcode, and
 * drawing groups carry the line width in slot 7 and the packed colour in slot 8. Groups that set
 * something up, such as a gradient, a stroke style or a font, come before the drawing they affect,
 * so order is checked along with values. The helpers for colours, numbers, path text, geometry
 * keys and pixel sizes are also tested directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vuro/spec/canvas.hpp"

namespace vuro {
namespace canvas_test {
namespace {

using C = CanvasCommand;
using S = CanvasShape;
using Ops = std::vector<double>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wraps one colour as a paint. With solid({}) the default colour applies, which the tests below
// expect to pack as opaque black, 4278190080 or 0xFF000000.
CanvasPaint solid(Color c) { return {CanvasPaint::Solid{c}}; }

// The operation at `index`, nine numbers.
Ops op(const EncodedCanvas& e, std::size_t index) {
    // The index counts operations, not numbers, so index 1 covers ops[9] to ops[17]. It must be
    // below e.ops.size() / 9, or the range runs past the end.
    return Ops(e.ops.begin() + static_cast<long>(index * 9), e.ops.begin() + static_cast<long>(index * 9 + 9));
}
std::vector<int> opcodes(const EncodedCanvas& e) {
    std::vector<int> out;
    // Stepping by nine lands on slot 0 of each group, so a group of any other length would shift
    // all the opcodes after it.
    for (std::size_t i = 0; i < e.ops.size(); i += 9) out.push_back(static_cast<int>(e.ops[i]));
    return out;
}

TEST(Canvas, EmptyDrawing) {
    const EncodedCanvas e = spec_canvas_encode({});
    EXPECT_TRUE(e.ops.empty());
    EXPECT_TRUE(e.texts.empty());
}

TEST(Canvas, SolidRectangleIsOneOperation) {
    const EncodedCanvas e = spec_canvas_encode({{C::FillShape{{S::Rect{1, 2, 3, 4}}, solid({1, 0, 0, 1})}}});
    // Opcode 0, then x, y, width and height, with the unused slots kept at zero. Red packs to
    // 0xFFFF0000, alpha in the top byte, which is 4294901760 as a double.
    EXPECT_EQ(e.ops, (Ops{0, 1, 2, 3, 4, 0, 0, 0, 4294901760.0}));
    EXPECT_TRUE(e.texts.empty());
}

TEST(Canvas, ColourPacking) {
    // Channels are clamped to 0..1 and NaN becomes 0, then the scaled value is cut, not rounded:
    // alpha 0.5 * 255 = 127.5 gives 0x7F. The bytes run alpha, red, green, blue.
    EXPECT_EQ(spec_canvas_pack_color({1.5, -0.2, kNaN, 0.5}), 0x7FFF0000u);
    EXPECT_EQ(spec_canvas_pack_color({0.5, 1, 0, 1}), 0xFF7FFF00u);
}

// Arcs and lines use one opcode for both fill and stroke, so slot 7 is what separates them: 0 for
// a fill, the width for a stroke. A width of 3 alone must not add a style operation, since ops[0]
// is still the shape's own opcode.
TEST(Canvas, ShapeOpcodesForFillAndStroke) {
    StrokeStyle thick;
    thick.width = 3;
    struct Case {
        CanvasShape shape;
        int fill, stroke;
    };
    const Case cases[] = {
        {{S::Rect{}}, 0, 1}, {{S::RoundedRect{}}, 2, 13}, {{S::Ellipse{}}, 3, 4}, {{S::Arc{}}, 5, 5},
        {{S::Line{}}, 6, 6}, {{S::Polygon{}}, 11, 12},    {{S::Path{}}, 15, 16},
    };
    for (const Case& c : cases) {
        const auto fill = spec_canvas_encode({{C::FillShape{c.shape, solid({})}}});
        const auto stroke = spec_canvas_encode({{C::StrokeShape{c.shape, thick, solid({})}}});
        EXPECT_EQ(fill.ops[0], c.fill);
        EXPECT_EQ(fill.ops[7], 0) << "fills have no line width";
        EXPECT_EQ(stroke.ops[0], c.stroke);
        EXPECT_EQ(stroke.ops[7], 3);
    }
    const auto arc = spec_canvas_encode({{C::FillShape{{S::Arc{30, 90, 1, 2, 3, 4}}, solid({})}}});
    // The angles come first in S::Arc but last in the operation: the box fills slots 1 to 4, then
    // 30 and 90 go to slots 5 and 6. The corner radius of a rounded rectangle moves to slot 5 in
    // the same way.
    EXPECT_EQ(op(arc, 0), (Ops{5, 1, 2, 3, 4, 30, 90, 0, 4278190080.0}));
    const auto rounded = spec_canvas_encode({{C::StrokeShape{{S::RoundedRect{5, 1, 2, 3, 4}}, thick, solid({})}}});
    EXPECT_EQ(op(rounded, 0), (Ops{13, 1, 2, 3, 4, 5, 0, 3, 4278190080.0}));
}

TEST(Canvas, StrokeStyleOnlyWhenNotDefault) {
    StrokeStyle style;
    EXPECT_EQ(opcodes(spec_canvas_encode({{C::StrokeShape{{S::Rect{}}, style, solid({})}}})), (std::vector<int>{1}));
    // The default limit is 10, so even a difference of one millionth has to produce the style
    // operation.
    style.miter_limit = 10.000001;
    auto e = spec_canvas_encode({{C::StrokeShape{{S::Rect{}}, style, solid({})}}});
    ASSERT_EQ(opcodes(e), (std::vector<int>{18, 1}));
    // The style operation adds its dash text even when there are no dashes, so an empty string is
    // expected here.
    EXPECT_EQ(e.texts, (std::vector<std::string>{""}));
    style = StrokeStyle{};
    style.dashes = {4, 2.5};
    style.cap = LineCap::Round;
    style.join = LineJoin::Bevel;
    style.dash_offset = 1;
    e = spec_canvas_encode({{C::StrokeShape{{S::Rect{}}, style, solid({})}}});
    // After opcode 18 come cap 1, join 2, the untouched miter limit 10, dash offset 1 and the dash
    // count 2. The dash lengths themselves travel in the text.
    EXPECT_EQ(op(e, 0), (Ops{18, 1, 2, 10, 1, 2, 0, 0, 0}));
    EXPECT_EQ(e.texts, (std::vector<std::string>{"4 2.5"}));
}

TEST(Canvas, GradientPrecedesTheDrawingWhichTakesWhite) {
    CanvasPaint linear{
        CanvasPaint::LinearGradient{{{0, {1, 0, 0, 1}}, {0.5, {0, 0, 1, 0.5}}, {1, {0, 0, 0, 0}}}, 1, 2, 3, 4}};
    auto e = spec_canvas_encode({{C::FillShape{{S::Ellipse{0, 0, 8, 8}}, linear}}});
    ASSERT_EQ(opcodes(e), (std::vector<int>{14, 3}));
    // Slots 1 to 4 hold the two end points, slot 5 the number of stops and slot 6 the kind, 0 for
    // linear. The radial case below has kind 1 and puts its radius in slot 3.
    EXPECT_EQ(op(e, 0), (Ops{14, 1, 2, 3, 4, 3, 0, 0, 0}));
    // Index 17 is slot 8 of the second operation, the ellipse's colour. It is opaque white because
    // the gradient supplies the real colours.
    EXPECT_EQ(e.ops[17], 4294967295.0);
    // Each stop is written as its offset, a comma and the packed colour in eight hex digits, with
    // spaces between stops. Half-transparent blue becomes 7f0000ff by the same cutting as in the
    // packing test.
    EXPECT_EQ(e.texts, (std::vector<std::string>{"0,ffff0000 0.5,7f0000ff 1,00000000"}));

    CanvasPaint radial{CanvasPaint::RadialGradient{{}, 5, 6, 7}};
    e = spec_canvas_encode({{C::FillShape{{S::Rect{}}, radial}}});
    EXPECT_EQ(op(e, 0), (Ops{14, 5, 6, 7, 0, 0, 1, 0, 0}));
    EXPECT_EQ(e.texts, (std::vector<std::string>{""}));
}

TEST(Canvas, Text) {
    C::DrawText plain;
    // The literal is split because a hex escape takes in all the hex digits that follow, so \x1f
    // directly before b would be read as one longer escape. Both control characters must come out
    // as spaces.
    plain.text =
        "a\x1f"
        "b\x1e"
        "c";
    plain.x = 1;
    plain.y = 2;
    plain.size = 12;
    plain.color = {0, 0, 0, 1};
    plain.horizontal_align = 2;
    plain.vertical_align = 3;
    auto e = spec_canvas_encode({{plain}});
    // Size 12 is in slot 5, and the two alignments, 2 and 3, share slot 6 as the single number 11.
    EXPECT_EQ(op(e, 0), (Ops{7, 1, 2, 0, 0, 12, 11, 0, 4278190080.0}));
    EXPECT_EQ(e.texts, (std::vector<std::string>{"a b c"}));

    C::DrawText bold = plain;
    bold.weight = FontWeight::Bold;
    e = spec_canvas_encode({{bold}});
    ASSERT_EQ(opcodes(e), (std::vector<int>{19, 7}));
    EXPECT_EQ(op(e, 0), (Ops{19, 700, 0, 0, 0, 0, 0, 0, 0}));
    // The font operation adds its family name first, here empty, so the drawn text moves to the
    // second place. The texts follow the order of the operations that use them.
    EXPECT_EQ(e.texts, (std::vector<std::string>{"", "a b c"}));

    C::DrawText family = plain;
    family.font_family = "Mono\x1fSpace";
    family.italic = true;
    e = spec_canvas_encode({{family}});
    // With only a family and italic set, the weight slot stays 0 instead of naming a normal
    // weight. The control character in the family name turns into a space, as it does in drawn
    // text.
    EXPECT_EQ(op(e, 0), (Ops{19, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e.texts[0], "Mono Space");
}

TEST(Canvas, RepeatShape) {
    C::RepeatShape none{{S::Rect{0, 0, 1, 1}}, {}, std::nullopt, solid({})};
    // Without positions even the shape is left out.
    EXPECT_TRUE(spec_canvas_encode({{none}}).ops.empty());

    C::RepeatShape five{{S::Ellipse{0, 0, 2, 2}}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}, std::nullopt, solid({})};
    auto e = spec_canvas_encode({{five}});
    // Operation 20 carries the number of positions, and each operation 21 holds up to four x, y
    // pairs. Five positions need two of them, the second padded with zeros, and the shape to
    // repeat follows once.
    ASSERT_EQ(opcodes(e), (std::vector<int>{20, 21, 21, 3}));
    EXPECT_EQ(op(e, 0), (Ops{20, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(op(e, 1), (Ops{21, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(op(e, 2), (Ops{21, 9, 10, 0, 0, 0, 0, 0, 0}));

    StrokeStyle dashed;
    dashed.dashes = {1};
    dashed.width = 2;
    C::RepeatShape stroked{{S::Rect{}}, {{1, 1}}, dashed, {CanvasPaint::RadialGradient{{}, 0, 0, 1}}};
    e = spec_canvas_encode({{stroked}});
    // The full order is gradient, repeat count, positions, stroke style, shape. The shape comes
    // last, so ops.back() is its colour, and ops[4 * 9 + 7] is the line width of the fifth
    // operation.
    EXPECT_EQ(opcodes(e), (std::vector<int>{14, 20, 21, 18, 1}));
    EXPECT_EQ(e.ops.back(), 4294967295.0);
    EXPECT_EQ(e.ops[4 * 9 + 7], 2);
}

TEST(Canvas, ImagesClipsAndState) {
    C::DrawImage image{CanvasArea{1, 2, 3, 4}, 42, 5, 6, 7, 8, 0.5};
    C::DrawImage whole{std::nullopt, 7, 0, 0, 1, 1, 1};
    const auto e =
        spec_canvas_encode({{C::Save{}}, {C::Transform{1, 2, 3, 4, 5, 6}}, {image}, {whole}, {C::Restore{}}});
    // Only the image with a source area gets operation 23 in front of its operation 22; the whole
    // image needs just the latter. In operation 22 the target box comes first, then the image
    // number 42 and the opacity 0.5.
    ASSERT_EQ(opcodes(e), (std::vector<int>{8, 10, 23, 22, 22, 9}));
    EXPECT_EQ(op(e, 1), (Ops{10, 1, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(op(e, 2), (Ops{23, 1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(op(e, 3), (Ops{22, 5, 6, 7, 8, 42, 0.5, 0, 0}));
}

TEST(Canvas, ClipKinds) {
    const auto clip = [](CanvasShape shape) { return spec_canvas_encode({{C::ClipShape{std::move(shape)}}}); };
    // A line clips to the box around its ends: x = min(10, 2) = 2, y = 5, width 8, height 3. In
    // the next case each NaN gives way to the other end's coordinate, so the box shrinks to zero
    // size at 2, 5.
    EXPECT_EQ(clip({S::Line{10, 5, 2, 8}}).ops, (Ops{17, 2, 5, 8, 3, 0, 0, 0, 0}));
    EXPECT_EQ(clip({S::Line{kNaN, 5, 2, kNaN}}).ops, (Ops{17, 2, 5, 0, 0, 0, 0, 0, 0}));
    // An arc clips to its whole box and its angles are dropped, giving the same kind 0 in slot 6
    // as a line. Rounded rectangles are kind 1 with the radius in slot 5, ellipses kind 2.
    EXPECT_EQ(clip({S::Arc{0, 90, 1, 2, 3, 4}}).ops, (Ops{17, 1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(clip({S::RoundedRect{9, 1, 2, 3, 4}}).ops, (Ops{17, 1, 2, 3, 4, 9, 1, 0, 0}));
    EXPECT_EQ(clip({S::Ellipse{1, 2, 3, 4}}).ops, (Ops{17, 1, 2, 3, 4, 0, 2, 0, 0}));

    CanvasShape path{
        S::Path{{{PathSegment::MoveTo{0, 0}}, {PathSegment::LineTo{10, 0}}, {PathSegment::Close{}}}, true}};
    auto e = clip(path);
    // Slot 5 carries the path's boolean, and slot 6 says 3 for a path. The outline itself goes
    // into the text, with its geometry key in slot 1.
    EXPECT_EQ(e.ops[5], 1);
    EXPECT_EQ(e.ops[6], 3);
    EXPECT_EQ(e.ops[1], static_cast<double>(spec_canvas_geometry_key(path)));
    EXPECT_EQ(e.texts, (std::vector<std::string>{"M 0 0 L 10 0 Z"}));

    e = clip({S::Polygon{{{0, 0}, {1.5, -2}}}});
    EXPECT_EQ(e.ops[6], 4);
    EXPECT_EQ(e.texts, (std::vector<std::string>{"0,0 1.5,-2"}));
}

TEST(Canvas, NumberText) {
    struct Case {
        double value;
        const char* text;
    };
    // At most six decimals are kept, trailing zeros go, and no exponent appears even for 1e20. A
    // value that rounds to zero loses its sign, so -0.0000004 gives 0, while -0.0000016 rounds to
    // -0.000002.
    const Case cases[] = {
        {1.5, "1.5"},
        {2, "2"},
        {12.3456789, "12.345679"},
        {0.000001, "0.000001"},
        {-0.0000004, "0"},
        {-1.25, "-1.25"},
        {1e20, "100000000000000000000"},
        {kNaN, "NaN"},
        {-0.0000016, "-0.000002"},
        {9e9, "9000000000"},
        {8999999999.5, "8999999999.5"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {0.1, "0.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(spec_canvas_number(c.value), c.text) << c.value;
}

TEST(Canvas, PathTextAndGeometryKeys) {
    const std::vector<PathSegment> segments = {{PathSegment::MoveTo{0, 0}},
                                               {PathSegment::QuadTo{1, 2, 3, 4}},
                                               {PathSegment::CubicTo{1, 2, 3, 4, 5, 6.5}},
                                               {PathSegment::LineTo{10, 0}},
                                               {PathSegment::Close{}}};
    EXPECT_EQ(spec_canvas_path_text(segments), "M 0 0 Q 1 2 3 4 C 1 2 3 4 5 6.5 L 10 0 Z");
    EXPECT_EQ(spec_canvas_path_text({}), "");

    const CanvasShape a{S::Path{segments, false}};
    const CanvasShape same{S::Path{segments, false}};
    // The segments are the same and only the boolean differs, so the key has to cover more than
    // the outline.
    const CanvasShape other_rule{S::Path{segments, true}};
    const CanvasShape polygon{S::Polygon{{{0, 0}, {10, 0}}}};
    const std::uint64_t key = spec_canvas_geometry_key(a);
    EXPECT_EQ(key, spec_canvas_geometry_key(same));
    EXPECT_NE(key, spec_canvas_geometry_key(other_rule));
    EXPECT_NE(key, spec_canvas_geometry_key(polygon));
    for (const CanvasShape& shape : {a, other_rule, polygon}) {
        const std::uint64_t k = spec_canvas_geometry_key(shape);
        EXPECT_NE(k, 0u);
        // Keys are stored among the ops as doubles, which hold integers exactly up to 2^53. Zero
        // is kept for shapes without a key, such as the rectangle below.
        EXPECT_LT(k, std::uint64_t{1} << 53);
    }
    EXPECT_EQ(spec_canvas_geometry_key({S::Rect{}}), 0u);
}

TEST(Canvas, PixelSize) {
    // Sizes are scaled and then rounded up: 100.5 * 2 = 201, while 10.2 becomes 11. Negative and
    // NaN sizes become 0, and 1e12 * 1e3 stops at the largest 32-bit value.
    EXPECT_EQ(spec_canvas_pixel_size(100.5, 20, 2), (PixelSize{201, 40}));
    EXPECT_EQ(spec_canvas_pixel_size(10.2, 10, 1), (PixelSize{11, 10}));
    EXPECT_EQ(spec_canvas_pixel_size(-5, kNaN, 1), (PixelSize{0, 0}));
    EXPECT_EQ(spec_canvas_pixel_size(1e12, 1, 1e3), (PixelSize{4294967295u, 1000}));
}

}  // namespace
}  // namespace canvas_test
}  // namespace vuro
