/*
 * Checks the per-window ambient values of the core: size class, safe area, shields and frame
 * callbacks. The fixture clears the thread's core state around each test and installs a fake tree
 * where a test needs one. Effects log what they read, and reactive_drain marks the points at which
 * pending reruns must have happened, so the logs show both the values and how often they changed.
 */
#include "vuro/core/ambient.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/testing/support.hpp"

namespace vuro {
namespace ambient_test {
namespace {

using ::testing::ElementsAre;

constexpr SizeClass kCompact{WidthClass::Compact, HeightClass::Compact};
constexpr SizeClass kMedium{WidthClass::Medium, HeightClass::Medium};
constexpr SizeClass kWide{WidthClass::Large, HeightClass::Expanded};

class AmbientTest : public ::testing::Test {
protected:
    AmbientTest() { reset(); }
    ~AmbientTest() override {
        // The tree goes before the state is cleared, so nothing it does on the way out leaves
        // records for the next test.
        tree_install(nullptr);
        reset();
    }
    // The core state belongs to the thread and outlives a single test, so leftovers would leak
    // from one test into the next.
    static void reset() {
        CoreThreadState& state = tree_core_state();
        state.ambient.borrow_mut()->clear();
        state.size_adjustments.borrow_mut()->clear();
        state.stashed_safe_area.reset();
        state.shields.borrow_mut()->clear();
        state.frame_callbacks.borrow_mut()->clear();
        state.build_parent.reset();
    }
    NodeId install() {
        fake = testing::install_fake_tree();
        return tree_root_node();
    }
    // Counts the layout passes that reach the root's child.
    struct CountingLayout final : LayoutAlgorithm {
        // Mutable because layouts are placed through a const method.
        mutable int places = 0;
        Size measure(LayoutContext&, const std::vector<NodeId>&, ProposedSize) const override { return {}; }
        void place(LayoutContext&, const std::vector<NodeId>&, Rect) const override { places += 1; }
        std::optional<double> baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const override {
            return std::nullopt;
        }
    };
    // Mounts a counting child, lets its first layout settle and sets the count back to zero, then
    // marks everything dirty without running a pass. Whatever pass comes next shows up as exactly
    // one placement.
    std::shared_ptr<CountingLayout> dirty_layout(NodeId root) {
        auto layout = std::make_shared<CountingLayout>();
        app_mount_layout_node(root, layout, {}, 0);
        tree_relayout_now();
        layout->places = 0;
        with_tree([](TreeHost& tree) {
            tree.invalidate_all_layout();
            tree.mark_layout_dirty();
        });
        return layout;
    }

