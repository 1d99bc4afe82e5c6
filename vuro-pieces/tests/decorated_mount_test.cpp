// The mount: wrappers nest in push order around the piece, inner modifiers
// reach the piece's own node, outer ones the outermost, the piece's node is
// linked to the outermost node only when wrappers were pushed, and a failure
// part-way leaves the rest unapplied.
#include <memory>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/modifiers/piece_tuple.hpp"
#include "vuro/testing/support.hpp"

namespace vuro::pieces {
namespace decorated_mount_test {
namespace {

using ::testing::ElementsAre;
using testing::Leaf;
using testing::PiecesTest;

using Log = std::shared_ptr<std::vector<std::string>>;

// Logs "<name>@<kind>" for the node it is applied to.
class Recording final : public NodeModifier {
public:
    Recording(Log log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
    // The entry is written before the possible stop, so a failing modifier still leaves its
    // "fail@<kind>" in the log and the tests can see how far the mount came.
    void apply(NodeId node) override {
        log_->push_back(name_ + "@" + std::string(tree_node_kind(node).value_or("?")));
        if (name_ == "fail") panic("modifier failed");
    }

private:
    // Shared with the fixture, because the modifier is owned by a builder that the mount consumes
    // while the log is read afterwards.
    Log log_;
    std::string name_;
};

std::unique_ptr<NodeModifier> recording(const Log& log, std::string name) {
    return std::make_unique<Recording>(log, std::move(name));
}

// A wrap modifier that logs its wrap, and stops when told to.
struct LoggedWrap {
    Log log;
    std::string name;
};
class LoggedWrapModifier final : public WrapModifier {
public:
    explicit LoggedWrapModifier(LoggedWrap payload) : payload_(std::move(payload)) {}
    // Logs at the time of wrapping, not of building, which lets a test tell the two phases of the
    // mount apart. As with the recording modifier, the entry comes before the possible stop.
    BoxedPiece wrap(BoxedPiece inner) override {
        payload_.log->push_back("wrap " + payload_.name);
        if (payload_.name == "fail") panic("wrap failed");
        // Padding does the actual wrapping, so a wrap that succeeds yields an ordinary boxed piece
        // for the next wrapper to enclose.
        return wrap_modifier(PaddingModifier{})->wrap(std::move(inner));
    }

private:
    LoggedWrap payload_;
};

std::unique_ptr<WrapModifier> logged(const Log& log, std::string name) {
    return std::make_unique<LoggedWrapModifier>(LoggedWrap{log, std::move(name)});
}

constexpr ElementIdDeclaration kTitle{"title"};

// Gives each test its own empty log, and a probe for the link between the piece's node and the
// outermost one.
class MountTest : public PiecesTest {
protected:
    // Whether a tap at `inner` reaches `outer` through the mount's link.
    bool linked(NodeId inner, NodeId outer) {
        // The gesture is enabled on `outer` alone, so a tap at `inner` can resolve to it just by
        // travelling there. Being a child is not enough: after a failed mount the leaf sits inside
        // its box and this still answers false.
        host->enable_gesture(outer, GestureKind::Tap);
        return host->event_target(inner, GestureKind::Tap) == outer;
    }
    Log log = std::make_shared<std::vector<std::string>>();
};

TEST_F(MountTest, WrappersNestInPushOrderAndTheLastIsOutermost) {
    // Read from the outside in, the result is padding 2, the background, padding 1 and the leaf,
    // the reverse of the order of the calls.
    const NodeId outer = mount(decorate(Leaf{}).padding_all(1).background(Color{1, 0, 0, 1}).padding_all(2));
    EXPECT_EQ(kind(outer), "vuro.layout");
    const NodeId coloured = only_child(outer);
    EXPECT_EQ(kind(coloured), "vuro.container");
    const NodeId inner = only_child(coloured);
    EXPECT_EQ(kind(inner), "vuro.layout");
    const NodeId leaf = only_child(inner);
    EXPECT_EQ(kind(leaf), "vuro.label");
    // The piece's own node continues at the outermost node.
    EXPECT_TRUE(linked(leaf, outer));
}

TEST_F(MountTest, InnerModifiersReachThePieceAndOuterOnesTheOutermostNodeAfterThem) {
    const NodeId outer = mount(decorate(Leaf{})
                                   .inner_with(recording(log, "inner 1"))
                                   .corner_radius(4)
                                   .outer_with(recording(log, "outer 1"))
                                   .inner_with(recording(log, "inner 2"))
                                   .outer_with(recording(log, "outer 2")));
    EXPECT_EQ(kind(outer), "vuro.container");
    // The calls alternate between the two lists, but each list keeps its own push order and the
    // whole inner list runs first. The rounded box is the outermost node, so the outer entries
    // name the container.
    EXPECT_THAT(*log, ElementsAre("inner 1@vuro.label", "inner 2@vuro.label", "outer 1@vuro.container",
                                  "outer 2@vuro.container"));
}

TEST_F(MountTest, WithoutWrappersEveryModifierActsOnThePieceAndNothingIsLinked) {
    // The outer modifier is pushed first and still runs second. With no wrapper the piece's node
    // is also the outermost node, so both act on the label.
    const NodeId node = mount(decorate(Leaf{}).outer_with(recording(log, "outer")).inner_with(recording(log, "inner")));
    EXPECT_EQ(kind(node), "vuro.label");
    EXPECT_THAT(*log, ElementsAre("inner@vuro.label", "outer@vuro.label"));
}

TEST_F(MountTest, ElementIdsNameThePieceWhateverSurroundsIt) {
    // The id is given between two wrappers, where it could be mistaken for naming the padding
    // around the leaf.
    const NodeId outer = mount(decorate(Leaf{}).padding_all(8).id(kTitle).background(Color{}));
    const NodeId leaf = only_child(only_child(outer));
    EXPECT_EQ(node(leaf).element_id, "title");
    // An id on the outermost node as well would give two nodes the same name.
    EXPECT_FALSE(node(outer).element_id.has_value());
}

TEST_F(MountTest, NestedDecorationMountsCompletelyInsideTheOuterOne) {
    // This builder becomes the piece of another decoration. Its own padding layout is the
    // outermost node it answers, and that is the node the enclosing decoration treats as its
    // piece.
    auto inner_builder = decorate(Leaf{})
                             .padding_all(2)
                             .inner_with(recording(log, "nested inner"))
                             .outer_with(recording(log, "nested outer"));
    const NodeId outer = mount(decorate(std::move(inner_builder))
                                   .inner_with(recording(log, "inner"))
                                   .background(Color{})
                                   .outer_with(recording(log, "outer")));
    // The nested mount finishes (its outer list too) before the outer inner list runs.
    EXPECT_THAT(*log, ElementsAre("nested inner@vuro.label", "nested outer@vuro.layout", "inner@vuro.layout",
                                  "outer@vuro.container"));
    // The only child of the background is the nested padding layout. The outer mount links that
    // node, since to it that is the piece's own node.
    EXPECT_TRUE(linked(only_child(outer), outer));
}

TEST_F(MountTest, BoxedPiecesAndTapWrappersAnswerThePieceNode) {
    const NodeId node = mount(decorate(box_piece(Leaf{})).on_tap([] {}).inner_with(recording(log, "inner")));
    // Neither the box nor the tap handler adds a node, so the mount still answers the label and
    // the inner modifier reaches it.
    EXPECT_EQ(kind(node), "vuro.label");
    EXPECT_THAT(*log, ElementsAre("inner@vuro.label"));
}

TEST_F(MountTest, AFailingWrapStopsTheMountBeforeAnyNodeExists) {
    // Counted before the mount, to prove that the wrappers are applied to pieces first and nodes
    // are created afterwards.
    const std::size_t before = host->node_count();
    auto builder = decorate(Leaf{})
                       .wrap_with(logged(log, "first"))
                       .wrap_with(logged(log, "fail"))
                       .wrap_with(logged(log, "third"))
                       .outer_with(recording(log, "outer"));
    EXPECT_EQ(vuro::testing::stop_text([&] { mount(std::move(builder)); }), "wrap failed");
    // Wrapping goes in push order and ends at the failing one: "third" never wraps, and the outer
    // modifier has no node to act on.
    EXPECT_THAT(*log, ElementsAre("wrap first", "wrap fail"));
    EXPECT_EQ(host->node_count(), before);
}

TEST_F(MountTest, AFailingInnerModifierLeavesTheNodeAndSkipsTheRest) {
    // The corner radius supplies one wrapper, so there is a link the mount would make if it got
    // far enough.
    auto builder = decorate(Leaf{})
                       .corner_radius(1)
                       .inner_with(recording(log, "first"))
                       .inner_with(recording(log, "fail"))
                       .inner_with(recording(log, "never"))
                       .outer_with(recording(log, "outer"));
    EXPECT_TRUE(vuro::testing::stop_of([&] { mount(std::move(builder)); }));
    EXPECT_THAT(*log, ElementsAre("first@vuro.label", "fail@vuro.label"));
    // The nodes built before the failure are not taken back: the box is still under the root, with
    // the leaf inside.
    const NodeId box = only_child(root);
    const NodeId leaf = only_child(box);
    EXPECT_EQ(kind(leaf), "vuro.label");
    // The link is made after the inner modifiers, so a failure among them leaves the leaf
    // unlinked.
    EXPECT_FALSE(linked(leaf, box));
}

TEST_F(MountTest, ARecordingBoxTellsItsCallerTheNodeItBuilt) {
    // Shared because the recording box is consumed by the mount, while the caller reads the node
    // from the cell afterwards.
    auto cell = std::make_shared<std::optional<NodeId>>();
    std::vector<OnceFn<void(NodeId)>> actions;
    actions.emplace_back([this](NodeId node) { log->push_back(std::string(kind(node))); });
    const NodeId outer = mount(box_recording(decorate(Leaf{}).padding_all(1), cell, std::move(actions)));
    // The cell holds the node the whole decoration answered, here the padding layout and not the
    // label within. The action below receives the same node.
    EXPECT_EQ(*cell, outer);
    EXPECT_THAT(*log, ElementsAre("vuro.layout"));
}

// Stops before creating a node, so it adds nothing to the child counts.
struct Failing {
    NodeId build(NodeId) && { panic("build failed"); }
};
// Placed after a failing element; reaching its build marks the test as failed but does not stop
// it.
struct MustNotBuild {
    NodeId build(NodeId) && {
        ADD_FAILURE() << "built after a failure";
        return {};
    }
};

TEST_F(MountTest, TupleElementsBecomeConsecutiveChildrenEachMountedInFull) {
    const NodeId box = mount(decorate(Leaf{}).corner_radius(1));  // any container to build into
    // The tuple is built directly rather than through the fixture's mount, so the test has to
    // supply the reactive owner itself.
    with_owner(owner, [&] {
        piece_tuple(decorate(Leaf{"a"}).padding_all(1).outer_with(recording(log, "first outer")),
                    decorate(Leaf{"b"}).inner_with(recording(log, "second inner")), Leaf{"c"})
            .build(box);
    });
    // The box's own leaf comes first, then one child for each of the three elements, which gives
    // 4. Indices 1 and 2 below are therefore "a" and "b".
    ASSERT_EQ(children(box).size(), 4u);
    // "a" arrives as its padding layout and its outer modifier has already run: an element is
    // mounted with its whole decoration, not just its piece.
    EXPECT_EQ(kind(children(box)[1]), "vuro.layout");
    EXPECT_EQ(kind(children(box)[2]), "vuro.label");
    EXPECT_THAT(*log, ElementsAre("first outer@vuro.layout", "second inner@vuro.label"));
}

TEST_F(MountTest, ATupleStopsAtAFailingElementAndKeepsWhatWasBuilt) {
    const NodeId box = mount(decorate(Leaf{}).corner_radius(1));
    EXPECT_TRUE(vuro::testing::stop_of(
        [&] { with_owner(owner, [&] { piece_tuple(Leaf{}, Failing{}, MustNotBuild{}).build(box); }); }));
    // The box's own leaf and the first tuple element. The failing element added no node, and what
    // was built before it stays.
    EXPECT_EQ(children(box).size(), 2u);
}

// A piece with a declared entry list, as a sidebar has.
struct Listing {
    // The declared list that `entry` appends to.
    std::vector<std::string> entries;
    // The label shows the last entry, so an appended one becomes visible as text. An empty list
    // gives an empty label instead of reading past the front.
    NodeId build(NodeId parent) && { return Leaf{entries.empty() ? "" : entries.back()}.build(parent); }
};

TEST_F(MountTest, AnEntryGoesToThePiecesOwnListAndAddsNoModifier) {
    // The entry is added after the padding, and still has to reach the piece's list through the
    // wrapper already pushed.
    auto builder = decorate(Listing{{"a", "b", "c"}}).padding_all(2).entry(std::string("d"));
    // The one wrap is the padding; had the entry been turned into a wrapper there would be two.
    EXPECT_EQ(builder.wraps().size(), 1u);
    const NodeId outer = mount(std::move(builder));
    EXPECT_EQ(node(only_child(outer)).text, "d") << "the fourth entry is the last";
}

// The symbols reach the hand-off with the piece's own node; without one the
// node is only marked.
std::vector<std::pair<NodeId, std::string>>& handed_symbols() {
    // Static, because the hand-off lambda captures nothing and has to find the list through this
    // function.
    static std::vector<std::pair<NodeId, std::string>> seen;
    return seen;
}

TEST_F(MountTest, SidebarSymbolsAreHandedOnWithThePiecesNode) {
    // The list outlives a single test, so entries from an earlier run in the same process are
    // dropped first.
    handed_symbols().clear();
    const NodeId bare = mount(decorate(Leaf{}).sidebar_symbols("x"));
    EXPECT_TRUE(node(bare).tweaked);
    EXPECT_TRUE(handed_symbols().empty());

    // From here on symbols go to this function together with their node, where the mount above
    // could just mark it.
    sidebar_symbols_hand_off_set(
        [](NodeId node, const std::string& symbols) { handed_symbols().emplace_back(node, symbols); });
    const NodeId padded = mount(decorate(Leaf{}).padding_all(4).sidebar_symbols("gear\x1F\x1Fstar"));
    // The hand-off is not part of the fixture, so it is taken away before the checks, which may
    // end the test early.
    sidebar_symbols_hand_off_set(nullptr);
    ASSERT_EQ(handed_symbols().size(), 1u);
    EXPECT_EQ(handed_symbols()[0].first, padded) << "the node the enclosed decoration answered";
    // The string arrives byte for byte, with its control characters and the empty stretch between
    // them.
    EXPECT_EQ(handed_symbols()[0].second, "gear\x1F\x1Fstar");
    EXPECT_EQ(kind(padded), "vuro.layout");
}

}  // namespace
}  // namespace decorated_mount_test
}  // namespace vuro::pieces
