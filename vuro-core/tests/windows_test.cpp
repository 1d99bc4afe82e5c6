/*
 * Exercises opening, activating, closing and tearing down windows against a fake platform,
 * checking both the window registry and the calls and commands the fake received. Work meant for
 * the main thread lands in a queue instead, so a native close finishes only once the test drains
 * that queue. Tests play the platform's part by raising events on a window's root, then read back
 * the active root, the registry or the saved frames. The window services, registry and lifecycle
 * handlers outlive a single test, so the fixture resets them on both sides of it.
 */
#include <deque>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installed_tree_fixture.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/frame_timing.hpp"
#include "vuro/core/frames.hpp"
#include "vuro/core/lifecycle.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/testing/support.hpp"

namespace vuro {
namespace windows_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The queue is a static local because the poster is installed once per process while fixtures come
// and go: the poster and the current fixture must reach the same queue.
std::deque<OnceFn<void()>>& posted() {
    static std::deque<OnceFn<void()>> queue;
    return queue;
}

// Gives a test a registered main window on the installed tree, with its own data directory.
// Members are destroyed in reverse order, so `env` goes while the directory its variable names
// still exists.
class WindowsTest : public testing::InstalledTreeTest {
protected:
    WindowsTest() {
        // A static initialiser runs once, so later fixtures do not install a second poster. The
        // lambda captures nothing and reaches the queue through `posted()`, so it never points at
        // a destroyed fixture.
        static const bool installed =
            reactive_install_main_poster([](OnceFn<void()> f) { posted().push_back(std::move(f)); });
        (void)installed;
        // A test may end with tasks still queued; run later, they would act on windows of a tree
        // that is gone.
        posted().clear();
        WindowServices& services = tree_core_state().window_services;
        services.main_root.reset();
        services.changes.reset();  // other tests may have reset the reactive runtime
        // Registrations survive in the services, and the test that expects `open_preferences()`
        // and `open_about()` to answer false depends on both being empty here.
        services.preferences.replace(std::nullopt);
        services.about_opener.replace({});
        env.set("VURO_DATA_DIR", dir.path().string());
        main = tree_root_node();
        // An owner of its own: closing the main window disposes it, and the
        // root owner must outlive this test for the tests after it.
        app_window_register_main(main, reactive_owner_new());
    }
    ~WindowsTest() override {
        // The records are dropped directly, without closing the windows, so one a test left open
        // is not found by id or counted among the roots in the next test.
        tree_core_state().windows.borrow_mut()->clear();
        tree_core_state().lifecycle_handlers.borrow_mut()->fill({});  // they hold the test's locals
        tree_core_state().executor_closed = false;                    // a quit shuts the thread's executor down
    }

    // Each task leaves the queue before it runs, so a task that posts more only appends to it. The
    // loop goes on until those have run as well.
    void run_posted() {
        while (!posted().empty()) {
            OnceFn<void()> next = std::move(posted().front());
            posted().pop_front();
            next();
        }
    }
    // Content: a label `height` high under the root; counts its builds.
    WindowContentBuilder content(int& builds, double height = 30) {
        // `builds` is held by reference, so the counter must outlive the builder, which a
        // preferences registration keeps. It counts calls of the builder, not of the mount it
        // returns.
        return [this, &builds, height] {
            ++builds;
            return WindowMount([this, height](NodeId root) {
                // Sizes are kept per node kind, not per node: this sets the height of labels in
                // general, so a test that opens windows of different heights must measure each
                // before mounting the next.
                fake->kind_sizes["vuro.label"] = {100, height};
                app_mount_leaf_node(root, "vuro.label", AnyBox(LabelProps{"x", {}}), {}, 0);
            });
        };
    }
    // An empty id leaves `window.id` unset, which is different from a window with an id. The 400
    // by 400 size is what the fit-to-content tests compare with, and `owned` 1 makes the auxiliary
    // windows whose closing does not quit.
    WindowSpec spec(std::string id, std::uint8_t owned = 0) {
        WindowSpec window{"Title", 400, 400};
        if (!id.empty()) window.id = std::move(id);
        window.owned = owned;
        return window;
    }
    // Raises the event the platform sends for a close, then runs what its handling posted, so the
    // caller sees the teardown completed.
    void close_natively(NodeId root) {
        fake->raise(root.pack(), PieceEvent::CloseRequested{});
        run_posted();
    }

