// Each builder operation against the node it makes around a 40 by 10 leaf:
// its kind, its container props, its layout flags and where a layout pass
// under an 800 by 600 root puts it and the leaf.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "pieces_fixture.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"

namespace vuro::pieces {
namespace modifier_nodes_test {
namespace {

using testing::Leaf;
using testing::PiecesTest;

// Uses a different kind from Leaf, so a test can give it a size of its own through kind_sizes and
// find it beside the label.
struct BigLeaf {
    NodeId build(NodeId parent) && { return app_mount_leaf_node(parent, "vuro.image", AnyBox(), {}, 0); }
};

constexpr Color kRed{1, 0, 0, 1};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the table below. The leaf's rectangle is relative to its direct parent, which is not
// the outermost node when two operations are chained. Boundary and params are compared for every
// row, so leaving them out still claims the default values. Props are compared only when given.
struct Case {
    std::string name;
    std::function<DecoratedBuilder<Leaf>(DecoratedBuilder<Leaf>)> decorate;
    std::string_view kind;                // of the outermost node
    Size outer_size;                      // of the outermost node
    Rect leaf;                            // the leaf in its parent
    std::optional<ContainerProps> props;  // of the outermost node
    bool boundary = false;
    LayoutParams params{};
};

// Expected layout flags for the fill cases; the other cases expect a default LayoutParams.
LayoutParams filling(bool width, bool height) {
    LayoutParams params;
    params.expands_horizontally = width;
    params.expands_vertically = height;
    return params;
}

class ModifierNodesTest : public PiecesTest {};

// Each operation wraps the piece built so far, so the last one called is the outermost node. The
// sizes follow from the 40 by 10 leaf: padding of 8 all round gives a width of 40 + 16 = 56, and
// the fixed height of 32 around it then overrides the 26 the padding would have.
TEST_F(ModifierNodesTest, EachOperationMakesItsNode) {
    using B = DecoratedBuilder<Leaf>;
    // In the first row, 10 is the padding above and below and 5 the padding at the sides, giving
    // 50 by 30. Enumeration values out of range fall back to the last choice: step 9 pads by 24
    // like ExtraLarge, alignment 200 acts as the far corner and axis 3 fills both ways. A NaN
    // maximum sets no limit, whereas a frame turns negative and NaN sizes into 0. Fixing both
    // sides makes a layout boundary, but fixing one does not.
    const std::vector<Case> cases = {
        {"padding", [](B b) { return std::move(b).padding(10, 5, 10, 5); }, "vuro.layout", {50, 30}, {5, 10, 40, 10}},
        {"padding_all", [](B b) { return std::move(b).padding_all(3); }, "vuro.layout", {46, 16}, {3, 3, 40, 10}},
        {"padding_step 0",
         [](B b) { return std::move(b).padding_step(SpacingStep::ExtraSmall); },
         "vuro.layout",
         {48, 18},
         {4, 4, 40, 10}},
        {"padding_step 4",
         [](B b) { return std::move(b).padding_step(SpacingStep::ExtraLarge); },
         "vuro.layout",
         {88, 58},
         {24, 24, 40, 10}},
        {"padding_step past the scale",
         [](B b) { return std::move(b).padding_step(static_cast<SpacingStep>(9)); },
         "vuro.layout",
         {88, 58},
         {24, 24, 40, 10}},
        {"align 4 in a frame",
         [](B b) { return std::move(b).align(4).fixed_size(100, 50); },
         "vuro.layout",
         {100, 50},
         {30, 20, 40, 10},
         std::nullopt,
         true},
        {"align past 8 in a frame",
         [](B b) { return std::move(b).align(200).fixed_size(100, 50); },
         "vuro.layout",
         {100, 50},
         {60, 40, 40, 10},
         std::nullopt,
         true},
        {"fill both",
         [](B b) { return std::move(b).fill(FillAxis::Both); },
         "vuro.layout",
         {800, 600},
         {0, 0, 800, 600},
         std::nullopt,
         false,
         filling(true, true)},
        {"fill horizontal",
         [](B b) { return std::move(b).fill(FillAxis::Horizontal); },
         "vuro.layout",
         {800, 10},
         {0, 0, 800, 10},
         std::nullopt,
         false,
         filling(true, false)},
        {"fill vertical",
         [](B b) { return std::move(b).fill(FillAxis::Vertical); },
         "vuro.layout",
         {40, 600},
         {0, 0, 40, 600},
         std::nullopt,
         false,
         filling(false, true)},
        {"fill with an axis past the enumeration",
         [](B b) { return std::move(b).fill(static_cast<FillAxis>(3)); },
         "vuro.layout",
         {800, 600},
         {0, 0, 800, 600},
         std::nullopt,
         false,
         filling(true, true)},
        {"max_width", [](B b) { return std::move(b).max_width(30); }, "vuro.layout", {30, 10}, {0, 0, 30, 10}},
        {"max_width NaN", [](B b) { return std::move(b).max_width(kNaN); }, "vuro.layout", {40, 10}, {0, 0, 40, 10}},
        {"min_width", [](B b) { return std::move(b).min_width(100); }, "vuro.layout", {100, 10}, {0, 0, 100, 10}},
        {"fixed_width keeps the height",
         [](B b) { return std::move(b).fixed_width(120); },
         "vuro.layout",
         {120, 10},
         {0, 0, 120, 10}},
        {"fixed_height", [](B b) { return std::move(b).fixed_height(32); }, "vuro.layout", {40, 32}, {0, 0, 40, 32}},
        {"fixed_size",
         [](B b) { return std::move(b).fixed_size(120, 30); },
         "vuro.layout",
         {120, 30},
         {0, 0, 120, 30},
         std::nullopt,
         true},
        {"frame sanitises",
         [](B b) { return std::move(b).frame(-5.0, kNaN); },
         "vuro.layout",
         {0, 0},
         {0, 0, 0, 0},
         std::nullopt,
         true},
        {"padding inside a fixed height",
         [](B b) { return std::move(b).padding_all(8).fixed_height(32); },
         "vuro.layout",
         {56, 32},
         {8, 8, 40, 10}},
        {"background",
         [](B b) { return std::move(b).background(kRed); },
         "vuro.container",
         {40, 10},
         {0, 0, 40, 10},
         ContainerProps{1, kRed, 0, 0, ContainerStyle::None}},
        {"corner_radius",
         [](B b) { return std::move(b).corner_radius(6); },
         "vuro.container",
         {40, 10},
         {0, 0, 40, 10},
         ContainerProps{0, {0, 0, 0, 0}, 6, 1, ContainerStyle::None}},
        {"card_style",
         [](B b) { return std::move(b).card_style(10, ContainerStyle::Card); },
         "vuro.container",
         {40, 10},
         {0, 0, 40, 10},
         ContainerProps{0, {0, 0, 0, 0}, 10, 1, ContainerStyle::Card}},
        {"opacity",
         [](B b) { return std::move(b).opacity(0.5); },
         "vuro.container",
         {40, 10},
         {0, 0, 40, 10},
         ContainerProps{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what earlier cases recorded, so the props found below can only come from this
        // case.
        container_props.clear();
        const NodeId outer = mount(c.decorate(decorate(Leaf{})));
        // Frames are read from the layout pass, so it has to come after mounting and before the
        // size checks.
        lay_out(800, 600);
        EXPECT_EQ(kind(outer), c.kind);
        EXPECT_EQ(frame(outer).width, c.outer_size.width);
        EXPECT_EQ(frame(outer).height, c.outer_size.height);
        EXPECT_EQ(node(outer).layout_boundary, c.boundary);
        EXPECT_EQ(node(outer).layout_params, c.params);
        // The opacity case expects default props, which shows that opacity is not carried in them.
        if (c.props) {
            ASSERT_TRUE(container_props.contains(outer));
            EXPECT_EQ(container_props[outer], *c.props);
        }
        // Goes down through the wrappers to the label. This relies on each wrapper having exactly
        // one child, which holds for the operations in the table.
        NodeId leaf = outer;
        while (kind(leaf) != "vuro.label") leaf = only_child(leaf);
        const Rect at = frame(leaf);
        // Compared as one vector, so a failure prints all four numbers together.
        EXPECT_EQ((std::vector<double>{at.x, at.y, at.width, at.height}),
                  (std::vector<double>{c.leaf.x, c.leaf.y, c.leaf.width, c.leaf.height}));
        // Clears the root, so the next case is laid out without this one beside it.
        tree_remove_node(outer);
    }
}

// The ratio is width over height, and the side that runs out first sets the size. In 400 by 100
// the height limits it, giving 100 * 2 = 200 wide. In 100 by 400 the width does, giving 100 / 2 =
// 50 high. The align step lies between because a fixed frame stretches its direct child to the
// full frame.
TEST_F(ModifierNodesTest, AspectRatioKeepsTheRatioInsideTheProposal) {
    const NodeId wide = mount(decorate(Leaf{}).aspect_ratio(2).align(0).fixed_size(400, 100));
    lay_out(800, 600);
    // The nodes from the outside in are the fixed frame, the alignment and the ratio, so two steps
    // down reach the ratio.
    const NodeId ratio = only_child(only_child(wide));
    EXPECT_EQ(frame(ratio).width, 200);
    EXPECT_EQ(frame(ratio).height, 100);
    tree_remove_node(wide);

    const NodeId tall = mount(decorate(Leaf{}).aspect_ratio(2).align(0).fixed_size(100, 400));
    lay_out(800, 600);
    EXPECT_EQ(frame(only_child(only_child(tall))).height, 50);
}

// The overlay of 80 by 20 is larger than the 40 by 10 piece and does not enlarge it. Alignment 8
// puts the far corners together at 40 - 80 = -40 and 10 - 20 = -10, alignment 4 centres at half of
// that, and 0 starts at the origin. Negative offsets are kept.
TEST_F(ModifierNodesTest, OverlaySizesByThePieceAndAlignsTheOverlayUnclamped) {
    // The size is set by kind and has to be in place before the layout pass measures the overlay.
    fake->kind_sizes["vuro.image"] = {80, 20};
    for (const auto& [alignment, x, y] : {std::tuple{std::uint8_t{8}, -40.0, -10.0}, {4, -20.0, -5.0}, {0, 0.0, 0.0}}) {
        // Converted to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int(alignment));
        const NodeId outer = mount(decorate(Leaf{}).overlay(BigLeaf{}, alignment));
        lay_out(800, 600);
        EXPECT_EQ(kind(outer), "vuro.container");
        EXPECT_EQ(frame(outer).width, 40);
        EXPECT_EQ(frame(outer).height, 10);
        // The piece is the first child and the overlay the second, an order the index used below
        // depends on.
        ASSERT_EQ(children(outer).size(), 2u);
        EXPECT_EQ(kind(children(outer)[0]), "vuro.label");
        const Rect overlay = frame(children(outer)[1]);
        EXPECT_EQ(overlay.x, x);
        EXPECT_EQ(overlay.y, y);
        tree_remove_node(outer);
    }
}

// The hook receives the container that is also the outermost node, and whatever it renders there
// becomes a sibling after the piece. The 8 aligns those nodes as it does for an overlay, so the 80
// wide child starts at 40 - 80 = -40 while the container keeps the piece's width.
TEST_F(ModifierNodesTest, ContainerHookAddsItsNodesOverThePiece) {
    fake->kind_sizes["vuro.image"] = {80, 20};
    std::optional<NodeId> hooked;
    const NodeId outer = mount(decorate(Leaf{}).container_hook(
        [&](NodeId container) {
            hooked = container;
            render_piece(BigLeaf{}, container);
        },
        8));
    lay_out(800, 600);
    EXPECT_EQ(hooked, outer);
    ASSERT_EQ(children(outer).size(), 2u);
    EXPECT_EQ(frame(outer).width, 40);
    EXPECT_EQ(frame(children(outer)[1]).x, -40);
}

}  // namespace
}  // namespace modifier_nodes_test
}  // namespace vuro::pieces
