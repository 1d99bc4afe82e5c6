/*
 * Checks the free functions that reach the tree installed on the current thread, here mostly a
 * NativeTreeHost over a fake backend. A call borrows the tree while it runs: a standard accessor
 * used meanwhile panics, a try accessor answers nothing, and a posted event waits in a queue. When
 * the call returns, the queued events are handled as a turn, outside the borrow. Focus, windows,
 * the build parent and the turn flags live in a thread state beside the tree, so the fixture or
 * the test has to reset them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {
namespace tree_access_test {
namespace {

using ::testing::ElementsAre;

using Recorder = testing::EventRecorder;

// Runs op and returns the text of the Panic it throws, or "no stop" when it returns normally.
// Other exceptions pass through and fail the test.
std::string stop_message(auto&& op) {
    try {
        op();
    } catch (const Panic& p) {
        return p.message();
    }
    return "no stop";
}

class TreeAccessTest : public ::testing::Test {
protected:
    // The raw pointers are taken before ownership moves on, backend to host and host to tree,
    // since the tests need them afterwards.
    TreeAccessTest() {
        auto backend = std::make_unique<FakeBackend>();
        fake = backend.get();
        auto host = std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600);
        native = host.get();
        tree_install(std::move(host));
        // Native events enter through the same function the tests post with, so one raised during
        // a backend call is queued like a posted one.
        fake->tk_set_event_sink(
            [](std::uint64_t node, PieceEvent event) { tree_post_node_event(node, std::move(event)); });
        CoreThreadState& state = tree_core_state();
        // Installing a tree does not replace this state, so focus and windows from an earlier test
        // are cleared by hand.
        state.focused_node = {};
        state.windows.borrow_mut()->clear();
    }
    ~TreeAccessTest() override { tree_install(nullptr); }

    // Mounts under the root, after the children already there.
    NodeId mount_label() {
        return app_mount_leaf_node(tree_root_node(), "vuro.label", AnyBox(LabelProps{"x", {}}), {}, 0);
    }

    // Not owned: both belong to the installed tree and become invalid once another tree, or none,
    // is installed.
    FakeBackend* fake = nullptr;
    NativeTreeHost* native = nullptr;
};

// Uses no fixture, because it needs the slot to be empty.
TEST(TreeAccessWithoutTree, StandardAccessorsStopAndTryAccessorsAnswerNothing) {
    tree_install(nullptr);
    EXPECT_FALSE(tree_is_installed());
    EXPECT_EQ(stop_message([] { tree_root_node(); }), "vuro: no tree installed on this thread");
    EXPECT_EQ(tree_try_root_node(), std::nullopt);
    EXPECT_EQ(tree_system_is_dark(), std::nullopt);
}

// A busy tree still counts as installed. The nested accessor panics, and unwinding through
// with_tree ends the borrow, so the root can be read again at the end.
TEST_F(TreeAccessTest, InstalledTreeIsSeenAlsoFromInsideACall) {
    EXPECT_TRUE(tree_is_installed());
    bool inside = false;
    with_tree([&](TreeHost&) { inside = tree_is_installed(); });
    EXPECT_TRUE(inside);
    // Reaching the tree from inside a tree call is a re-entrancy fault.
    EXPECT_EQ(stop_message([] { with_tree([](TreeHost&) { tree_root_node(); }); }), "RefCell already mutably borrowed");
    // The slot was given back on that path.
    EXPECT_EQ(tree_root_node(), (NodeId{1, 1}));
}

TEST_F(TreeAccessTest, InstallingAgainDropsTheFirstTree) {
    // What the first tree holds goes with it.
    auto handler = std::make_shared<Recorder>();
    // Moving the handler in leaves the tree as its only owner, so the weak pointer expires when
    // the first tree is destroyed.
    const std::weak_ptr<Recorder> watch = handler;
    tree_attach_to_node(tree_root_node(), std::move(handler));
    tree_install(std::make_unique<NativeTreeHost>(std::make_unique<FakeBackend>(), FakeBackend::handle(1), 1, 1));
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(tree_is_installed());
}

TEST_F(TreeAccessTest, AnEventRaisedInsideACallIsHandledBeforeTheAccessorReturns) {
    const NodeId node = mount_label();
    auto recorder = std::make_shared<Recorder>();
    tree_attach_to_node(node, recorder);
    // Raised from inside the backend call that tree_update_prop makes, while the tree is borrowed,
    // so the event can only be queued. The accessor runs the turn before it returns, hence one
    // event and one more turn.
    fake->during_next_call = [&] { fake->raise(node.pack(), PieceEvent::Pressed{}); };
    const std::uint64_t turns = tree_turn_count();
    tree_update_prop(node, AnyBox(LabelUpdate{LabelUpdate::Text{"y"}}));
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(recorder->events[0].tag(), 0u);
    EXPECT_FALSE(tree_core_state().turn_requested);
    EXPECT_EQ(tree_turn_count(), turns + 1);
}

TEST_F(TreeAccessTest, TryAccessorsLeaveABusyTreeAlone) {
    // Starts out filled, so the empty value at the end must come from the accessor.
    std::optional<NodeId> seen = NodeId{9, 9};
    with_tree([&](TreeHost&) {
        seen = tree_try_root_node();
        // Sets the request by hand to see that a try accessor on a busy tree leaves it pending. It
        // is lowered again so that the end of with_tree does not find a made-up request.
        tree_core_state().turn_requested = true;
        EXPECT_EQ(tree_element_id_of(NodeId{1, 1}.pack()), std::nullopt);
        EXPECT_TRUE(tree_core_state().turn_requested);
        tree_core_state().turn_requested = false;
    });
    EXPECT_EQ(seen, std::nullopt);
}

TEST_F(TreeAccessTest, SetTextUpdatesInputsAndNamesAnEventForOtherNodes) {
    const NodeId root = tree_root_node();
    const NodeId field = app_mount_leaf_node(root, "vuro.text_field", AnyBox(TextFieldProps{"", "hint", 1}), {}, 0);
    const NodeId text = mount_label();
    auto field_events = std::make_shared<Recorder>();
    auto label_events = std::make_shared<Recorder>();
    tree_attach_to_node(field, field_events);
    tree_attach_to_node(text, label_events);

    tree_set_text(field, "typed");
    const auto* update = fake->updates.back().get<PiecePropUpdate>();
    ASSERT_NE(update, nullptr);
    const auto* text_update = std::get_if<PiecePropUpdate::Text>(&update->value);
    ASSERT_NE(text_update, nullptr);
    EXPECT_EQ(text_update->text, "typed");
    EXPECT_EQ(text_update->flag, 0);  // not the field's own echo: the field shows it
    EXPECT_TRUE(field_events->events.empty());

    // The label is not an input, so the text reaches its handler as a named event.
    tree_set_text(text, "said");
    ASSERT_EQ(label_events->events.size(), 1u);
    const auto* named = label_events->events[0].get<PieceEvent::Named>();
    EXPECT_EQ(named->name, "vuro:synthesized-text");
    EXPECT_EQ(named->text, "said");
}

TEST_F(TreeAccessTest, MountingCreatesUnderTheCurrentOwnerWithAFreshLeafLayout) {
    const OwnerKey owner = reactive_owner_new_child(reactive_root_owner());
    // The owner applies only to the mount inside with_owner; b is mounted outside it. The two
    // leaves must still get separate layout objects.
    const NodeId a = with_owner(owner, [&] { return mount_label(); });
    const NodeId b = mount_label();
    EXPECT_EQ(native->node(a)->owner, owner);
    EXPECT_NE(native->node(a)->layout, native->node(b)->layout);
    EXPECT_EQ(tree_first_child(tree_root_node()), a);
    // A layout node takes part in the tree but has no native control behind it.
    const NodeId box = app_mount_layout_node(tree_root_node(), std::make_shared<PassThroughLayout>(), {}, 1);
    EXPECT_EQ(tree_node_kind(box), "vuro.layout");
    EXPECT_FALSE(native->node(box)->native);
    EXPECT_TRUE(native->node(box)->layout_boundary);
}

TEST_F(TreeAccessTest, BuildParentIsRestoredOnEveryPath) {
    const NodeId root = tree_root_node();
    // A value that is neither empty nor the root, so that restoring the former parent can be told
    // apart from clearing it or leaving the root in place.
    tree_core_state().build_parent = NodeId{7, 7};
    std::optional<NodeId> during;
    // The builder runs first, with the root as build parent; the callback it returns is then given
    // the node to mount under.
    tree_build_under_parent(root, [&]() -> MountCallback {
        during = tree_core_state().build_parent;
        return [&](NodeId parent) { app_mount_leaf_node(parent, "vuro.toggle", AnyBox(ToggleProps{}), {}, 0); };
    });
    EXPECT_EQ(during, root);
    EXPECT_EQ(native->child_count(root), 1u);
    EXPECT_EQ(tree_core_state().build_parent, (NodeId{7, 7}));
    // The panic passes through to the caller, and the former parent is put back on the way.
    EXPECT_EQ(stop_message([&] { tree_build_under_parent(root, []() -> MountCallback { panic("builder failed"); }); }),
              "builder failed");
    EXPECT_EQ(tree_core_state().build_parent, (NodeId{7, 7}));
    // The state outlives the tree, so the made-up parent is taken out.
    tree_core_state().build_parent.reset();
}

// The panel is centred in the 1920 by 1080 root: 640 by 620 leaves (1920 - 640) / 2 = 640 at the
// left and (1080 - 620) / 2 = 230 at the top, and 1040 by 880 leaves 440 and 100. The callback
// receives the panel as its parent, while the builder before it still sees the root.
TEST_F(TreeAccessTest, LayeredPlacementBuildsTheContentIntoACentredPanel) {
    const NodeId root = tree_root_node();
    for (const auto& [placement, panel_frame] : {std::pair{BuildPlacement::Layered, Rect{640, 230, 640, 620}},
                                                 std::pair{BuildPlacement::LayeredLarge, Rect{440, 100, 1040, 880}}}) {
        std::optional<NodeId> panel;
        std::optional<NodeId> parent_while_building;
        tree_build_under_parent(
            root,
            [&]() -> MountCallback {
                parent_while_building = tree_core_state().build_parent;
                return [&](NodeId parent) { panel = parent; };
            },
            placement);
        ASSERT_TRUE(panel.has_value());
        EXPECT_EQ(parent_while_building, root) << "the build itself still sees the parent";
        // The root is sized and laid out before the panel's frame is read. The loop after the
        // check empties the root, so the second placement starts without the first panel.
        tree_set_root_size_and_layout(root, 1920, 1080);
        EXPECT_EQ(tree_node_frame(*panel), panel_frame);
        while (const std::optional<NodeId> child = tree_first_child(root)) tree_remove_node(*child);
    }
}

// The gain is handled ahead of the loss, so a handler told that it lost focus can already see the
// new focused node. The tap comes after both, though it was posted before the gain.
TEST_F(TreeAccessTest, FocusMovesBeforeTheLossIsHandled) {
    const NodeId a = mount_label();
    const NodeId b = mount_label();
    const NodeId c = mount_label();
    auto log = std::make_shared<std::vector<std::string>>();
    struct Named : NodeHandler {
        std::string name;
        std::shared_ptr<std::vector<std::string>> log;
        Named(std::string n, std::shared_ptr<std::vector<std::string>> l) : name(std::move(n)), log(std::move(l)) {}
        // Tag 11 stands for both focus events, so the name is what tells gain from loss in the
        // log.
        void invoke(const PieceEvent& event) override { log->push_back(name + ":" + std::to_string(event.tag())); }
    };
    tree_attach_to_node(a, std::make_shared<Named>("a", log));
    tree_attach_to_node(b, std::make_shared<Named>("b", log));
    tree_attach_to_node(c, std::make_shared<Named>("c", log));
    // Queue [A lost, C tap, B gained] inside one tree call, handled when it returns.
    with_tree([&](TreeHost&) {
        tree_post_node_event(a.pack(), PieceEvent::FocusChanged{false});
        tree_post_node_event(c.pack(), PieceEvent::Tap{});
        tree_post_node_event(b.pack(), PieceEvent::FocusChanged{true});
    });
    EXPECT_THAT(*log, ElementsAre("b:11", "a:11", "c:12"));
    EXPECT_EQ(tree_focused_node(), b);
}

TEST_F(TreeAccessTest, FailingHandlersAndDeferredCallbacksAreContained) {
    const NodeId node = mount_label();
    struct Failing : NodeHandler {
        void invoke(const PieceEvent&) override { panic("handler failed"); }
    };
    tree_attach_to_node(node, std::make_shared<Failing>());
    LogCapture log;
    // The panic is caught inside the turn and logged, so the post returns normally and in_turn is
    // lowered; left raised, the flag would say that a turn is still running.
    tree_post_node_event(node.pack(), PieceEvent::Pressed{});
    EXPECT_TRUE(log.contains("a native event handler panicked and was contained"));
    EXPECT_FALSE(tree_core_state().in_turn);

    std::vector<int> ran;
    tree_defer_push([&] { ran.push_back(1); });
    tree_defer_push([&] { panic("deferred failed"); });
    // A callback pushed while the list runs is still taken in the same run, so 4 follows 3. The
    // failing one before it costs only itself.
    tree_defer_push([&] {
        ran.push_back(3);
        tree_defer_push([&] { ran.push_back(4); });
    });
    tree_run_deferred();
    EXPECT_THAT(ran, ElementsAre(1, 3, 4));
    EXPECT_TRUE(log.contains("a posted main-thread task panicked and was contained"));
}

TEST_F(TreeAccessTest, AccessorsMapOntoTheHostOperations) {
    fake->capability_levels[47] = 2;
    EXPECT_EQ(tree_capability_level(47), 2);
    EXPECT_TRUE(lifecycle_supported(3));
    EXPECT_FALSE(lifecycle_supported(5));
    EXPECT_FALSE(tree_window_tabs_native());
    EXPECT_TRUE(tree_window_tab_group(tree_root_node()).empty());
    // Drops whatever the queries above recorded, so that the expected list holds only the calls
    // that follow.
    fake->clear_calls();
    // Modes are not passed on as they are: 0 is sent as 1, 1 as 2 and 2 as 0. The 9 lies outside
    // that range and is sent as 2, like mode 1.
    tree_set_theme_mode(0);
    tree_set_theme_mode(1);
    tree_set_theme_mode(2);
    tree_set_theme_mode(9);
    tree_set_status(1);
    tree_quit_app();
    EXPECT_THAT(fake->calls(), ElementsAre("tk_set_theme(1)", "tk_set_theme(2)", "tk_set_theme(0)", "tk_set_theme(2)",
                                           "xaml_ensure_shell_window(true)", "xaml_post_quit(0)"));
    const std::optional<std::array<Color, 5>> palette = tree_theme_palette();
    ASSERT_TRUE(palette);
    EXPECT_EQ((*palette)[3], (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace tree_access_test
}  // namespace vuro