    testing::TempDir dir;
    testing::ScopedEnv env;
    NodeId main;
};

TEST_F(WindowsTest, OpeningAnOpenIdActivatesTheFirstWindowWithoutBuilding) {
    int builds = 0;
    const NodeId first = app_open_window(spec("settings"), content(builds));
    ASSERT_EQ(app_window_active_root(), first);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(host->child_count(first), 1u);
    app_window_activate(main);
    EXPECT_EQ(app_window_active_root(), main);

    const NodeId second = app_open_window(spec("settings"), content(builds));
    EXPECT_EQ(second, first);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(app_window_active_root(), first);
    EXPECT_THAT(fake->calls_of("tk_open_window"), SizeIs(1));
    // The two calls are the explicit activation of the main window and the reopening of
    // "settings". The first opening made its window active without such a call.
    EXPECT_THAT(fake->calls_of("tk_activate_window"), SizeIs(2));

    const NodeId other = app_open_window(spec(""), content(builds));
    EXPECT_NE(other, first) << "a window without id always opens anew";
}

TEST_F(WindowsTest, CloseIsRequestedOnceAndTheWindowGoesWhenThePlatformConfirms) {
    int builds = 0;
    const NodeId window = app_open_window(spec("w"), content(builds));
    // The three requests below raise this count by three together: the first one, the repeated one
    // that sends no second native close, and the one for a root that was never registered.
    const std::uint64_t before = app_windows_signal().get_untracked();
    app_window_request_close(window);
    app_window_request_close(window);
    EXPECT_THAT(fake->calls_of("tk_close_window"), SizeIs(1));
    EXPECT_EQ(app_window_find_by_id("w"), std::nullopt) << "a window being closed is passed over";
    EXPECT_EQ(app_window_active_root(), std::nullopt);
    app_window_request_close(
        tree_create_node("vuro.container", AnyBox(), nullptr, {}, false, 0, reactive_root_owner()));
    EXPECT_EQ(app_windows_signal().get_untracked(), before + 3) << "an unregistered root still notifies";

    bool called = false;
    // The callback is added after the close was requested and still runs, because the window stays
    // registered until the platform's event arrives.
    app_window_add_close_callback(window, [&] { called = true; });
    close_natively(window);
    EXPECT_TRUE(called);
    EXPECT_THAT(window_registry_roots(), ElementsAre(main));
    EXPECT_FALSE(host->contains_node(window));
    EXPECT_THAT(fake->calls_of("xaml_post_quit"), IsEmpty());
}

TEST_F(WindowsTest, ClosingTheActiveWindowHandsTheKeyboardBackToTheMainWindow) {
    int builds = 0;
    const NodeId settings = app_open_window(spec("settings", 1), content(builds));
    fake->raise(settings.pack(), PieceEvent::WindowActivation{1});
    // Taken after the activation event, so the difference below counts only what closing the
    // window sends.
    const std::size_t activations = fake->calls_of("tk_activate_window").size();
    close_natively(settings);
    EXPECT_EQ(app_window_active_root(), main);
    EXPECT_THAT(fake->calls_of("tk_activate_window"), SizeIs(activations + 1));

    const NodeId about = app_open_window(spec("about", 1), content(builds));
    // This call itself accounts for one of the two activations expected at the end: one from
    // closing Settings, one from here, none from closing About behind the main window.
    app_window_activate(main);
    close_natively(about);
    EXPECT_THAT(fake->calls_of("tk_activate_window"), SizeIs(activations + 2))
        << "a window in the background closes quietly";
}

// The window active before takes it, where the main window took it from
// Settings, in front, when About closed; a minimised one is passed over.
TEST_F(WindowsTest, ClosingTheActiveWindowHandsTheKeyboardToTheWindowActiveBefore) {
    int builds = 0;
    const NodeId settings = app_open_window(spec("settings"), content(builds));
    const NodeId about = app_open_window(spec("about", 1), content(builds));
    fake->raise(about.pack(), PieceEvent::WindowActivation{1});
    close_natively(about);
    EXPECT_EQ(app_window_active_root(), settings);

    const NodeId again = app_open_window(spec("about", 1), content(builds));
    // State 1 reports the window minimised and 0 restored. Settings was active before About, but
    // being minimised it is skipped and the main window is next.
    fake->raise(settings.pack(), PieceEvent::WindowStateChanged{1});
    fake->raise(again.pack(), PieceEvent::WindowActivation{1});
    close_natively(again);
    EXPECT_EQ(app_window_active_root(), main);

    // The main window's activation comes as the lifecycle's.
    app_lifecycle_install_turn_service();
    fake->raise(settings.pack(), PieceEvent::WindowStateChanged{0});
    fake->raise(settings.pack(), PieceEvent::WindowActivation{1});
    // Settings is restored and was just activated, so without this event it would take the
    // keyboard. The event names no node, yet it must count as the main window's latest activation.
    tree_post_node_event(kNoNodePacked, PieceEvent::Lifecycle{2});
    const NodeId third = app_open_window(spec("about", 1), content(builds));
    close_natively(third);
    EXPECT_EQ(app_window_active_root(), main);

    // With every other window minimised, none is brought back to take it.
    fake->raise(main.pack(), PieceEvent::WindowStateChanged{1});
    fake->raise(settings.pack(), PieceEvent::WindowStateChanged{1});
    const NodeId fourth = app_open_window(spec("about", 1), content(builds));
    // The baseline is taken with both candidates minimised, so an unchanged count shows that no
    // window was asked to come forward.
    const std::size_t activations = fake->calls_of("tk_activate_window").size();
    close_natively(fourth);
    EXPECT_THAT(fake->calls_of("tk_activate_window"), SizeIs(activations));
    EXPECT_EQ(app_window_active_root(), std::nullopt);
}

TEST_F(WindowsTest, ClosingTheLastMainWindowTearsDownAuxiliaryOnesAndQuits) {
    int builds = 0;
    std::vector<std::string> phases;
    // The handler stores a reference to `phases`, a local of this test, which is why the fixture
    // empties the handlers afterwards.
    app_lifecycle_register(LifecyclePhase::WillTerminate, [&] { phases.push_back("terminate"); });
    const NodeId auxiliary = app_open_window(spec("aux", 1), content(builds));
    close_natively(auxiliary);
    EXPECT_THAT(fake->calls_of("xaml_post_quit"), IsEmpty()) << "closing an auxiliary window never quits";

    // A fresh auxiliary window is open when the main one closes, so its removal below can only
    // come from the main window's teardown. Termination is then announced once and the quit posted
    // once, with code 0.
    const NodeId other = app_open_window(spec("aux", 1), content(builds));
    close_natively(main);
    EXPECT_THAT(window_registry_roots(), IsEmpty());
    EXPECT_FALSE(host->contains_node(other));
    EXPECT_THAT(phases, ElementsAre("terminate"));
    EXPECT_THAT(fake->calls_of("xaml_post_quit"), ElementsAre("xaml_post_quit(0)"));
}

TEST_F(WindowsTest, FitToContentShrinksTheRootOnlyToAShorterContent) {
    int builds = 0;
    // Of the requested height of 400, content of 300 shrinks the root to 300. Content of 0 gives
    // nothing to fit and content of 500 is taller, so both leave it at 400.
    for (double content_height : {300.0, 0.0, 500.0}) {
        WindowSpec window = spec("");
        window.fit_to_content = true;
        const NodeId root = app_open_window(std::move(window), content(builds, content_height));
        const auto& roots = host->roots();
        const auto entry = std::ranges::find(roots, root, &RootEntry::root);
        ASSERT_NE(entry, roots.end());
        EXPECT_EQ(entry->height, content_height == 300.0 ? 300.0 : 400.0) << content_height;
    }
}

// A scroll view fills the window it is in; the window still shrinks to what
// the scroll view holds (an About page kept its full requested height).
TEST_F(WindowsTest, FitToContentMeasuresWhatAScrollViewHolds) {
    WindowSpec window = spec("");
    window.fit_to_content = true;
    const NodeId root = app_open_window(std::move(window), [this] {
        return WindowMount([this](NodeId root) {
            // The label is 100 wide and 260 high, but only the height is fitted: the expected size
            // is 400 by 260.
            fake->kind_sizes["vuro.label"] = {100, 260};
            const NodeId scroll =
                app_mount_layout_node(root, std::make_shared<ScrollLayout>(ScrollLayout::Axis::Vertical), {}, 0);
            app_mount_leaf_node(scroll, "vuro.label", AnyBox(LabelProps{"x", {}}), {}, 0);
        });
    });
    const auto& roots = host->roots();
    const auto entry = std::ranges::find(roots, root, &RootEntry::root);
    ASSERT_NE(entry, roots.end());
    EXPECT_EQ(entry->height, 260.0);
    // The native window follows: it was laid out at 260 but stayed 400 high.
    ASSERT_FALSE(fake->window_commands.empty());
    // `get_if` answers null when the last command is of another kind, so the assertion after it
    // also checks that the resize came last.
    const auto* resize = std::get_if<WindowCommand::MoveResize>(&fake->window_commands.back().value);
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->size, (Size{400, 260}));
    // Without a position the window is resized where it stands.
    EXPECT_FALSE(resize->position.has_value());
}

