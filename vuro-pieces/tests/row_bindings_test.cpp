// The progress ring a list row draws and the nav menu's pane byte: what each
// sends to its node, and that an unchanged value sends nothing.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/pieces/bindings/nav_menu_flag.hpp"
#include "vuro/pieces/bindings/row_progress_ring.hpp"

namespace vuro::pieces {
namespace row_bindings_test {
namespace {

using testing::PiecesTest;

// Checks the ring first as plain functions, from a canvas size, fraction and colour to a single
// stroked arc, and from a row's entries to its fraction. The later tests bind a ring and a menu
// flag to nodes on the recording backend and count what is sent as signals change. The helper here
// unwraps the arc; it returns a reference into the list, so the list must outlive it, and it
// throws if the first command is not a stroked arc.
const CanvasShape::Arc& arc_of(const std::vector<CanvasCommand>& commands) {
    const auto& stroke = std::get<CanvasCommand::StrokeShape>(commands.at(0).value);
    return std::get<CanvasShape::Arc>(stroke.shape.value);
}

TEST(RowProgressRingTest, TheSweepFollowsTheClampedFractionFromTheTop) {
    struct Case {
        double fraction;
        double sweep;
    };
    // The fraction is held between 0 and 1 and multiplied by 360: 0.25 gives 90, 1.7 becomes 1 and
    // gives 360, -0.3 gives 0. NaN counts as 0.
    for (const Case& c : std::vector<Case>{{0.25, 90}, {1.7, 360}, {-0.3, 0}, {std::nan(""), 0}, {1, 360}}) {
        const auto commands = row_progress_ring_commands(Size{20, 20}, c.fraction, std::nullopt);
        // A zero sweep still yields its one command.
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(arc_of(commands).start_angle, -90.0);
        EXPECT_EQ(arc_of(commands).sweep_angle, c.sweep) << c.fraction;
    }
}

TEST(RowProgressRingTest, TheArcIsTwoUnitsSmallerThanTheCanvasAndBlueWithoutARowColour) {
    struct Case {
        std::optional<Size> frame;
        double width, height;
    };
    // Two units come off each side length, 20 by 16 giving 18 by 14, and the result stops at 0: 1
    // - 2 does not go negative. A canvas with no frame yet is treated as empty.
    for (const Case& c : std::vector<Case>{{Size{20, 16}, 18, 14}, {Size{1, 1}, 0, 0}, {std::nullopt, 0, 0}}) {
        const auto commands = row_progress_ring_commands(c.frame, 0.5, std::nullopt);
        const CanvasShape::Arc& arc = arc_of(commands);
        EXPECT_EQ(arc.width, c.width);
        EXPECT_EQ(arc.height, c.height);
    }
    const auto blue = row_progress_ring_commands(Size{4, 4}, 0.5, std::nullopt);
    const auto& stroke = std::get<CanvasCommand::StrokeShape>(blue[0].value);
    // Half of a stroke this wide lies outside its path, one unit on each side, which is why the
    // arc is two units smaller than the canvas.
    EXPECT_EQ(stroke.style.width, 2.0);
    EXPECT_EQ(std::get<CanvasPaint::Solid>(stroke.paint.value).color, (Color{10.0 / 255, 132.0 / 255, 1, 1}));
    const Color red{1, 0, 0, 1};
    const auto tinted = row_progress_ring_commands(Size{4, 4}, 0.5, red);
    EXPECT_EQ(std::get<CanvasPaint::Solid>(std::get<CanvasCommand::StrokeShape>(tinted[0].value).paint.value).color,
              red);
}

TEST(RowProgressRingTest, TheFractionIsTheFirstEntryOfTheRowWithAValue) {
    // The flag tells whether the entry has a value, so the 0.9 of "a" is ignored. Row "b" appears
    // twice and its first entry, 0.4, wins.
    const std::vector<RowIndicator> entries{{"a", false, 0.9}, {"b", true, 0.4}, {"b", true, 0.8}};
    EXPECT_EQ(row_indicator_fraction(std::string("b"), entries), 0.4);
    EXPECT_EQ(row_indicator_fraction(std::string("a"), entries), 0) << "no value";
    EXPECT_EQ(row_indicator_fraction(std::string("c"), entries), 0) << "no entry";
    EXPECT_EQ(row_indicator_fraction(std::nullopt, entries), 0) << "a header row";
}

TEST_F(PiecesTest, ARowRingRedrawsOnlyWhenItsCommandsChange) {
    const NodeId canvas = app_mount_leaf_node(root, "vuro.canvas", AnyBox(), {}, 0);
    const auto row = signal(ListRow<std::uint64_t>{});
    const auto id = signal(std::optional<std::string>("r"));
    const auto value = signal(0.5);
    with_owner(owner, [&] {
        bind_row_progress_ring<std::uint64_t>(
            canvas, row, [id] { return id.get(); }, RowIndicatorSource([value] {
                return std::vector<RowIndicator>{{"r", true, value.get()}};
            }));
    });
    EXPECT_EQ(fake->calls_of("tk_set_canvas_commands").size(), 1u) << "the first run draws";
    set(value, 0.5);
    set(value, 2.0);
    set(value, 3.0);  // still a full ring
    // Setting 0.5 again changes nothing, 2.0 clamps to a full ring and draws, and 3.0 clamps to
    // the same commands, so only one call is added.
    EXPECT_EQ(fake->calls_of("tk_set_canvas_commands").size(), 2u);
    set(id, std::optional<std::string>());
    // Without an id the fraction falls to 0, which is a new set of commands.
    EXPECT_EQ(fake->calls_of("tk_set_canvas_commands").size(), 3u);
}

TEST_F(PiecesTest, TheNavMenuFlagIsSentOnceWhenFixedAndOnChangeWhenComputed) {
    const NodeId fixed = app_mount_leaf_node(root, "vuro.nav_menu", AnyBox(), {}, 0);
    const NodeId computed = app_mount_leaf_node(root, "vuro.nav_menu", AnyBox(), {}, 0);
    // Removes what mounting may have recorded, so that only the bindings' own updates remain.
    fake->updates.clear();
    const auto open = signal(std::uint8_t{1});
    with_owner(owner, [&] {
        bind_nav_menu_flag(fixed, std::uint8_t{0});
        bind_nav_menu_flag(computed, SharedFn<std::uint8_t()>([open] { return open.get(); }));
    });
    set(open, std::uint8_t{1});
    set(open, std::uint8_t{0});
    // The fixed flag sends 0, the first run of the computed one sends 1, setting 1 again sends
    // nothing and the change sends the last 0.
    EXPECT_EQ(updates_of<std::uint8_t>(), (std::vector<std::uint8_t>{0, 1, 0}));
}

}  // namespace
}  // namespace row_bindings_test
}  // namespace vuro::pieces
