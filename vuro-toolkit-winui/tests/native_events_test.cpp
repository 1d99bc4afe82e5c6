/*
 * Plays the part of the native layer: the tests call the toolkit's callbacks directly with raw
 * codes, numbers and C strings, then check what comes out. Control callbacks turn their arguments
 * into a PieceEvent for a node, which the tests read back from `events`; process-level ones end in
 * application hooks or in the core's own state. Some work is posted instead of done at once, so
 * those tests check the state before and after `run_posted`. Hooks, layers, key captures and
 * stored field texts outlive a single call, so the order of calls within a test matters.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/documents.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/spec/key_capture.hpp"
#include "vuro/toolkit/launch_targets.hpp"
#include "vuro/toolkit/testing/state_reset.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/inspector.h"

namespace vuro::testing {
namespace native_events_test {
namespace {

using Events = ToolkitTest;

// The reset takes away the sink that the other tests here receive through, so the toggle report
// has nowhere to go and must vanish without a failure.
TEST_F(Events, WithoutSinkEventsAreDropped) {
    tk_state_reset();
    tk_on_toggle(5, 1);
    EXPECT_TRUE(events.empty());
}

// Seven reports give eight events, because the slider call with a last argument of 1 yields both
// SliderChanged and SliderFinal. The focus callback carries more than focus: 0 is focus lost, 2 is
// a submit without Shift and 3 a submit with it.
TEST_F(Events, ControlReportsBecomeNodeEvents) {
    tk_on_toggle(7, 2);
    tk_on_slider(7, 0.5, 1);
    tk_on_focus(7, 2);
    tk_on_focus(7, 0);
    tk_on_index_selected(7, -1);
    tk_on_label_link(7, "https://example.org/\xff");
    tk_on_focus(7, 3);  // Enter with Shift
    ASSERT_EQ(events.size(), 8u);
    // The state passed was 2, so a nonzero value other than 1 still counts as on.
    EXPECT_TRUE(events[0].event.get<PieceEvent::ToggleChanged>()->on);
    EXPECT_EQ(events[1].event.get<PieceEvent::SliderChanged>()->value, 0.5);
    EXPECT_EQ(events[2].event.get<PieceEvent::SliderFinal>()->value, 0.5);
    EXPECT_FALSE(events[3].event.get<PieceEvent::Submitted>()->shift);
    EXPECT_TRUE(events[7].event.get<PieceEvent::Submitted>()->shift);
    EXPECT_FALSE(events[4].event.get<PieceEvent::FocusChanged>()->focused);
    // An index of -1 arrives as the largest unsigned 64-bit value, so a receiver must test for
    // that before using it as a position.
    EXPECT_EQ(events[5].event.get<PieceEvent::ItemSelected>()->index, ~std::uint64_t{0});
    // The lone byte 0xFF is not valid UTF-8; it is replaced by U+FFFD and the link is still
    // delivered.
    EXPECT_EQ(events[6].event.get<PieceEvent::LinkActivated>()->link, "https://example.org/\uFFFD");
    for (const auto& e : events) EXPECT_EQ(e.node, 7u);
}

// The stored text is what a report is compared with: equal text is an echo and sends nothing. A
// differing report is sent and becomes the new stored text, which is why the second "hello!" is
// silent too.
TEST_F(Events, FieldEchoOfProgramTextIsDropped) {
    tk_field_text_store(3, "hello");
    tk_on_field_text(3, "hello");
    EXPECT_TRUE(events.empty());
    tk_on_field_text(3, "hello!");
    EXPECT_EQ(only_event<PieceEvent::TextChanged>(3).text, "hello!");
    tk_on_field_text(3, "hello!");  // the same edit reported twice
    EXPECT_EQ(events.size(), 1u);
    // A null text from a text area is delivered as an empty string, not dropped.
    tk_on_textarea_text(3, nullptr);  // text areas have no echo filter
    EXPECT_EQ(events.at(1).event.get<PieceEvent::TextChanged>()->text, "");
}

// Pins the mapping from native gesture codes to event alternatives. The tag is the alternative's
// index in the event variant, so reordering the variant's types breaks this table even if the
// mapping itself is unchanged.
TEST_F(Events, GestureTable) {
    struct Case {
        std::int32_t code;
        std::size_t tag;
        std::uint8_t phase;
    };
    // Codes 1, 2 and 3 are one gesture in phases 0, 1 and 2, and other gestures follow the same
    // pattern. Codes 9, 20 and -1 give the same result as code 2, tag 16 in phase 1, which is the
    // fallback for codes without a row of their own.
    const Case cases[] = {{0, 12, 0},  {1, 16, 0},  {2, 16, 1},  {3, 16, 2},  {4, 14, 0},
                          {5, 17, 0},  {7, 17, 2},  {8, 19, 1},  {9, 16, 1},  {10, 20, 0},
                          {12, 20, 2}, {13, 18, 0}, {15, 18, 2}, {20, 16, 1}, {-1, 16, 1}};
    for (const Case& c : cases) {
        PieceEvent event = tk_gesture_event(c.code, 1, 2, 3, 4);
        EXPECT_EQ(event.tag(), c.tag) << "code " << c.code;
        std::uint8_t phase = 0;
        std::visit(
            [&](const auto& p) {
                // Alternatives without a phase member leave the 0 set above, so a 0 in the table
                // means either the first phase or no phase at all.
                if constexpr (requires { p.phase; }) phase = p.phase;
            },
            event.value);
        EXPECT_EQ(phase, c.phase) << "code " << c.code;
    }
    // A drag that is just starting reports no translation, whatever numbers come with it.
    auto drag = tk_gesture_event(1, 1, 2, 3, 4);
    EXPECT_EQ(drag.get<PieceEvent::Drag>()->translation_x, 0);
    // The pinch value is taken from the third of the four numbers, here 3.
    auto pinch = tk_gesture_event(6, 1, 2, 3, 4);
    EXPECT_EQ(pinch.get<PieceEvent::Pinch>()->value, 3);
}

// A result of 1 means the key was taken and sent as an event; 0 leaves it to the native control.
// The four refusals each fail for one reason: a modifier, a key outside the captured set, a node
// that is not registered, and a null name.
TEST_F(Events, KeyFilterAnswersOnlyForCapturingNodesWithoutModifiers) {
    spec_key_capture_register(9);
    EXPECT_EQ(tk_on_key(9, "Escape", 2), 0);
    EXPECT_EQ(tk_on_key(9, "Enter", 0), 0);
    EXPECT_EQ(tk_on_key(10, "Escape", 0), 0);
    EXPECT_EQ(tk_on_key(9, nullptr, 0), 0);
    EXPECT_EQ(tk_on_key(9, "ArrowDown", 0), 1);
    EXPECT_EQ(only_event<PieceEvent::Key>(9).name, "ArrowDown");
    // Shift+Tab reaches a field that keeps Tab with its Shift, to step back.
    events.clear();
    // Capture alone does not take Shift+Tab. The node must also have a keep-tab predicate that
    // returns true, and the event then carries the modifier value 1.
    EXPECT_EQ(tk_on_key(9, "Tab", 1), 0);
    spec_key_capture_keep_tab(9, SharedFn<bool()>([] { return true; }));
    EXPECT_EQ(tk_on_key(9, "Tab", 1), 1);
    EXPECT_EQ(only_event<PieceEvent::Key>(9).modifiers, 1);
    spec_key_capture_forget(9);
}

// A panic in the sink must not cross into native code: it is logged and the callback returns its
// default.
TEST_F(Events, FailingBodyIsContainedAndAnswersItsDefault) {
    tk_set_event_sink([](std::uint64_t, PieceEvent) { panic("sink broke"); });
    spec_key_capture_register(4);
    LogCapture capture;
    // Escape without modifiers on a registered node gets as far as the sink, so this 0 is the
    // default after the panic and not a refusal by the key filter. The count of two log records
    // below confirms it, one for the key and one for the toggle.
    EXPECT_EQ(tk_on_key(4, "Escape", 0), 0);
    tk_on_toggle(4, 1);
    std::size_t contained = 0;
    for (const auto& record : capture.records()) {
        if (record.target == "vuro_process::ffi_guard" && record.level == Level::Error &&
            record.message.starts_with("panic contained at an FFI boundary: sink broke")) {
            ++contained;
        }
    }
    EXPECT_EQ(contained, 2u);
    spec_key_capture_forget(4);
}

// Of the six codes sent, 2, 3 and 7 pass with their number unchanged as the phase; 0, 5 and 8 are
// swallowed. The events go to the application node since the callback names none.
TEST_F(Events, ActivationPassesOnlyTheDeliveredPhases) {
    for (std::int32_t code : {0, 2, 3, 5, 7, 8}) tk_on_activate(code);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].event.get<PieceEvent::Lifecycle>()->phase, 2);
    EXPECT_EQ(events[1].event.get<PieceEvent::Lifecycle>()->phase, 3);
    EXPECT_EQ(events[2].event.get<PieceEvent::Lifecycle>()->phase, 7);
    EXPECT_EQ(events[0].node, APP_NODE);
}

// State 7 is outside the known range and is delivered as 0, so the event is still sent.
TEST_F(Events, WindowStateOutOfRangeIsNormal) {
    tk_on_window_state(42, 7);
    EXPECT_EQ(only_event<PieceEvent::WindowStateChanged>(42).state, 0);
}

// The second argument picks the type of the value: 0 gives a bool, 2 an unsigned index and 3 a
// string. A negative index is clamped, so -3 becomes 0 instead of wrapping to a huge number.
TEST_F(Events, ToolbarItemKinds) {
    tk_on_toolbar_item(11, 0, 1, nullptr);
    tk_on_toolbar_item(11, 2, -3, nullptr);
    tk_on_toolbar_item(11, 2, 4, nullptr);
    tk_on_toolbar_item(11, 3, 0, "query");
    ASSERT_EQ(events.size(), 4u);
    using Item = PieceEvent::ToolbarItemEvent;
    EXPECT_EQ(std::get<bool>(events[0].event.get<Item>()->value), true);
    EXPECT_EQ(std::get<std::uint64_t>(events[1].event.get<Item>()->value), 0u);
    EXPECT_EQ(std::get<std::uint64_t>(events[2].event.get<Item>()->value), 4u);
    EXPECT_EQ(std::get<std::string>(events[3].event.get<Item>()->value), "query");
    EXPECT_EQ(events[3].event.get<Item>()->item_key, 11u);
}

TEST_F(Events, PresentResultTextsSplitAtUnitSeparator) {
    // The literal is in two pieces because a hex escape takes every hex digit after it: written as
    // one, "\x1fb" would swallow the b.
    tk_on_present(77, 3, 0,
                  "a\x1f"
                  "b");
    const auto& result = only_event<PieceEvent::PresentationResult>(APP_NODE);
    EXPECT_EQ(result.request_id, 77u);
    const auto* paths = std::get_if<PresentAnswer::Paths>(&result.answer.value);
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(paths->paths, (std::vector<std::string>{"a", "b"}));
}

// Layers form a stack, and Escape goes to the node of its top entry. With no layer left it goes to
// the node passed in, here 5, which is the case at the start and at the end.
TEST_F(Events, EscapeGoesToTheLayerShownLast) {
    VuroXamlHandle first = vuro_xaml_container_new();
    VuroXamlHandle second = vuro_xaml_container_new();
    tk_on_cover_escape(5);
    tk_layers_push(first, 21);
    tk_layers_push(second, 22);
    tk_on_cover_escape(5);
    tk_layers_remove(second);
    tk_layers_push(first, 21);
    tk_layers_remove(first);  // both entries of a handle go
    tk_on_cover_escape(5);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].node, 5u);
    EXPECT_EQ(events[1].node, 22u);
    EXPECT_EQ(events[2].node, 5u);
    vuro_xaml_destroy(first);
    vuro_xaml_destroy(second);
}

// With an odd height the lower half must still meet the bottom edge: 601 gives a height of
// floor(300.5) = 300 and a top of 601 - 300 = 301. Marking a layer as half height returns true
// once and false when it is already marked.
TEST_F(Events, MainResizePlacesHalfHeightLayerInTheLowerHalf) {
    VuroXamlHandle cover = vuro_xaml_container_new();
    tk_layers_push(cover, 31);
    EXPECT_TRUE(tk_layer_mark_half(cover));
    EXPECT_FALSE(tk_layer_mark_half(cover));
    xaml::fake::clear_calls();
    tk_layers_layout(400, 601);
    auto frame = xaml::fake::element(cover).frame;
    // The fake's content metrics win when it knows them; read back what was used.
    double width = 0;
    double height = 0;
    vuro_xaml_window_metrics(nullptr, &width, &height);
    if (!(width > 0 && height > 0)) {
        EXPECT_EQ(frame, (xaml::fake::Frame{0, 301, 400, 300}));
    } else {
        double half = std::floor(height / 2);
        EXPECT_EQ(frame.height, static_cast<std::int32_t>(half));
        EXPECT_EQ(frame.y, static_cast<std::int32_t>(std::round(height - half)));
    }
    // The layer's node is told the size it was really given, not the size of the window.
    const auto& resized = only_event<PieceEvent::Resized>(31);
    EXPECT_EQ(resized.height, frame.height);
    vuro_xaml_destroy(cover);
}

// The first load queues one post and the second joins it, so both nodes arrive in a single flush,
// sorted as 3, 9 although 9 loaded first.
TEST_F(Events, LoadedNodesFlushOnceInAscendingOrder) {
    std::vector<std::vector<PackedNode>> flushes;
    tk_loaded_flush_hook_set([&](std::vector<PackedNode> nodes) { flushes.push_back(std::move(nodes)); });
    tk_on_control_loaded(9);
    tk_on_control_loaded(3);
    EXPECT_EQ(xaml::fake::queued_posts(), 1u);
    xaml::fake::run_posted();
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_EQ(flushes[0], (std::vector<PackedNode>{3, 9}));
    // The hook holds a reference to the local `flushes`, so it is cleared before that goes out of
    // scope.
    tk_loaded_flush_hook_set({});
}

// Each posted closure is contained by itself: the first one panics and is logged, and the one
// queued behind it still runs.
TEST_F(Events, PostedClosureFailureIsContained) {
    int ran = 0;
    tk_post([] { panic("posted broke"); });
    tk_post([&] { ++ran; });
    LogCapture capture;
    xaml::fake::run_posted();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(capture.contains("posted broke"));
}

// A secondary window's inset is applied at once. The main window's is stored as pending while no
// tree is installed; with a tree it is applied through a post, which is why "main" is missing from
// the first comparison.
TEST_F(Events, InsetGoesToTheWindowOrWaitsForTheTree) {
    std::vector<std::string> seen;
    ToolkitAppHooks hooks;
    hooks.apply_window_safe_area = [&](std::uint64_t root, SafeAreaInsets insets) {
        seen.push_back("window " + std::to_string(root) + " " + std::to_string(int(insets.top)));
    };
    hooks.store_pending_safe_area = [&](SafeAreaInsets) { seen.push_back("pending"); };
    hooks.apply_main_safe_area = [&](SafeAreaInsets) { seen.push_back("main"); };
    bool installed = false;
    hooks.tree_installed = [&] { return installed; };
    tk_app_hooks_set(hooks);
    tk_on_inset(12, 32);
    tk_on_inset(VURO_XAML_MAIN_WINDOW_CTX, 32);
    installed = true;
    tk_on_inset(VURO_XAML_MAIN_WINDOW_CTX, 32);
    EXPECT_EQ(seen, (std::vector<std::string>{"window 12 32", "pending"}));
    xaml::fake::run_posted();
    EXPECT_EQ(seen.back(), "main");
}

// Without hooks the insets reach the core's ambient records: a secondary
// window's root at once, the main window's kept until a tree exists.
TEST_F(Events, InsetsReachTheCoresAmbientWithoutHooks) {
    CoreThreadState& core = tree_core_state();
    // The stash belongs to the core's state and not to this test, so it is emptied here and again
    // at the end to keep a value from leaking between tests.
    core.stashed_safe_area.reset();
    const NodeId secondary = NodeId::unpack(12);
    tk_on_inset(secondary.pack(), 32);
    EXPECT_EQ(app_ambient_record(secondary).safe_area.get_untracked(), (SafeAreaInsets{32, 0, 0, 0}));
    tk_on_inset(VURO_XAML_MAIN_WINDOW_CTX, 28);
    EXPECT_EQ(core.stashed_safe_area, (SafeAreaInsets{28, 0, 0, 0}));
    // Keeping the main window's inset takes no posted work; it stays in the stash.
    EXPECT_EQ(xaml::fake::run_posted(), 0u);
    app_ambient_forget(secondary);
    core.stashed_safe_area.reset();
}

// Path arguments are accepted by whether they exist, so these tests need a real file on disk. The
// folder name joins the test seed and the fixture's address to keep runs apart, and the destructor
// removes the folder with its contents.
class LaunchTargets : public ToolkitTest {
protected:
    LaunchTargets() {
        folder = std::filesystem::temp_directory_path() /
                 ("vuro-launch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder);
        file = (folder / "page.html").string();
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(file) << "<p>";
    }
    ~LaunchTargets() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string file;
};

TEST_F(LaunchTargets, OnlyWebUrlsAndExistingPathsAreQueued) {
    const std::string missing = (folder / "missing.html").string();
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"pellix", "--vuro-open-url", "https://a.example/"}, {"https://a.example/"}},
        {{"pellix", "--vuro-open-url"}, {}},
        {{"pellix", "--vuro-open-url", "javascript:alert(1)"}, {}},
        {{"pellix", "ms-settings://x", "HTTP://b.example/"}, {"HTTP://b.example/"}},
        {{"pellix", "--vuro-open-file", file, "--vuro-open-file", missing}, {file}},
        {{"pellix", file, missing, "--flag"}, {file}},
        {{"pellix", "--vuro-open-files", "--x", file, "file:///etc/passwd"}, {file}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk_launch_targets(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
    }
}

TEST_F(LaunchTargets, HandOffIsSplitAtNulAndQueuedAfterAPost) {
    std::vector<std::string> queued;
    int activations = 0;
    ToolkitAppHooks hooks;
    hooks.queue_launch_urls = [&](std::vector<std::string> urls) { queued = std::move(urls); };
    hooks.window_activate = [&] { ++activations; };
    tk_app_hooks_set(hooks);
    // The length is spelled out because the constructor would otherwise stop at the first NUL. It
    // counts 7 for the program name, 16 for the flag and 19 for the address, each with its closing
    // NUL, which makes 42.
    std::string payload = std::string("pellix\0--vuro-open-url\0https://c.example/\0", 42);
    xaml::fake::raise_instance(payload);  // not registered yet: dropped
    tk_register_process_callbacks();
    xaml::fake::raise_instance(payload);
    // The hand-off is posted, so nothing is queued until the posts run. The single activation
    // below shows that the earlier, unregistered raise was dropped and not kept for later.
    EXPECT_TRUE(queued.empty());
    xaml::fake::run_posted();
    EXPECT_EQ(queued, (std::vector<std::string>{"https://c.example/"}));
    EXPECT_EQ(activations, 1);
}

// One hand-off of a thousand addresses opens the first hundred only.
TEST_F(LaunchTargets, AHandOffOpensAtMostTheCappedNumberOfTargets) {
    std::vector<std::string> queued;
    ToolkitAppHooks hooks;
    hooks.queue_launch_urls = [&](std::vector<std::string> urls) { queued = std::move(urls); };
    hooks.window_activate = [] {};
    tk_app_hooks_set(hooks);
    tk_register_process_callbacks();
    std::string payload = "pellix";
    // The NUL is built as a one-character string, since appending the literal "\0" would add
    // nothing.
    for (int i = 0; i < 1000; ++i) payload += std::string(1, '\0') + "https://a.example/" + std::to_string(i);
    xaml::fake::raise_instance(payload);
    xaml::fake::run_posted();
    // Targets beyond the cap are cut from the end and the order is kept: entries 0 to 99 remain.
    ASSERT_EQ(queued.size(), kMaxLaunchTargets);
    EXPECT_EQ(queued.front(), "https://a.example/0");
    EXPECT_EQ(queued.back(), "https://a.example/99");
}

// Without a queueing hook the hand-off's documents join the core's queue,
// for its handler.
TEST_F(LaunchTargets, HandOffWithoutAHookJoinsTheCoresDocumentQueue) {
    std::vector<std::vector<std::string>> batches;
    tree_core_state().documents_handler.replace([&](std::vector<std::string> batch) { batches.push_back(batch); });
    tk_register_process_callbacks();
    xaml::fake::raise_instance(std::string("pellix\0", 7) + file + std::string(1, '\0'));
    xaml::fake::run_posted();
    // The post puts the file in the core's queue; draining hands the queue to the handler
    // installed above.
    app_documents_drain();
    // The handler refers to the local `batches`, so it must be gone before the test returns.
    tree_core_state().documents_handler.replace({});
    ASSERT_FALSE(batches.empty());
    EXPECT_EQ(batches.back(), (std::vector<std::string>{file}));
}

}  // namespace
}  // namespace native_events_test
}  // namespace vuro::testing

namespace vuro::testing {
namespace native_events_test {
namespace {

// Without an application hook, a tray menu entry runs the core's registered
// action; a hook, once installed, takes it and Quit instead.
TEST_F(Events, TrayEntriesRunTheCoresActionUnlessAHookTakesThem) {
    int runs = 0;
    const std::uint64_t action = app_menu_action_register([&runs] { ++runs; });
    // Kind 0 runs the entry with the given id. Kind 1, used further down, is Quit, and the id
    // passed with it is not invoked.
    tk_on_tray(0, action);
    EXPECT_EQ(runs, 1);

    std::vector<std::uint64_t> taken;
    int quits = 0;
    ToolkitAppHooks hooks;
    hooks.menu_action_invoke = [&](std::uint64_t id) { taken.push_back(id); };
    hooks.quit_from_status = [&] { ++quits; };
    tk_app_hooks_set(hooks);
    tk_on_tray(0, action);
    tk_on_tray(1, action);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(taken, (std::vector<std::uint64_t>{action}));
    EXPECT_EQ(quits, 1);
    // The hooks and the action hold references to this test's locals, so both are taken back
    // before it ends.
    tk_app_hooks_set({});
    app_menu_action_remove(action);
}

// A container counts as a pane once it has a slot, here node 52 at position 1, and that position
// decides which area of the inspector receives it. Size reports name the inspector's node and a
// position, but the Resized event goes to the node of the pane found there.
TEST_F(Events, InspectorSizesReachThePaneNodesOnly) {
    VuroXamlHandle main_area = nullptr;
    VuroXamlHandle side_area = nullptr;
    const PackedNode inspector_node = 50;
    VuroXamlHandle inspector =
        vuro_xaml_inspector_new(inspector_node, 240, 1, 0, &tk_on_inspector_size, &main_area, &side_area);
    tk_inspector_insert(inspector, main_area, side_area, inspector_node);
    VuroXamlHandle side_pane = vuro_xaml_container_new();
    VuroXamlHandle stranger = vuro_xaml_container_new();
    tk_pane_slot_insert(side_pane, 52, 1);

    EXPECT_FALSE(tk_pane_add(inspector, stranger));  // the caller adds it normally
    EXPECT_TRUE(tk_pane_add(inspector, side_pane));
    EXPECT_EQ(xaml::fake::element(side_pane).parent, xaml::fake::element_id(side_area));
    EXPECT_EQ(tk_pane_host(inspector, side_pane), side_area);

    tk_on_inspector_size(inspector_node, 0, 300, 200);  // no first pane yet
    tk_on_inspector_size(inspector_node, 1, 0, 200);    // sizes below 1 are ignored
    tk_on_inspector_size(inspector_node, 1, 240, 200);
    EXPECT_EQ(only_event<PieceEvent::Resized>(52).width, 240);

    for (VuroXamlHandle h : {stranger, side_pane, main_area, side_area, inspector}) vuro_xaml_destroy(h);
}

// The last argument is the format code: 1 and 4 mark an image as opaque, while 0 leaves it as
// possibly transparent. An id that was not stored gives an empty result, not a default record.
TEST_F(Events, ImageInfoMarksOnlyJpegAndBmpOpaque) {
    tk_image_info_set(1, 10, 20, 1);
    tk_image_info_set(2, 10, 20, 0);
    tk_image_info_set(3, 10, 20, 4);
    EXPECT_FALSE(tk_image_info(1)->may_be_transparent);
    EXPECT_TRUE(tk_image_info(2)->may_be_transparent);
    EXPECT_FALSE(tk_image_info(3)->may_be_transparent);
    EXPECT_EQ(tk_image_info(2)->height, 20);
    EXPECT_FALSE(tk_image_info(4));
}

}  // namespace
}  // namespace native_events_test
}  // namespace vuro::testing
