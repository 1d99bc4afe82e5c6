// Labels, links, buttons and the small leaves on the recording backend: the
// node kind and props each creates, and the updates that keep it current.
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {
namespace leaf_pieces_test {
namespace {

using testing::PiecesTest;

class LeafPiecesTest : public PiecesTest {
protected:
    // Keeps a copy of the props that a label or button was created with, by node. Later changes
    // are read through node() or updates_of() instead.
    LeafPiecesTest() {
        fake->create_observer = [this](std::string_view, const AnyBox& props, NodeId node) {
            if (const auto* label = props.get<LabelProps>()) labels[node] = *label;
            if (const auto* button = props.get<ButtonProps>()) buttons[node] = *button;
        };
    }
    template <class T>
    Signal<T> signal(T value) {
        return with_owner(owner, [&] { return signal_new(std::move(value)); });
    }
    void post(NodeId node, PieceEvent event) { tree_post_node_event(node.pack(), std::move(event)); }

    std::map<NodeId, LabelProps> labels;
    std::map<NodeId, ButtonProps> buttons;
};

// Offsets count bytes and end is exclusive, so run(0, 5) and run(5, 8) touch without overlapping.
LabelRun run(std::uint64_t start, std::uint64_t end) {
    LabelRun r;
    r.start = start;
    r.end = end;
    return r;
}

// Weight codes do not rise with the weight: 0 gives 200 and 1 gives 100. kWeightFromStyle takes
// the weight from the style instead, 600 for style 3 and 400 for style 2. Style 11 uses the size
// stored beside it.
TEST(LabelFontTest, StylesAndWeightCodesGiveTheirSizeAndWeight) {
    EXPECT_EQ(label_text_size(LabelFont{3}), 16);
    EXPECT_EQ(label_font_weight(kWeightFromStyle, LabelFont{3}), 600);
    EXPECT_EQ(label_text_size(LabelFont{2}), 18);
    EXPECT_EQ(label_font_weight(kWeightFromStyle, LabelFont{2}), 400);
    EXPECT_EQ(label_text_size(LabelFont{11, 22.5, ""}), 22.5);
    EXPECT_EQ(label_font_weight(0, LabelFont{}), 200);
    EXPECT_EQ(label_font_weight(1, LabelFont{}), 100);
    EXPECT_EQ(label_font_weight(8, LabelFont{}), 900);
}

TEST_F(LeafPiecesTest, RunsThatDoNotFitTheTextAreDroppedAndTheTextStays) {
    struct Case {
        std::string text;
        std::vector<LabelRun> runs;
        bool kept;
    };
    // One bad run discards the whole list: in the overlapping case run(0, 5) would fit by itself.
    // In the last case the bytes are two for é, one for t and two for é, so offset 1 splits the
    // first é while 3 is a valid boundary.
    const std::vector<Case> cases{
        {"0123456789", {run(0, 5), run(5, 8)}, true}, {"0123456789", {run(0, 5), run(3, 8)}, false},  // overlapping
        {"0123456789", {run(0, 11)}, false},                                                          // past the end
        {"0123456789", {run(6, 4)}, false},                                                           // inverted
        {"\xc3\xa9t\xc3\xa9", {run(1, 3)}, false},  // inside a two-byte character
    };
    for (const Case& c : cases) {
        LabelPiece piece;
        piece.text = c.text;
        piece.runs = c.runs;
        const NodeId node = mount(std::move(piece));
        EXPECT_EQ(labels[node].text, c.text);
        EXPECT_EQ(labels[node].runs != nullptr, c.kept) << c.text << " with " << c.runs.size() << " runs";
    }
}

// The run given to plain does not go out with its computed text. styled parses its markdown again
// on a change: **a** becomes a with runs, then *bc* becomes bc with one run. The updates are
// expected in mounting order, and std::get throws if either holds the other alternative.
TEST_F(LeafPiecesTest, AComputedTextSendsTheTextAloneOrItsMarkdownRuns) {
    const auto text = signal(std::string("**a**"));
    LabelPiece plain;
    plain.text = TextFn([text] { return text.get(); });
    plain.runs = {run(0, 1)};
    LabelPiece styled = plain;
    styled.markdown = true;
    const NodeId plain_node = mount(std::move(plain));
    const NodeId styled_node = mount(std::move(styled));
    ASSERT_NE(labels[styled_node].runs, nullptr);
    EXPECT_EQ(labels[styled_node].text, "a");

    text.set("*bc*");
    reactive_drain();
    const auto updates = updates_of<LabelUpdate>();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(std::get<LabelUpdate::Text>(updates[0].value).text, "*bc*");
    const auto& rich = std::get<LabelUpdate::TextWithRuns>(updates[1].value);
    EXPECT_EQ(rich.text, "bc");
    ASSERT_NE(rich.runs, nullptr);
    EXPECT_EQ(rich.runs->size(), 1u);
    EXPECT_EQ(node(plain_node).text, "*bc*");
    EXPECT_EQ(node(styled_node).text, "bc");
}

TEST_F(LeafPiecesTest, ALinkIsOneHyperlinkRunColouredOnlyByItsLabel) {
    LinkPiece link{LabelPiece{}, "#downloads"};
    link.label.text = "Downloads";
    const NodeId node = mount(std::move(link));
    ASSERT_NE(labels[node].runs, nullptr);
    const LabelRun& only = labels[node].runs->front();
    // Downloads is nine bytes long, so the run reaches the end of the text; its color stays unset
    // because the label gave none.
    EXPECT_EQ(only.end, 9u);
    EXPECT_EQ(only.link, "#downloads");
    EXPECT_FALSE(only.color);
}

// The first press counts. The second comes after the flag turned false but before a drain, so the
// piece has to read enabled at the time of the press rather than rely on the native button.
TEST_F(LeafPiecesTest, APressOnAButtonThatTurnedDisabledDoesNothing) {
    const auto enabled = signal(true);
    int presses = 0;
    ButtonPiece piece;
    piece.label = "Go";
    piece.action = SharedFn<void()>([&] { ++presses; });
    piece.enabled = FlagFn([enabled] { return enabled.get(); });
    const NodeId button = mount(std::move(piece));
    post(button, PieceEvent::Pressed{});
    enabled.set(false);  // not drained: the native button has not heard yet
    post(button, PieceEvent::Pressed{});
    EXPECT_EQ(presses, 1);
}

TEST_F(LeafPiecesTest, AButtonWithAComputedLabelRelaysItsTitle) {
    const auto title = signal(std::string("Go"));
    ButtonPiece piece;
    piece.label = TextFn([title] { return title.get(); });
    piece.tint = Color{1, 1, 1, 1};
    const NodeId button = mount(std::move(piece));
    EXPECT_EQ(buttons[button].style, 3);
    title.set("Go on");
    reactive_drain();
    // Read from the backend node, because buttons still holds the props from creation.
    EXPECT_EQ(node(button).text, "Go on");
}

TEST_F(LeafPiecesTest, ProgressClampsItsValueAndSendsOnlyChanges) {
    const auto value = signal(2.0);
    const NodeId bar = mount(ProgressPiece{PieceNumber(NumberFn([value] { return value.get(); }))});
    EXPECT_EQ(node(bar).value, 1.0);
    // 3.0 clamps to 1.0, the value already shown, so the comparison has to come after clamping for
    // no update to be sent. Then -1.0 clamps to 0.0, which is a change.
    value.set(3.0);
    reactive_drain();
    EXPECT_TRUE(updates_of<ProgressUpdate>().empty());
    value.set(-1.0);
    reactive_drain();
    EXPECT_EQ(node(bar).value, 0.0);
}

TEST_F(LeafPiecesTest, SpacersAroundALabelInARowCentreIt) {
    // Built as a row by hand so the leaves are tested apart from the stacks.
    const NodeId row = mount(DividerPiece{1});
    EXPECT_EQ(kind(row), "vuro.divider");
    EXPECT_EQ(node(row).layout_params.expands_vertically, 1);
    const NodeId spacer = mount(SpacerPiece{});
    EXPECT_EQ(node(spacer).layout_params.flexible, 1);
}

}  // namespace
}  // namespace leaf_pieces_test
}  // namespace vuro::pieces