TEST_F(WindowsTest, WithoutNativeWindowsAWindowOpensAsACoverThatCanBeRevived) {
    // With the native opening refused, the content goes into a cover node inside the main window,
    // which is why the root found for the id is `main` and not the cover.
    fake->open_window_fails = true;
    int builds = 0;
    const NodeId cover = app_open_window(spec("sheet"), content(builds));
    EXPECT_EQ(host->node(cover)->kind, "vuro.cover");
    EXPECT_EQ(app_window_root_for_id("sheet"), main);
    // Unlike a native window being closed, a cover asked to close is only dismissed and stays
    // registered until the platform reports it closed. Opening its id in between shows the same
    // node again, with its content still built.
    app_window_request_close(cover);
    EXPECT_EQ(app_window_find_by_id("sheet"), cover) << "a hidden cover is still found";
    EXPECT_EQ(app_window_active_root(), std::nullopt);

    EXPECT_EQ(app_open_window(spec("sheet"), content(builds)), cover);
    EXPECT_EQ(builds, 1);
    // Collects which alternative each cover update holds, in the order sent; updates of other
    // types are skipped.
    std::vector<std::size_t> commands;
    for (const AnyBox& update : fake->updates)
        if (const auto* command = update.get<CoverUpdate>()) commands.push_back(command->value.index());
    EXPECT_THAT(commands, ElementsAre(0u, 3u, 0u)) << "show, dismiss, show again";

    app_window_request_close(cover);
    // This time nothing reopens the cover before the platform's confirmation, so it is torn down
    // and leaves the registry.
    fake->raise(cover.pack(), PieceEvent::CoverClosed{});
    run_posted();
    EXPECT_THAT(window_registry_roots(), ElementsAre(main));
    EXPECT_FALSE(host->contains_node(cover));
}