    FakeBackend* fake = nullptr;
};

TEST_F(AmbientTest, AdjustmentsApplyToTheirWindowOnly) {
    const NodeId root = install();
    const NodeId other{7, 70};
    auto& adjustments = *tree_core_state().size_adjustments.borrow_mut();
    adjustments.push_back({1280, 720, std::nullopt, 200});
    // Matches only the second window: 500 plus 500 gives a height of 1000, which is Expanded. The
    // main window at the same size stays Medium.
    adjustments.push_back({1000, 500, other, 500});
    struct Case {
        NodeId window;
        double width, height;
        HeightClass expected;
    };
    const Case cases[] = {
        {root, 1280, 720, HeightClass::Expanded},   // 920 on the main window
        {other, 1280, 720, HeightClass::Medium},    // the window-less entry is the main window's
        {root, 1280, 720.5, HeightClass::Medium},   // sizes match exactly or not at all
        {other, 1000, 500, HeightClass::Expanded},  // an entry with a window
        {root, 1000, 500, HeightClass::Medium},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app_size_class_for(c.window, c.width, c.height).height, c.expected) << c.width << "x" << c.height;
    // Only the entry that names this window goes; the one without a window remains.
    app_ambient_forget_adjustments(other);
    EXPECT_EQ(tree_core_state().size_adjustments.borrow()->size(), 1u);
}

TEST_F(AmbientTest, AnOverrideHoldsUntilClearedThenTheLastMeasurementApplies) {
    EXPECT_EQ(app_window_size_class(), std::nullopt);  // no tree yet
    const NodeId root = install();
    std::vector<std::string> seen;
    // The effect runs once on creation, before anything is measured, which gives the first "none".
    reactive_effect_new(
        [&] {
            const auto size_class = app_window_size_class();
            seen.push_back(size_class ? size_class_debug(*size_class) : "none");
        },
        0);
    app_ambient_clear_size_class_override();  // nothing measured: stays none
    app_ambient_set_measured_size_class(root, kMedium);
    reactive_drain();
    // The override and the wide measurement are drained together and log Compact once. The
    // measurement is kept behind the override and appears when that is cleared, without being
    // measured again.
    app_ambient_override_size_class(kCompact);
    app_ambient_set_measured_size_class(root, kWide);
    reactive_drain();
    EXPECT_EQ(app_ambient_size_class_untracked(root), kCompact);
    app_ambient_clear_size_class_override();
    reactive_drain();
    EXPECT_THAT(seen,
                ElementsAre("none", size_class_debug(kMedium), size_class_debug(kCompact), size_class_debug(kWide)));
}

TEST_F(AmbientTest, OnlyAChangedClassRunsTheLayoutPass) {
    const NodeId root = install();
    app_ambient_set_measured_size_class(root, kMedium);
    // Prepared after the first measurement, so that its layout pass is not counted.
    const auto layout = dirty_layout(root);
    app_ambient_set_measured_size_class(root, kMedium);
    EXPECT_EQ(layout->places, 0);
    // No drain is needed before the check: the pass runs inside the call that changes the class.
    app_ambient_set_measured_size_class(root, kWide);
    EXPECT_EQ(layout->places, 1);
}

TEST_F(AmbientTest, NewRecordsStartWithTheStashedThenTheEnvironmentSafeArea) {
    testing::ScopedEnv env;
    env.set("VURO_SAFE_AREA_TOP", "24");
    // The stash serves one record only. The first takes 10, 1, 2, 3, the second falls back to the
    // environment's top of 24, and reading the first again shows that an existing record keeps its
    // values.
    app_ambient_stash_safe_area({10, 1, 2, 3});
    EXPECT_EQ(app_ambient_record(NodeId{1, 1}).safe_area.get_untracked(), (SafeAreaInsets{10, 1, 2, 3}));
    EXPECT_EQ(app_ambient_record(NodeId{1, 2}).safe_area.get_untracked(), (SafeAreaInsets{24, 0, 0, 0}));
    EXPECT_EQ(app_ambient_record(NodeId{1, 1}).safe_area.get_untracked(), (SafeAreaInsets{10, 1, 2, 3}));
    // A value that is not a number counts as no inset.
    env.set("VURO_SAFE_AREA_TOP", "tall");
    EXPECT_EQ(app_ambient_record(NodeId{1, 3}).safe_area.get_untracked(), (SafeAreaInsets{0, 0, 0, 0}));
    // Once forgotten, the record is built anew; the stash is used up by then, so it starts from
    // zero.
    app_ambient_forget(NodeId{1, 1});
    EXPECT_EQ(app_ambient_record(NodeId{1, 1}).safe_area.get_untracked(), (SafeAreaInsets{0, 0, 0, 0}));
}

TEST_F(AmbientTest, ShieldReadersRerunWhenNotified) {
    std::vector<bool> seen;
    reactive_effect_new([&] { seen.push_back(app_shield_active()); }, 0);
    tree_core_state().shields.borrow_mut()->push_back(NodeId{3, 3});
    // The shield list is a plain cell that effects cannot follow, so a change to it has to be
    // announced.
    app_shield_notify();
    reactive_drain();
    EXPECT_THAT(seen, ElementsAre(false, true));
}

TEST_F(AmbientTest, FrameCallbacksRunOnceUnlessCancelled) {
    std::vector<double> fired;
    const std::uint64_t first = app_frame_register([&](double time) { fired.push_back(time); });
    // This callback would log a negative time, so a cancelled callback that still fired would
    // stand out as -2.
    const std::uint64_t second = app_frame_register([&](double time) { fired.push_back(-time); });
    EXPECT_EQ(second, first + 1);
    app_frame_cancel(second);
    app_frame_fire(second, 2.0);
    app_frame_fire(first, 1.5);
    // A callback is used up by its first firing, so 3.0 must not appear; cancelling the unknown id
    // 99 must do nothing.
    app_frame_fire(first, 3.0);
    app_frame_cancel(99);
    EXPECT_THAT(fired, ElementsAre(1.5));
}

}  // namespace
}  // namespace ambient_test
}  // namespace vuro
