/*
 * Checks the layout engine by building small trees of measured leaves and layout boxes, running a
 * pass and comparing exact frames. Leaves take their size from a table in the fake backend, so
 * each expected number can be worked out by hand. The table-driven test covers the placement
 * rules; the others cover right-to-left mirroring, scroll extents, measurement caching, the
 * threshold for moving native views, and how little work one changed leaf causes. A node has to be
 * attached under the root and a pass run before its frame means anything.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/stack_layout.hpp"
#include "vuro/core/testing/probes.hpp"
#include "vuro/core/tree_driver.hpp"

namespace vuro {
// Lets a failed comparison print the numbers of a Rect. It stands in the namespace of Rect because
// GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << "}";
}
}  // namespace vuro

namespace vuro::testing {
namespace layout_test {
namespace {

using ::testing::ElementsAre;

class LayoutTest : public HostTest {
public:
    // The direction is set outside the host and would carry over into the next test, so it is put
    // back to left-to-right here.
    ~LayoutTest() override { app_set_rtl_for_locale(0); }

    // A native leaf that measures `size` whatever it is offered.
    NodeId leaf(double width, double height, LayoutParams params = {}, std::string_view kind = "test.leaf") {
        const NodeId node = host->create_node(kind, AnyBox(), std::make_shared<NativeLeafLayout>(), params, true, false,
                                              reactive_root_owner());
        // The fake looks up sizes by native handle, so the entry can be made only once the node
        // exists. Tests change it later to make a leaf grow or shrink.
        fake->handle_sizes[reinterpret_cast<std::uintptr_t>(host->node(node)->native_handle)] = {width, height};
        return node;
    }
    // Makes a node without a native view, so its children's frames include its own offset. The
    // children are attached in the order given, which is their order in the layout.
    NodeId box(SharedLayout layout, std::vector<NodeId> children, LayoutParams params = {}) {
        const NodeId node =
            host->create_node("vuro.layout", AnyBox(), std::move(layout), params, false, false, reactive_root_owner());
        for (NodeId child : children) host->append_child(node, child);
        return node;
    }
    // A node without a frame answers -1 in every field, which matches no expected rectangle and so
    // fails the comparison.
    Rect frame(NodeId node) { return host->frame_of(node).value_or(Rect{-1, -1, -1, -1}); }
    // The frame relative to another node's, both under the same native view.
    Rect frame_in(NodeId node, NodeId container) {
        const Rect inner = frame(node), outer = frame(container);
        return {inner.x - outer.x, inner.y - outer.y, inner.width, inner.height};
    }
    std::vector<Rect> frames(const std::vector<NodeId>& nodes) {
        std::vector<Rect> out;
        for (NodeId node : nodes) out.push_back(frame(node));
        return out;
    }
    // Attaches the finished tree and runs one pass. A second tree in the same test needs the first
    // one removed beforehand.
    void lay_out(NodeId top) {
        host->append_child(root, top);
        host->layout_pass();
    }
};

SharedLayout column(double spacing, StackAlignment alignment = StackAlignment::Start) {
    return std::make_shared<StackLayout>(spacing, alignment, StackAxis::Vertical);
}
SharedLayout row(double spacing, StackAlignment alignment = StackAlignment::Start) {
    return std::make_shared<StackLayout>(spacing, alignment, StackAxis::Horizontal);
}
SharedLayout fixed_frame(double width, double height) { return std::make_shared<FrameLayout>(width, height); }

// Each case builds a tree under the main root (800 by 600) and names the
// nodes whose frames, relative to the nearest native view, it expects.
struct LayoutCase {
    const char* name;
    // Plain function pointers, so the lambdas in the table capture nothing and reach the host only
    // through the test passed in. The order of the nodes returned must match the order of frames.
    std::vector<NodeId> (*build)(LayoutTest&);
    std::vector<Rect> frames;
};

TEST_F(LayoutTest, LayoutsPlaceNodesAtExactFrames) {
    const std::vector<LayoutCase> cases = {
        {"column with spacing",
         [](LayoutTest& t) {
             // The height is 20 + 10 + 30 = 60, and the width is that of the wider leaf.
             const NodeId a = t.leaf(100, 20), b = t.leaf(50, 30);
             const NodeId stack = t.box(column(10), {a, b});
             t.lay_out(stack);
             return std::vector{stack, a, b};
         },
         {{0, 0, 100, 60}, {0, 0, 100, 20}, {0, 30, 50, 30}}},
        {"row centred across",
         [](LayoutTest& t) {
             // The row is 30 high, so the 10 high leaf starts at (30 - 10) / 2 = 10. The second
             // starts after 40 plus the spacing of 5.
             const NodeId a = t.leaf(40, 10), b = t.leaf(60, 30);
             const NodeId stack = t.box(row(5, StackAlignment::Center), {a, b});
             t.lay_out(stack);
             return std::vector{stack, a, b};
         },
         {{0, 0, 105, 30}, {0, 10, 40, 10}, {45, 0, 60, 30}}},
        {"column aligned to the end",
         [](LayoutTest& t) {
             // The column is as wide as its widest child, 60, which puts the narrow one at 60 - 40
             // = 20.
             const NodeId a = t.leaf(40, 10), b = t.leaf(60, 30);
             const NodeId stack = t.box(column(0, StackAlignment::End), {a, b});
             t.lay_out(stack);
             return std::vector{a, b};
         },
         {{20, 0, 40, 10}, {0, 10, 60, 30}}},
        {"a spacer takes the rest of a row",
         [](LayoutTest& t) {
             // The flexible child gets 800 - 100 - 50 = 650, and it makes the row claim the full
             // width instead of its natural 150.
             const NodeId a = t.leaf(100, 20), b = t.leaf(50, 20);
             const NodeId spacer = t.box(std::make_shared<NaturalLayout>(), {}, {.flexible = 1});
             const NodeId stack = t.box(row(0), {a, spacer, b});
             t.lay_out(stack);
             return std::vector{stack, a, spacer, b};
         },
         {{0, 0, 800, 20}, {0, 0, 100, 20}, {100, 0, 650, 0}, {750, 0, 50, 20}}},
        {"filling and expanding children of a column",
         [](LayoutTest& t) {
             // The fixed leaf and the filler use 100 + 50 of the 300, and the two expanding boxes
             // share the other 150, 75 each. The filler keeps its measured 50, as the expanding
             // boxes leave nothing over.
             const NodeId fixed = t.leaf(50, 100);
             const NodeId first = t.box(std::make_shared<FillAllLayout>(), {}, {.expands_vertically = 1});
             const NodeId filler = t.leaf(50, 50, {.fills_remaining_height = 1});
             const NodeId second = t.box(std::make_shared<FillAllLayout>(), {}, {.expands_vertically = 1});
             const NodeId stack = t.box(column(0), {fixed, first, filler, second});
             t.lay_out(t.box(fixed_frame(100, 300), {stack}));
             return std::vector{stack, fixed, first, filler, second};
         },
         {{0, 0, 100, 300}, {0, 0, 50, 100}, {0, 100, 100, 75}, {0, 175, 50, 50}, {0, 225, 100, 75}}},
        {"transparent nodes are laid out through",
         [](LayoutTest& t) {
             // The group's children join the row as if they were its own, so the spacing of 1
             // applies inside the group too: 10 + 1 = 11, then 11 + 20 + 1 = 32.
             const NodeId a = t.leaf(10, 10), b = t.leaf(20, 10);
             const NodeId group = t.box(std::make_shared<NaturalLayout>(), {a, b}, {.transparent = 1});
             const NodeId c = t.leaf(30, 10);
             t.lay_out(t.box(row(1), {group, c}));
             return std::vector{a, b, c};
         },
         {{0, 0, 10, 10}, {11, 0, 20, 10}, {32, 0, 30, 10}}},
        {"first baselines line up, the rest is centred",
         [](LayoutTest& t) {
             // The baselines are 15 and 30, so the small text moves down by 15 to meet the big
             // one. The plain leaf has no baseline and is centred in the height of 40, also at 15.
             const NodeId text = t.leaf(40, 20, {}, "test.text");
             const NodeId big = t.leaf(40, 40, {}, "test.big");
             const NodeId plain = t.leaf(10, 10);
             const NodeId stack = t.box(row(0, StackAlignment::FirstBaseline), {text, big, plain});
             t.lay_out(stack);
             return std::vector{stack, text, big, plain};
         },
         {{0, 0, 90, 40}, {0, 15, 40, 20}, {40, 0, 40, 40}, {80, 15, 10, 10}}},
        {"padding offsets through a layout-only wrapper",
         [](LayoutTest& t) {
             // The insets add 10 above and below and 20 on either side. The wrapper has no view,
             // so the inner leaf's frame is (20, 20 + 10) and not (20, 10).
             const NodeId top = t.leaf(100, 20), inner = t.leaf(100, 20);
             const NodeId padded = t.box(std::make_shared<PaddingLayout>(Insets{10, 20, 10, 20}), {inner});
             t.lay_out(t.box(column(0), {top, padded}));
             return std::vector{padded, inner};
         },
         {{0, 20, 140, 40}, {20, 30, 100, 20}}},
        {"width limits",
         [](LayoutTest& t) {
             // Both limits reach the leaf itself: the wide one is cut from 100 to 50, the narrow
             // one stretched from 10 to 40.
             const NodeId wide = t.leaf(100, 20), narrow = t.leaf(10, 20);
             const NodeId capped = t.box(std::make_shared<MaxWidthLayout>(50), {wide});
             const NodeId floored = t.box(std::make_shared<MinWidthLayout>(40), {narrow});
             t.lay_out(t.box(column(0), {capped, floored}));
             return std::vector{capped, wide, floored, narrow};
         },
         {{0, 0, 50, 20}, {0, 0, 50, 20}, {0, 20, 40, 20}, {0, 20, 40, 20}}},
        {"an overlay centres and lets a larger child overhang",
         [](LayoutTest& t) {
             // Centring is not clamped: the large child starts at (100 - 140) / 2 = -20 and sticks
             // out equally on both sides.
             const NodeId small = t.leaf(40, 40), large = t.leaf(140, 20);
             const NodeId overlay = t.box(std::make_shared<OverlayLayout>(false, 4), {small, large});
             t.lay_out(t.box(fixed_frame(100, 100), {overlay}));
             return std::vector{overlay, small, large};
         },
         {{0, 0, 100, 100}, {30, 30, 40, 40}, {-20, 40, 140, 20}}},
        {"an aligned child larger than its box stays at the origin",
         [](LayoutTest& t) {
             // The small leaf lands in the far corner at (100 - 20, 50 - 20). The same sum gives
             // the large one x = -100, which is raised to 0, unlike in the overlay above; its y is
             // 50 + 30 = 80.
             const NodeId small = t.leaf(20, 20), large = t.leaf(200, 20);
             const NodeId corner = t.box(std::make_shared<AlignLayout>(8), {small});
             const NodeId clamped = t.box(std::make_shared<AlignLayout>(8), {large});
             t.lay_out(
                 t.box(column(0), {t.box(fixed_frame(100, 50), {corner}), t.box(fixed_frame(100, 50), {clamped})}));
             return std::vector{small, large};
         },
         {{80, 30, 20, 20}, {0, 80, 200, 20}}},
        {"aspect ratio and axis stretching",
         [](LayoutTest& t) {
             // A width of 100 at ratio 2 gives a height of 50. Below it, only the horizontal axis
             // is stretched, so the content becomes 100 wide and stays 10 high.
             const NodeId ratio = t.box(std::make_shared<AspectRatioLayout>(2.0), {});
             const NodeId content = t.leaf(10, 10);
             const NodeId stretched = t.box(std::make_shared<AxisFlagsLayout>(true, false), {content});
             t.lay_out(t.box(fixed_frame(100, 100),
                             {t.box(column(0), {t.box(std::make_shared<AlignLayout>(0), {ratio}), stretched})}));
             return std::vector{ratio, content};
         },
         {{0, 0, 100, 50}, {0, 50, 100, 10}}},
        {"a grid of uniform columns",
         [](LayoutTest& t) {
             // Columns are as wide as the widest item, 30, so the second item is stretched. Three
             // would need 110 of the 100 available, so the third item wraps to y = 10 + 5.
             const NodeId a = t.leaf(30, 10), b = t.leaf(20, 10), c = t.leaf(30, 10);
             const NodeId grid = t.box(std::make_shared<FlowLayout>(10, 5, 0, FlowLayout::Mode::Grid), {a, b, c});
             t.lay_out(t.box(fixed_frame(100, 100), {grid}));
             return std::vector{a, b, c};
         },
         {{0, 0, 30, 10}, {40, 0, 30, 10}, {0, 15, 30, 10}}},
        {"wrapping lines break before an item that does not fit",
         [](LayoutTest& t) {
             // 60 + 40 fits in 100.4 and the third item does not. The shorter first item sits at
             // the bottom of its line, at 20 - 10 = 10.
             const NodeId a = t.leaf(60, 10), b = t.leaf(40, 20), c = t.leaf(50, 10);
             const NodeId flow = t.box(std::make_shared<FlowLayout>(0, 0, 2, FlowLayout::Mode::Wrap), {a, b, c});
             t.lay_out(t.box(fixed_frame(100.4, 100), {flow}));
             return std::vector{a, b, c};
         },
         {{0, 10, 60, 10}, {60, 0, 40, 20}, {0, 20, 50, 10}}},
        {"an inset drops its vertical insets for content that asks",
         [](LayoutTest& t) {
             // The plain leaf with insets is 26 high, is raised to the minimum of 44 and centred
             // at 17. The asking leaf is found through a wrapper in between; its box loses the
             // minimum height along with the vertical insets, while the side insets of 4 stay.
             const NodeId plain = t.leaf(50, 10);
             const NodeId asking = t.leaf(50, 10, {.ignores_vertical_insets = 1});
             const Insets insets{8, 4, 8, 4};
             const NodeId kept = t.box(std::make_shared<InsetLayout>(insets, 44), {plain});
             const NodeId dropped =
                 t.box(std::make_shared<InsetLayout>(insets, 44), {t.box(std::make_shared<NaturalLayout>(), {asking})});
             t.lay_out(t.box(column(0), {kept, dropped}));
             return std::vector{kept, plain, dropped, asking};
         },
         {{0, 0, 58, 44}, {4, 17, 50, 10}, {0, 44, 58, 10}, {4, 44, 50, 10}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own backend and host, so handles, sizes and earlier trees cannot
        // affect the next one. The root has to be read again, as it belongs to the new host.
        auto backend = std::make_unique<FakeBackend>();
        fake = backend.get();
        host = std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600);
        root = host->root_node();
        // Must be set before the build function runs, because that function also does the layout
        // pass.
        fake->kind_baselines = {{"test.text", 15.0}, {"test.big", 30.0}};
        EXPECT_EQ(frames(c.build(*this)), c.frames);
    }
}

TEST_F(LayoutTest, RightToLeftMirrorsPlacementsButNotPanes) {
    app_set_rtl_for_locale(1);
    const NodeId a = leaf(10, 10), b = leaf(30, 10);
    const NodeId stack = box(row(0), {a, b});
    const NodeId first_top = box(fixed_frame(200, 50), {stack});
    lay_out(first_top);
    // Mirrored within the 200 the row is given, not its natural 40: the first leaf starts at 200 -
    // 10 = 190, the next at 190 - 30 = 160.
    EXPECT_EQ(frame_in(a, stack), (Rect{190, 0, 10, 10}));
    EXPECT_EQ(frame_in(b, stack), (Rect{160, 0, 30, 10}));
    host->remove_node(first_top);  // the root lays out only its first child

    // A row wider than its sideways scroll fills the scroll's content from
    // its origin; its items are mirrored within the row, the first at the
    // right end, where the viewer starts reading.
    const NodeId first = leaf(150, 10), last = leaf(150, 10);
    const NodeId tabs = box(row(0), {first, last});
    const NodeId sideways =
        host->create_node("vuro.scroll", AnyBox(), std::make_shared<ScrollLayout>(ScrollLayout::Axis::Horizontal), {},
                          true, false, reactive_root_owner());
    host->append_child(sideways, tabs);
    const NodeId scroll_top = box(fixed_frame(100, 10), {sideways});
    lay_out(scroll_top);
    // The content is 150 + 150 wide although the viewport is only 100.
    EXPECT_EQ(host->node(sideways)->content_size, (Size{300, 10}));
    EXPECT_EQ(frame(tabs), (Rect{0, 0, 300, 10}));  // inside the scroll's own view
    EXPECT_EQ(frame(first), (Rect{150, 0, 150, 10}));
    EXPECT_EQ(frame(last), (Rect{0, 0, 150, 10}));
    host->remove_node(scroll_top);

    auto split = std::make_shared<RefCell<SplitState>>();
    const NodeId sidebar = leaf(10, 10), second = leaf(10, 10), content = leaf(10, 10);
    {
        // The braces end the mutable borrow before the layout pass needs the shared state.
        auto state = split->borrow_mut();
        state->mode = 0;
        state->sidebar = sidebar;
        state->secondary = second;
    }
    const NodeId panes = box(std::make_shared<SplitLayout>(split), {sidebar, second, content});
    lay_out(box(fixed_frame(1000, 100), {panes}));
    // All panes are expected at x 0, so only the widths tell them apart: 240 + 300 + 459 is 999 of
    // the 1000 offered.
    EXPECT_THAT(std::vector({frame_in(sidebar, panes), frame_in(second, panes), frame_in(content, panes)}),
                ElementsAre(Rect{0, 0, 240, 100}, Rect{0, 0, 300, 100}, Rect{0, 0, 459, 100}));
}

TEST_F(LayoutTest, ScrollContentIsAtLeastTheViewport) {
    const NodeId tall = leaf(80, 200), short_content = leaf(80, 20);
    const NodeId down =
        host->create_node("vuro.scroll", AnyBox(), std::make_shared<ScrollLayout>(ScrollLayout::Axis::Vertical), {},
                          true, false, reactive_root_owner());
    // The same layout on a node without a native view: it still works out a content size, but
    // there is no view to report an extent to.
    const NodeId other = box(std::make_shared<ScrollLayout>(ScrollLayout::Axis::Vertical), {short_content});
    host->append_child(down, tall);
    lay_out(box(column(0), {box(fixed_frame(100, 50), {down}), box(fixed_frame(100, 50), {other})}));
    EXPECT_EQ(frame(tall), (Rect{0, 0, 100, 200}));  // inside the scroll's own view
    EXPECT_EQ(host->node(down)->content_size, (Size{100, 200}));
    // The content is only 20 high, so its size is raised to the viewport's 50.
    EXPECT_EQ(host->node(other)->content_size, (Size{100, 50}));
    EXPECT_THAT(fake->calls_of("tk_set_scroll_extent"),
                ElementsAre("tk_set_scroll_extent(" + view_of(down) + ", 100, 200)"));
}

TEST_F(LayoutTest, MeasurementsAreCachedPerQuantisedProposal) {
    const NodeId content = leaf(10, 10);
    const NodeId wrapper = box(std::make_shared<NaturalLayout>(), {content});
    NativeLayout& engine = *host;
    engine.reset_layout_counts();
    // The two widths differ by 0.03 and fall on the same key, so the second call is answered from
    // the cache.
    engine.measure_node(wrapper, {100.01, std::nullopt});
    engine.measure_node(wrapper, {100.04, std::nullopt});
    EXPECT_EQ(engine.layout_counts().measured, 2u);  // the wrapper and its leaf, once each
    for (double width : {1.0, 2.0, 3.0, 4.0}) engine.measure_node(wrapper, {width, std::nullopt});
    // Four further widths leave one entry, so the cache does not grow with the number of proposals
    // tried.
    EXPECT_EQ(host->node(wrapper)->measure_cache.size(), 1u);
    // No limit and a width too large for the key share the highest value, and negative widths
    // count as 0.
    EXPECT_EQ(layout_dimension_key(std::nullopt), UINT64_MAX);
    EXPECT_EQ(layout_dimension_key(-3), 0u);
    EXPECT_EQ(layout_dimension_key(0.05), 1u);
    EXPECT_EQ(layout_dimension_key(1e300), UINT64_MAX);
}

TEST_F(LayoutTest, NativeViewsMoveOnlyPastAQuarterPixelAndCanvasesHearOfIt) {
    const NodeId a = leaf(10, 10);
    const NodeId canvas = host->create_node("vuro.canvas", AnyBox(), std::make_shared<NativeLeafLayout>(), {}, true,
                                            false, reactive_root_owner());
    const NodeId gap = box(std::make_shared<FrameLayout>(std::nullopt, 5.0), {});
    const NodeId stack = box(column(0), {gap, a, canvas});
    lay_out(stack);
    // Drops whatever the first pass queued, requested or recorded, so the checks below see only
    // later passes.
    tree_action_queue_clear();
    tree_core_state().turn_requested = false;
    fake->clear_calls();

    host->merge_layout_params(gap, {});
    // Swapping the layout in place goes past the host, which learns of it only through the
    // invalidate call that follows.
    const_cast<TreeNode*>(host->node(gap))->layout = std::make_shared<FrameLayout>(std::nullopt, 5.2);
    host->invalidate_layout(gap);
    host->layout_pass();
    // A shift of 0.2 is too small to move the native views, yet the tree's own frame already holds
    // the exact 5.2.
    EXPECT_TRUE(fake->calls_of("tk_set_frame").empty());
    EXPECT_EQ(frame(a), (Rect{0, 5.2, 10, 10}));
    EXPECT_FALSE(tree_core_state().turn_requested);

    const_cast<TreeNode*>(host->node(gap))->layout = std::make_shared<FrameLayout>(std::nullopt, 9.0);
    host->invalidate_layout(gap);
    host->layout_pass();
    // One call each for the leaf and the canvas. Only the canvas is also sent an event, and that
    // event asks for a turn so it gets delivered.
    EXPECT_EQ(fake->calls_of("tk_set_frame").size(), 2u);
    EXPECT_TRUE(tree_core_state().turn_requested);
    const auto queued = tree_core_state().actions.borrow();
    ASSERT_EQ(queued->size(), 1u);
    EXPECT_EQ(queued->front().node, canvas.pack());
    EXPECT_NE(queued->front().event.get<PieceEvent::Resized>(), nullptr);
}

TEST_F(LayoutTest, OneChangedLeafLaysOutOnlyItsPath) {
    // Ten columns of ten rows of ten leaves, every node without a view of its own.
    std::vector<NodeId> columns;
    std::vector<NodeId> changed_row;
    for (int i = 0; i < 10; ++i) {
        std::vector<NodeId> rows;
        for (int j = 0; j < 10; ++j) {
            std::vector<NodeId> leaves;
            for (int k = 0; k < 10; ++k) leaves.push_back(leaf(5, 5));
            // Any inner row would do; this one has siblings before and after it at each level.
            if (i == 3 && j == 4) changed_row = leaves;
            rows.push_back(box(row(1), leaves));
        }
        columns.push_back(box(column(1), rows));
    }
    lay_out(box(row(2), columns));
    NativeLayout& engine = *host;
    // The counters are cleared first so they cover one pass only. The new size is put straight
    // into the fake's table, so the leaf must be invalidated or its cached measurement would be
    // used.
    const auto resize = [&](NodeId node, Size size) {
        engine.reset_layout_counts();
        fake->clear_calls();
        fake->handle_sizes[reinterpret_cast<std::uintptr_t>(host->node(node)->native_handle)] = size;
        host->invalidate_layout(node);
        host->layout_pass();
    };

    // A leaf that shrinks inside its row moves nothing else: placed are the
    // root, the outer row, one column, one row and the leaf; the other nine
    // children at each level are passed over without their subtrees.
    const Rect before = frame(changed_row[2]);
    // Only the height drops, and the other nine leaves keep the row 5 high. The row's size is
    // therefore unchanged and the effect stops there.
    resize(changed_row[2], {5, 3});
    EXPECT_EQ(frame(changed_row[2]), (Rect{before.x, before.y, 5, 3}));
    EXPECT_EQ(engine.layout_counts().placed, 5u);
    // Nine siblings at each of three levels: columns, rows and leaves.
    EXPECT_EQ(engine.layout_counts().skipped, 27u);
    EXPECT_EQ(fake->calls_of("tk_set_frame").size(), 1u);

    // One that grows pushes its later siblings along.
    const double next_x = frame(changed_row[3]).x;
    resize(changed_row[2], {9, 5});
    // The leaf grew from 5 to 9 wide, so the next one moves by 4.
    EXPECT_EQ(frame(changed_row[3]).x, next_x + 4);
}

}  // namespace
}  // namespace layout_test
}  // namespace vuro::testing
