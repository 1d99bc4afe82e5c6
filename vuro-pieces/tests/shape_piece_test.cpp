// Shapes: the figure resolved in its box, the commands drawn for it, the
// hit test of taps, and a shape on the recording backend following a
// computed colour and taking taps only inside its figure.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/pieces/basic/shape.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"

namespace vuro::pieces {
namespace shape_piece_test {
namespace {

using testing::PiecesTest;

// Tests shapes in two layers. The plain functions come first: shape_resolve places a figure in a
// box, shape_draw turns a piece into canvas commands, and shape_hit_test decides whether a point
// counts as a tap. The last test mounts a shape on the recording backend, changes the signal
// behind its colour and posts taps, so that drawing and hit testing are seen working together.
constexpr Color kBlack{0, 0, 0, 1};

// The box starts at the origin, so expected coordinates are simply offsets into the shape.
std::vector<CanvasCommand> drawn(const ShapePiece& piece, double width, double height) {
    std::vector<CanvasCommand> commands;
    shape_draw(piece, commands, Rect{0, 0, width, height});
    return commands;
}

TEST(ShapeTest, FiguresResolveInTheirBox) {
    struct Case {
        std::string name;
        ShapeKind kind;
        Rect box;
        CanvasShape expected;
    };
    // Corner radii are held between 0 and half the shorter side, so in a 20 by 10 box both large
    // radii become 5 and the negative one 0. The circle takes the shorter side, 40, as its
    // diameter and is centred at (100 - 40) / 2 = 30. Fractions scale by the box and add its
    // origin: the line's end (1, 0.5) becomes 10 + 100 = 110 and 10 + 20 = 30.
    const std::vector<Case> cases{
        {"relative radius past one",
         {ShapeKind::RoundedRect{true, 2}},
         {0, 0, 20, 10},
         {CanvasShape::RoundedRect{5, 0, 0, 20, 10}}},
        {"negative absolute radius",
         {ShapeKind::RoundedRect{false, -5}},
         {0, 0, 20, 10},
         {CanvasShape::RoundedRect{0, 0, 0, 20, 10}}},
        {"absolute radius past half",
         {ShapeKind::RoundedRect{false, 9}},
         {0, 0, 20, 10},
         {CanvasShape::RoundedRect{5, 0, 0, 20, 10}}},
        {"circle in a wide box", {ShapeKind::Circle{}}, {0, 0, 100, 40}, {CanvasShape::Ellipse{30, 0, 40, 40}}},
        {"capsule", {ShapeKind::Capsule{}}, {0, 0, 100, 40}, {CanvasShape::RoundedRect{20, 0, 0, 100, 40}}},
        {"line in fractions",
         {ShapeKind::Line{{0, 0}, {1, 0.5}}},
         {10, 10, 100, 40},
         {CanvasShape::Line{10, 10, 110, 30}}},
        {"polygon in fractions",
         {ShapeKind::Polygon{
             std::make_shared<const std::vector<CanvasPoint>>(std::vector<CanvasPoint>{{0, 0}, {1, 0}, {0.5, 1}})}},
         {0, 0, 10, 20},
         {CanvasShape::Polygon{{{0, 0}, {10, 0}, {5, 20}}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(shape_resolve(c.kind, c.box), c.expected) << c.name;
}

TEST(ShapeTest, AStrokedFigureKeepsItsStrokeInsideAndAnEmptyOneDrawsNothing) {
    ShapePiece piece;
    piece.fill = kBlack;
    piece.stroke = Color{1, 0, 0, 1};
    piece.stroke_width = 4.0;
    piece.inset = 1.0;
    const std::vector<CanvasCommand> commands = drawn(piece, 20, 10);
    ASSERT_EQ(commands.size(), 2u);  // no save, transform or restore around an untransformed shape
    const auto& fill = std::get<CanvasCommand::FillShape>(commands[0].value);
    // Each side moves in by the inset of 1 plus half the stroke, 2, so 20 by 10 shrinks by 6 each
    // way to 14 by 4, starting at (3, 3).
    EXPECT_EQ(fill.shape, (CanvasShape{CanvasShape::Rect{3, 3, 14, 4}}));
    const auto& stroke = std::get<CanvasCommand::StrokeShape>(commands[1].value);
    EXPECT_EQ(stroke.style.width, 4);
    // The piece sets no miter limit, so this is the one used by default.
    EXPECT_EQ(stroke.style.miter_limit, 10);

    piece.stroke_width = 8.0;
    // Now each side moves in by 1 + 4 = 5, which leaves no height, and neither fill nor stroke is
    // drawn.
    EXPECT_TRUE(drawn(piece, 20, 10).empty());
}

TEST(ShapeTest, ALineIsStrokedNeverFilledEvenInAnEmptyBox) {
    ShapePiece piece;
    piece.shape = ShapeKind{ShapeKind::Line{{0, 0}, {1, 1}}};
    piece.fill = kBlack;
    piece.stroke = kBlack;
    const std::vector<CanvasCommand> commands = drawn(piece, 0, 0);
    // A line has no area, so the fill is dropped even though it is set, and the empty box does not
    // suppress the stroke as it would for a rectangle.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CanvasCommand::StrokeShape>(commands[0].value));
}

TEST(ShapeTest, TheRadialGradientWinsAndATurnIsWrappedInSaveAndRestore) {
    ShapePiece piece;
    // The solid fill and both gradients are set together, so that the one paint found below shows
    // which takes precedence.
    piece.fill = kBlack;
    piece.linear_gradient = CanvasPaint::LinearGradient{{}, 0, 0, 1, 1};
    piece.radial_gradient = CanvasPaint::RadialGradient{{}, 5, 5, 5};
    piece.rotation = 90.0;
    const std::vector<CanvasCommand> commands = drawn(piece, 20, 10);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<CanvasCommand::Save>(commands[0].value));
    // The y axis points down, so a clockwise quarter turn takes the offset (10, 0) from the centre
    // to (0, 10). The new x is a * x + c * y + e and the new y is b * x + d * y + f.
    const auto& turn = std::get<CanvasCommand::Transform>(commands[1].value);
    // Clockwise a quarter about the centre (10, 5): (20, 5) goes to (10, 15).
    EXPECT_NEAR(turn.a * 20 + turn.c * 5 + turn.e, 10, 1e-9);
    EXPECT_NEAR(turn.b * 20 + turn.d * 5 + turn.f, 15, 1e-9);
    const auto& fill = std::get<CanvasCommand::FillShape>(commands[2].value);
    EXPECT_TRUE(std::holds_alternative<CanvasPaint::RadialGradient>(fill.paint.value));
    // The restore keeps the turn from reaching anything drawn afterwards.
    EXPECT_TRUE(std::holds_alternative<CanvasCommand::Restore>(commands[3].value));
}

TEST(ShapeTest, HitsCountInsideTheFigure) {
    const Rect box{0, 0, 100, 40};
    const auto triangle =
        std::make_shared<const std::vector<CanvasPoint>>(std::vector<CanvasPoint>{{0, 0}, {1, 0}, {0, 1}});
    struct Case {
        std::string name;
        ShapeKind kind;
        double x, y;
        bool inside;
    };
    // Rectangles include their edges, while rounded corners and arcs count the whole box. For the
    // ellipse, (2, 2) gives 0.96² + 0.9² = 1.73, which is over 1 and so outside. In the triangle
    // (10, 10) gives 10/100 + 10/40 = 0.35, inside, and (90, 35) gives 1.775, outside. The point
    // (50, 20) lies right on the two-point figure, but fewer than three points enclose nothing.
    const std::vector<Case> cases{
        {"rounded corner still counts", {ShapeKind::RoundedRect{false, 20}}, 1, 1, true},
        {"rect edge", {ShapeKind::Rect{}}, 100, 40, true},
        {"ellipse centre", {ShapeKind::Ellipse{}}, 50, 20, true},
        {"ellipse box corner", {ShapeKind::Ellipse{}}, 2, 2, false},
        {"triangle inside", {ShapeKind::Polygon{triangle}}, 10, 10, true},
        {"triangle outside", {ShapeKind::Polygon{triangle}}, 90, 35, false},
        {"two points never hit",
         {ShapeKind::Polygon{
             std::make_shared<const std::vector<CanvasPoint>>(std::vector<CanvasPoint>{{0, 0}, {1, 1}})}},
         50,
         20,
         false},
        {"polygon without points", {ShapeKind::Polygon{}}, 50, 20, false},
        {"arc counts its box", {ShapeKind::Arc{0, 90}}, 99, 39, true},
    };
    for (const Case& c : cases) EXPECT_EQ(shape_hit_test(c.kind, box, c.x, c.y), c.inside) << c.name;
}

class ShapePieceTest : public PiecesTest {};

// An ellipse in a computed red that counts its taps.
ShapePiece tapped_ellipse(Signal<double> red, std::shared_ptr<int> taps) {
    ShapePiece piece;
    piece.shape = ShapeKind{ShapeKind::Ellipse{}};
    // The colour is a function that reads the signal, so a change of the signal leads to a redraw
    // without a new mount.
    piece.fill = ColorFn([red] { return Color{red.get(), 0, 0, 1}; });
    piece.scale = 0.0;  // nothing drawn to map back to: taps are tested where they land
    // The counter is shared with the test, so the handler can still count after the piece itself
    // has been consumed by mounting.
    piece.on_tap = SharedFn<void()>([taps] { ++*taps; });
    return piece;
}

TEST_F(ShapePieceTest, AComputedColourRedrawsAndTapsCountOnlyInsideTheFigure) {
    const auto red = signal(1.0);
    auto taps = std::make_shared<int>(0);
    const NodeId framed = mount(decorate(tapped_ellipse(red, taps)).fixed_size(100, 40));
    // Layout gives the canvas its 100 by 40 frame, which the hit test needs as its box.
    lay_out(800, 600);
    const NodeId canvas = only_child(framed);
    EXPECT_EQ(kind(canvas), "vuro.canvas");
    ASSERT_EQ(frame(canvas), (Rect{0, 0, 100, 40}));
    auto sent = [&] { return fake->calls_of("tk_set_canvas_commands").size(); };
    // Taken after the layout, so that only the redraw for the new colour is counted.
    const std::size_t before = sent();
    set(red, 0.5);
    EXPECT_EQ(sent(), before + 1);

    // The centre of the ellipse; the tap after it, near the corner, is within the canvas but
    // outside the figure.
    tree_post_node_event(canvas.pack(), PieceEvent::Tap{50, 20});
    tree_post_node_event(canvas.pack(), PieceEvent::Tap{2, 2});
    // Lets the posted events run before the counter is read.
    reactive_drain();
    EXPECT_EQ(*taps, 1);
}

}  // namespace
}  // namespace shape_piece_test
}  // namespace vuro::pieces