TEST_F(WindowsTest, OnAWideWindowASheetCoverHoldsItsContentInALayeredPanel) {
    fake->open_window_fails = true;
    fake->capability_levels[47] = 2;
    // The cover lives in the main window, so it is that window's size class that decides the form.
    // It is set before the opening, and the content is built once, straight into the panel.
    app_ambient_set_measured_size_class(main, size_class_from_size(1280, 800));
    int builds = 0;
    const NodeId cover = app_open_window(spec("sheet", 1), content(builds));
    const std::optional<NodeId> layer = tree_first_child(cover);
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(host->node(*layer)->kind, "vuro.container");
    EXPECT_EQ(host->child_count(*layer), 2u) << "scrim and panel";
    EXPECT_EQ(builds, 1);
}

TEST_F(WindowsTest, TeardownForgetsTheWindowsFrameTimingToolbarAndAmbientState) {
    int builds = 0;
    const NodeId window = app_open_window(spec("w"), content(builds));
    // Planted by hand, since the test content asks for no frames; an empty table afterwards shows
    // that teardown removes registrations by their window.
    tree_core_state().frame_timing.borrow_mut()->registrations[1] = FrameRegistration{.node = window};
    const std::uint64_t native = app_toolbar_native_id(window, "q");
    // Fetched while the window is open, because the record's signal handles are what the test asks
    // after the close: `try_get` answers nothing once the signals are disposed.
    const AmbientRecord ambient = app_ambient_record(window);
    close_natively(window);
    EXPECT_TRUE(tree_core_state().frame_timing.borrow()->registrations.empty());
    EXPECT_NE(app_toolbar_native_id(window, "q"), native) << "the host's native ids went with it";
    // Each window opened and closed left its four signals behind for as long
    // as the program ran.
    EXPECT_EQ(ambient.measured.try_get(), std::nullopt) << "its size class and insets went with it";
    EXPECT_EQ(ambient.safe_area.try_get(), std::nullopt);
}

TEST_F(WindowsTest, TerminatingSavesTheFramesOfOpenWindows) {
    int builds = 0;
    WindowSpec window = spec("w");
    window.frame_key = "kept";
    app_open_window(std::move(window), content(builds));
    // Changed after the opening, so the values found below must have been read from the platform
    // when termination was announced. The window is never closed here.
    fake->window_frame = Rect{30, 40, 600, 450};
    app_lifecycle_emit(LifecyclePhase::WillTerminate);
    const std::optional<RememberedFrame> saved = frames_lookup("kept");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->x, 30);
    EXPECT_EQ(saved->y, 40);
}

