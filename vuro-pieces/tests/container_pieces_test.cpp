// Stacks, card sections, scroll views and canvases on the recording backend.
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/pieces/basic/canvas.hpp"
#include "vuro/pieces/basic/inset_container.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {
namespace container_pieces_test {
namespace {

using ::testing::ElementsAre;
using testing::Leaf;
using testing::PiecesTest;

class ContainerPiecesTest : public PiecesTest {
protected:
    // Creates the signal under the test's owner, so it ends together with the pieces that read it.
    template <class T>
    Signal<T> signal(T value) {
        return with_owner(owner, [&] { return signal_new(std::move(value)); });
    }
    // Lists the kinds of the direct children in tree order, so one comparison checks both which
    // nodes were made and how they are placed.
    std::vector<std::string> kinds(NodeId id) const {
        std::vector<std::string> found;
        for (NodeId child : children(id)) found.emplace_back(kind(child));
        return found;
    }
};

// Boxing hides the concrete piece type, which lets the number of children be chosen at run time.
BoxedPieces boxed_leaves(int count) {
    BoxedPieces pieces;
    for (int i = 0; i < count; ++i) pieces.push_back(box_piece(Leaf{}));
    return pieces;
}

TEST_F(ContainerPiecesTest, StacksPlaceTheirChildrenInOrderWithSpacingBetween) {
    const NodeId column = mount(vstack(5, StackAlignment::Start, Leaf{}, Leaf{}, Leaf{}));
    // A stack without children still makes its node; it is simply empty.
    const NodeId empty = mount(VerticalStack<>{BoxedPieces{}, 5});
    lay_out(800, 600);
    EXPECT_EQ(kind(column), "vuro.container");
    const auto rows = children(column);
    ASSERT_EQ(rows.size(), 3u);
    // Each leaf is 10 high and the spacing is 5, so the rows start at 0, 15 and 30.
    EXPECT_EQ(frame(rows[1]).y, 15);
    EXPECT_EQ(frame(rows[2]).y, 30);
    EXPECT_TRUE(children(empty).empty());
}

TEST_F(ContainerPiecesTest, RowsOverflowOnOneLineWrapIntoLinesOrScroll) {
    // The number picks how a row that is too wide behaves: 0 keeps one line, 1 wraps and 3
    // scrolls. The 4 is the gap between wrapped lines, and the last 0 is the spacing between
    // children.
    auto row = [](std::uint8_t overflow) { return HorizontalStack<>{boxed_leaves(3), RowOverflow{overflow, 4}, 0}; };
    // The root places only its first child, so both rows go into one column.
    const NodeId column =
        mount(vstack(0, StackAlignment::Start, decorate(row(0)).fixed_width(100), decorate(row(1)).fixed_width(100)));
    const NodeId scrolled = mount(row(3));
    lay_out(800, 600);
    // The row sits inside the node made by fixed_width, so one more step leads to the leaves' real
    // parent.
    const auto on_one_line = children(only_child(children(column)[0]));
    const auto in_lines = children(only_child(children(column)[1]));
    // Leaves are 40 wide, so the third starts at 80 and runs to 120, past the row's width of 100,
    // yet stays on the line.
    EXPECT_EQ(frame(on_one_line[2]).x, 80);
    EXPECT_EQ(frame(on_one_line[2]).y, 0);
    EXPECT_EQ(frame(in_lines[2]).x, 0);
    // The third leaf would not fit within 100, so it opens a second line at the left edge. That
    // line lies one leaf height of 10 plus the gap of 4 down.
    EXPECT_EQ(frame(in_lines[2]).y, 14);
    EXPECT_EQ(kind(scrolled), "vuro.scroll");
    EXPECT_EQ(kind(only_child(scrolled)), "vuro.container");
}

// A sideways-scrolling row fills the width of its column but keeps the
// height of its children.
TEST_F(ContainerPiecesTest, ARowThatScrollsSidewaysKeepsItsHeight) {
    const NodeId column =
        mount(vstack(0, StackAlignment::Start, HorizontalStack<>{boxed_leaves(3), RowOverflow{3, 0}, 0}, Leaf{}));
    lay_out(800, 600);
    const auto rows = children(column);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(kind(rows[0]), "vuro.scroll");
    // The leaf height of 10 is kept although the column has 600 to give. Otherwise the leaf that
    // follows would be pushed down instead of starting at 10.
    EXPECT_EQ(frame(rows[0]).height, 10);
    EXPECT_EQ(frame(rows[1]).y, 10);
}

TEST_F(ContainerPiecesTest, CardSectionsPutTheirCaptionsAroundTheCard) {
    const NodeId bare = mount(CardSection{boxed_leaves(1)});
    // Without captions the card is the outermost node; a header or footer adds a node around it
    // and moves the card one level down.
    EXPECT_EQ(container_props[bare].style, ContainerStyle::Card);
    EXPECT_EQ(container_props[bare].corner_radius, 10);
    const NodeId header_only = mount(CardSection{boxed_leaves(1), PieceText("Head")});
    EXPECT_THAT(kinds(header_only), ElementsAre("vuro.label", "vuro.container"));
    const NodeId both = mount(CardSection{boxed_leaves(1), PieceText("Head"), PieceText("Foot")});
    const auto parts = children(both);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(node(parts[0]).text, "Head");
    EXPECT_EQ(container_props[parts[1]].style, ContainerStyle::Card);
    // The footer is padded: its label sits inside the padding node.
    EXPECT_EQ(node(only_child(parts[2])).text, "Foot");
}

TEST_F(ContainerPiecesTest, EachWrittenTargetScrollsOnceAndTheRequestIsCleared) {
    const auto request = signal(std::optional<ScrollTarget>(ScrollTarget{ScrollTarget::Bottom{}}));
    const NodeId view = mount(ScrollView<Leaf>{Leaf{}, request});
    EXPECT_EQ(posted_count(), 0u);  // a target present at build is left alone
    EXPECT_EQ(kind(view), "vuro.scroll");
    // The same target is written twice on purpose. Emptying the request in between makes the
    // second write a change again, so it scrolls once more.
    for (int i = 0; i < 2; ++i) {
        request.set(ScrollTarget{ScrollTarget::Top{}});
        reactive_drain();
        EXPECT_FALSE(request.get_untracked());
    }
    // Scrolling is posted and not done within the effect, so two tasks wait here and the native
    // calls appear only after they run.
    EXPECT_EQ(posted_count(), 2u);
    run_posted();
    EXPECT_EQ(fake->calls_of("tk_scroll_to_rect").size(), 2u);
}

TEST_F(ContainerPiecesTest, TheInsetContainerReadsItsOffsetAtEachLayout) {
    // The offset is a shared cell and not a signal: the layout reads it when it runs, but a write
    // to it notifies nobody.
    auto offset = std::make_shared<RefCell<double>>(100.0);
    const NodeId inset =
        mount(decorate(InsetContainerPiece{offset, [](NodeId parent) { render_piece(Leaf{}, parent); }, 0.5})
                  .fixed_width(400));
    lay_out(800, 600);
    const NodeId content = only_child(only_child(inset));
    // The factor 0.5 applies to the offset: 100 gives an inset of 50, which leaves 350 of the 400
    // for the content.
    EXPECT_EQ(frame(content).x, 50);
    EXPECT_EQ(frame(content).width, 350);
    *offset->borrow_mut() = 1000;  // past the width: no width left, at the right edge
    // Writing the cell does not cause a layout, so one has to be requested. The inset would be
    // 500, which is held to the width of 400 and leaves nothing over.
    tree_mark_needs_layout(only_child(inset));
    tree_relayout_now();
    EXPECT_EQ(frame(content).x, 400);
    EXPECT_EQ(frame(content).width, 0);
}

// Draws one filled rectangle in a colour taken from red. It also reads a signal that has no effect
// on the picture, so a redraw can be told apart from a real change.
struct Swatch {
    Signal<double> red;
    Signal<int> unrelated;
    void draw(std::vector<CanvasCommand>& commands, const Rect& rect) const {
        unrelated.get();
        commands.push_back(
            CanvasCommand{CanvasCommand::FillShape{CanvasShape{CanvasShape::Rect{0, 0, rect.width, rect.height}},
                                                   CanvasPaint{CanvasPaint::Solid{Color{red.get(), 0, 0, 1}}}}});
    }
};

TEST_F(ContainerPiecesTest, ACanvasSendsItsPictureOnlyWhenItChanged) {
    const auto red = signal(1.0);
    const auto unrelated = signal(0);
    const NodeId canvas = mount(CanvasPiece<Swatch>{Swatch{red, unrelated}});
    auto sent = [&] { return fake->calls_of("tk_set_canvas_commands").size(); };
    // Taken as a baseline, because building may send the picture more than once; what matters is
    // how the count moves afterwards.
    const std::size_t first = sent();
    EXPECT_GE(first, 1u);
    EXPECT_EQ(kind(canvas), "vuro.canvas");
    unrelated.set(1);
    reactive_drain();
    EXPECT_EQ(sent(), first);
    // A resize event alone sends nothing either, as long as the picture drawn for it equals the
    // last one.
    tree_post_node_event(canvas.pack(), PieceEvent::Resized{});
    reactive_drain();
    EXPECT_EQ(sent(), first);
    red.set(0.5);
    reactive_drain();
    EXPECT_EQ(sent(), first + 1);
}

TEST(CanvasCommandsTest, ListsEqualOnlyWhenEveryCommandAndNumberIs) {
    auto fill = [](double x) {
        return CanvasCommand{CanvasCommand::FillShape{CanvasShape{CanvasShape::Rect{x, 0, 1, 1}},
                                                      CanvasPaint{CanvasPaint::Solid{Color{0, 0, 0, 1}}}}};
    };
    const std::vector<CanvasCommand> one{fill(1)};
    EXPECT_TRUE(canvas_commands_equal(one, {fill(1)}));
    EXPECT_FALSE(canvas_commands_equal(one, {fill(2)}));
    EXPECT_FALSE(canvas_commands_equal(one, {fill(1), fill(1)}));
    EXPECT_FALSE(canvas_commands_equal(one, {CanvasCommand{CanvasCommand::Save{}}}));
    // NaN differs from itself, so a list holding it is unequal even when compared with the very
    // same object.
    const std::vector<CanvasCommand> nan{fill(std::nan(""))};
    EXPECT_FALSE(canvas_commands_equal(nan, nan));
}

}  // namespace
}  // namespace container_pieces_test
}  // namespace vuro::pieces
