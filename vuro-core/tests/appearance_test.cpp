/*
 * Checks the theme palette, dark mode, reduced motion and text direction that the core keeps in
 * its thread state. The fixture empties that state around each test and can install a tree over a
 * fake backend, whose public fields play the platform's answers. Values then pass from the backend
 * into signals in the thread state, from which the app functions and their effects read. The last
 * test follows a direction change through to node frames.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/appearance.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/stack_layout.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/testing/support.hpp"

namespace vuro::testing {
namespace appearance_test {
namespace {

using ::testing::ElementsAre;

class AppearanceTest : public ::testing::Test {
protected:
    // The thread state outlives a single test, so it is cleared before the test as well as after
    // it.
    AppearanceTest() { forget(); }
    ~AppearanceTest() override {
        tree_install(nullptr);
        forget();
    }
    static void forget() {
        CoreThreadState& state = tree_core_state();
        state.palette.reset();
        state.dark.reset();
        // Neither 0 nor 1, the values given to app_set_rtl_for_locale below; the next app_is_rtl
        // call then works out the direction from the locale.
        state.right_to_left = 2;
        state.system_reduce_motion = false;
    }
    FakeBackend* install() {
        auto backend = std::make_unique<FakeBackend>();
        // The host takes over the backend, so this borrowed pointer is good only while the
        // installed tree lives.
        FakeBackend* fake = backend.get();
        tree_install(std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600));
        return fake;
    }
};

TEST_F(AppearanceTest, WithoutATreeThePaletteIsTheBuiltInLightOne) {
    EXPECT_EQ(app_theme_color(3), (Color{1, 1, 1, 1}));
    // Asking for a colour has created the palette signal, although there is no tree to fill it.
    EXPECT_TRUE(tree_core_state().palette.has_value());
    EXPECT_FALSE(app_is_dark());
    app_sync_reduce_motion();  // no tree: nothing to learn
    EXPECT_FALSE(tree_core_state().system_reduce_motion);
}

TEST_F(AppearanceTest, ChoosingDarkUpdatesTheSignalsAndTheirReaders) {
    FakeBackend* fake = install();
    std::vector<std::string> seen;
    reactive_effect_new(
        [&] {
            seen.push_back(std::string(app_is_dark() ? "dark " : "light ") + std::to_string(app_theme_color(3).red));
        },
        0);
    fake->is_dark = true;  // what the platform reports once the dark theme is applied
    app_set_theme_mode(1);
    reactive_drain();  // what the flush requester posts in the application
    EXPECT_THAT(fake->calls_of("tk_set_theme"), ElementsAre("tk_set_theme(2)"));
    EXPECT_TRUE(app_is_dark());
    EXPECT_EQ(app_theme_color(3), app_system_color(3, true));
    // Dark mode and palette are separate signals that the effect reads, so the number of runs in
    // between is left open and only the first and last are compared.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "light " + std::to_string(1.0));
    EXPECT_EQ(seen.back(), "dark " + std::to_string(app_system_color(3, true).red));

    fake->reduce_motion = true;
    app_sync_reduce_motion();
    EXPECT_TRUE(tree_core_state().system_reduce_motion);
}

TEST_F(AppearanceTest, InstallingATreeTakesItsDarkModeAndPalette) {
    auto backend = std::make_unique<FakeBackend>();
    backend->is_dark = true;
    VuroXamlHandle root = backend->make_handle();
    tree_install(std::make_unique<NativeTreeHost>(std::move(backend), root, 800, 600));
    // Nothing has read a colour or the dark flag yet, so installing the tree alone must have
    // filled both signals.
    ASSERT_TRUE(tree_core_state().dark.has_value());
    EXPECT_TRUE(tree_core_state().dark->get_untracked());
    ASSERT_TRUE(tree_core_state().palette.has_value());
    EXPECT_EQ(tree_core_state().palette->get_untracked()[3], app_system_color(3, true));
}

TEST_F(AppearanceTest, RightToLeftFollowsTheLocale) {
    // The part before the hyphen or underscore decides, in either letter case. It has to match
    // whole: "arab" does not count as "ar", and "-ar" has an empty language part.
    for (const char* code : {"ar-EG", "AR", "fa_IR", "he", "iw", "ku"}) EXPECT_TRUE(app_is_rtl_language(code)) << code;
    for (const char* code : {"ckb", "arab", "en", "", "-ar"}) EXPECT_FALSE(app_is_rtl_language(code)) << code;
    {
        ScopedEnv env;
        env.set("VURO_LOCALE", "ar-EG");
        EXPECT_TRUE(app_is_rtl());
        env.set("VURO_LOCALE", "en");
        EXPECT_TRUE(app_is_rtl());  // fixed once known
    }
    app_set_rtl_for_locale(0);  // the default locale installed: English
    EXPECT_FALSE(app_is_rtl());
}

TEST_F(AppearanceTest, ADirectionChangeLaysEverythingOutAgain) {
    FakeBackend* fake = install();
    fake->kind_sizes = {{"test.leaf", {10, 10}}};
    app_set_rtl_for_locale(0);
    const NodeId box = app_mount_layout_node(tree_root_node(), std::make_shared<FrameLayout>(200.0, 50.0), {}, 0);
    const NodeId row = app_mount_layout_node(
        box, std::make_shared<StackLayout>(0, StackAlignment::Start, StackAxis::Horizontal), {}, 0);
    const NodeId leaf = app_mount_leaf_node(row, "test.leaf", AnyBox(), {}, 0);
    // Measured from the row, so the place of the box in the window does not matter.
    const auto offset = [&] { return tree_node_frame(leaf)->x - tree_node_frame(row)->x; };
    tree_relayout_now();
    EXPECT_EQ(offset(), 0);
    app_set_rtl_for_locale(1);
    // No node was touched since the last layout, so the direction change itself has to make the
    // old frames invalid.
    tree_relayout_now();
    // The 10 wide leaf now ends at the right edge of the 200 wide row: 200 - 10 = 190.
    EXPECT_EQ(offset(), 190);
}

}  // namespace
}  // namespace appearance_test
}  // namespace vuro::testing