TEST_F(WindowsTest, RememberedFramesAreRestoredAndSavedAtTeardown) {
    // The position (5000, 5000) lies outside the single 1920 by 1080 monitor set up below, so only
    // 640 by 480 is usable. The last field marks the frame as maximised.
    frames_save("far", {5000, 5000, 640, 480, true});
    int builds = 0;
    fake->monitors = {MonitorInfo{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, "one"}};
    WindowSpec window = spec("w");
    window.frame_key = "far";
    const NodeId root = app_open_window(std::move(window), content(builds));
    reactive_drain();  // the display-state effect runs with the drain
    const std::vector<WindowCommand>& commands = fake->window_commands;
    // The order matters: the size is sent first and the maximised state after it. `std::get`
    // throws if a command is of another kind, which fails the test.
    ASSERT_THAT(commands, SizeIs(2));
    const auto& move = std::get<WindowCommand::MoveResize>(commands[0].value);
    EXPECT_EQ(move.position, std::nullopt) << "only the size of a frame off every screen";
    EXPECT_EQ(move.size, (Size{640, 480}));
    EXPECT_EQ(std::get<WindowCommand::SetState>(commands[1].value).state, 2) << "saved maximised";

    // Teardown replaces the remembered 5000 with the platform's 10, while the maximised flag stays
    // set because no state change was reported in between.
    fake->window_frame = Rect{10, 20, 700, 500};
    close_natively(root);
    const std::optional<RememberedFrame> saved = frames_lookup("far");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->x, 10);
    EXPECT_TRUE(saved->maximised);
}

// The platform reports what the user did to a window: it is kept as the
// requested state without being sent back, and the frame saved at teardown
// follows it.
TEST_F(WindowsTest, ReportedWindowStatesDecideHowTheFrameIsSaved) {
    frames_save("restored", {10, 20, 640, 480, true});
    int builds = 0;
    WindowSpec maximised = spec("a");
    maximised.frame_key = "restored";
    const NodeId root = app_open_window(std::move(maximised), content(builds));
    reactive_drain();
    // Drops the commands of the opening itself, already drained above, so the check below sees
    // only what the reported state causes.
    fake->window_commands.clear();
    fake->raise(root.pack(), PieceEvent::WindowStateChanged{0});  // the user restores it
    // The state is applied by an effect that waits for the drain; without it the list would be
    // empty whether or not the report is echoed.
    reactive_drain();
    EXPECT_THAT(fake->window_commands, IsEmpty()) << "a reported state is not sent back";
    fake->window_frame = Rect{10, 20, 700, 500};
    close_natively(root);
    ASSERT_TRUE(frames_lookup("restored"));
    EXPECT_FALSE(frames_lookup("restored")->maximised);

    WindowSpec minimised = spec("b");
    minimised.frame_key = "minimised";
    const NodeId other = app_open_window(std::move(minimised), content(builds));
    fake->raise(other.pack(), PieceEvent::WindowStateChanged{1});
    close_natively(other);
    EXPECT_FALSE(frames_lookup("minimised")) << "a minimised window keeps no frame";
}

TEST_F(WindowsTest, PreferencesAndAboutNeedTheirRegistrations) {
    EXPECT_FALSE(open_preferences());
    EXPECT_FALSE(open_about());
    int builds = 0;
    // The id given here is replaced: the window is found under "vuro.preferences". That fixed id
    // makes the second `open_preferences()` reuse the window, so `builds` stays at 1.
    register_preferences(spec("ignored"), content(builds));
    EXPECT_TRUE(open_preferences());
    EXPECT_TRUE(open_preferences());
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(app_window_find_by_id("vuro.preferences"));
    int abouts = 0;
    register_about([&] { ++abouts; });
    EXPECT_TRUE(open_about());
    EXPECT_EQ(abouts, 1);
}

TEST_F(WindowsTest, RegistrationsOfferTheirStandardCommandsOnce) {
    int builds = 0;
    register_preferences(spec("first"), content(builds));
    // A handler of 0 means that no command is offered. It is kept to compare with the one after
    // the second registration, which must not add another action.
    const std::uint64_t preferences = app_preferences_handler();
    ASSERT_NE(preferences, 0u);
    register_preferences(spec("second"), content(builds));
    EXPECT_EQ(app_preferences_handler(), preferences) << "one action, whatever the registrations";
    // Goes through the menu action rather than `open_preferences()`. Registering builds nothing,
    // so the single build comes from this call.
    app_menu_action_invoke(preferences);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(app_window_find_by_id("vuro.preferences"));

    int abouts = 0;
    register_about([&] { ++abouts; });
    app_menu_action_invoke(app_about_handler());
    EXPECT_EQ(abouts, 1);
}

}  // namespace
}  // namespace windows_test
}  // namespace vuro
