// The step interpreter over an installed tree on the recording backend: the
// events each input step delivers, the assertions' replies, and the evidence
// the runner attaches around a step.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/json_write.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/core/automation_support.hpp"
#include "vuro/core/capture_readiness.hpp"
#include "vuro/core/conformance.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/element_ids.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/outline.hpp"
#include "vuro/core/piece_ops.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/tree_host.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/script/interpreter.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/script/web_eval.hpp"
#include "vuro/spec/placeholder.hpp"

namespace interpreter_test {
namespace {

namespace script = vuro::script;
namespace step = vuro::step;
using vuro::NodeId;
using vuro::PieceEvent;
using vuro::Step;
using vuro::StepReply;

// Registered before anything builds the process's catalog.
const bool g_declared = [] {
    // Two families the tests rely on: target stands alone, while row is keyed, so an id such as
    // row:a%20b counts as a member of the family row. The array is static and so outlives the
    // lambda that registers it.
    static const vuro::ElementIdDeclaration declarations[] = {
        {.id = "target", .package = "tests", .version = "1"},
        {.id = "row", .package = "tests", .version = "1", .keyed = true},
    };
    vuro::tree_register_element_id_declarations(declarations);
    // The returned value carries no information. It gives the namespace-scope constant an
    // initializer, which is what makes the registration run, and the evidence test asserts it
    // before relying on the families.
    return true;
}();

// Gives each test a fresh tree with an 800 x 600 root on a fake backend. Tests mount elements, run
// steps against the installed tree through free functions, and read the outcome from the reply,
// from events and held, or from what fake recorded. State that lives outside the tree, such as
// registered handlers, capture modes and runner services, is mostly undone by the tests that set
// it.
class Interpreter : public ::testing::Test {
protected:
    Interpreter() {
        auto backend = std::make_unique<vuro::FakeBackend>();
        // The raw pointer has to be taken before the host receives the backend, because the local
        // unique_ptr is empty afterwards. It only observes: the host owns the backend.
        fake = backend.get();
        // The handle is made while the local pointer still holds the backend, since the next
        // statement moves it away.
        auto handle = backend->make_handle();
        vuro::tree_install(std::make_unique<vuro::NativeTreeHost>(std::move(backend), handle, 800, 600));
    }
    ~Interpreter() override {
        // One test installs capture services. Clearing them here as well covers a test that leaves
        // early through a failed ASSERT, so the next fixture starts without a frame counter.
        vuro::tree_set_capture_services({});
        vuro::tree_install(nullptr);
    }

    // Fills the root, so its centre is (400, 300); records what it hears.
    NodeId mount(std::string id, std::string_view kind = "vuro.text", vuro::AnyBox props = {}) {
        // The true before the 0 gives the node a native view; the tests that need an element
        // without one make the same call with false. The root owner owns the node, so no test has
        // to keep an owner of its own.
        const NodeId node = vuro::tree_create_node(kind, props, std::make_shared<vuro::FillAllLayout>(), {}, true, 0,
                                                   vuro::reactive_root_owner());
        vuro::tree_append_child(vuro::tree_root_node(), node);
        vuro::tree_set_element_id(node, std::move(id));
        // Layout runs after the node is appended, so that the node has a frame before a step asks
        // for it. Without a frame a tap would have no centre to aim at, and visibility checks
        // would fail.
        vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 800, 600);
        vuro::with_owner(vuro::reactive_root_owner(), [&] {
            // The handler captures the fixture, so it may only be called while the fixture lives.
            // It reads the modifier keys during delivery because the override is gone once
            // run_step returns; reading them in the test body would see nothing.
            vuro::tree_attach_event_handler(node, [this](const PieceEvent& event) {
                events.push_back(event);
                held.push_back(vuro::app_synthetic_modifiers());
            });
        });
        return node;
    }

    // What the native control of a mounted node reports of itself.
    void native(NodeId node, std::vector<std::pair<std::string, std::string>> properties) {
        // The cast is to a reference, so it throws std::bad_cast if the installed host is of
        // another type. It holds here because the constructor installs a NativeTreeHost.
        const auto handle = vuro::with_tree(
            [&](vuro::TreeHost& tree) { return dynamic_cast<vuro::NativeTreeHost&>(tree).node(node)->native_handle; });
        // The fake looks up a control's state by the integer value of its native handle. The
        // assignment replaces the whole state, so a second call for the same node has to repeat
        // every property that should remain.
        fake->native_props[reinterpret_cast<std::uintptr_t>(handle)] = vuro::NativeState{std::move(properties)};
    }

    vuro::FakeBackend* fake = nullptr;
    // In order of delivery, across all mounted nodes. Tests that run several steps clear it
    // between them so that indexes start at 0 again.
    std::vector<PieceEvent> events;
    // Gets one entry for each entry in events. The two only line up by index if a test clears both
    // together.
    std::vector<std::optional<vuro::ModifierSet>> held;  // the modifier keys each event saw
};

// Checks the full contract of a refusal: not ok, this exact message, and whether another attempt
// may help. The checks are EXPECTs, so the calling test goes on after a mismatch. A reply without
// an error text does not equal any string and fails here too.
void expect_failure(const StepReply& reply, const std::string& error, bool retryable) {
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, error);
    EXPECT_EQ(reply.retryable, retryable);
}

// Each repetition delivers a Pressed and then a Tap, so repeat = 2 gives four events with taps at
// indexes 1 and 3. Without a point the tap lands at the centre of the frame: 800 / 2 = 400 and 600
// / 2 = 300.
TEST_F(Interpreter, TapPostsAPressAndATapAtTheCentrePerRepetition) {
    mount("target");
    ASSERT_TRUE(script::run_step(step::Tap{.id = "target", .repeat = 2}, 1).ok);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].get<PieceEvent::Pressed>());
    const auto* at = events[1].get<PieceEvent::Tap>();
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->x, 400);
    EXPECT_EQ(at->y, 300);
    EXPECT_TRUE(events[2].get<PieceEvent::Pressed>());

    events.clear();
    // A repeat of 0 still taps once, hence two events rather than none. An explicit point replaces
    // the centre, so x is 3 and not 400.
    ASSERT_TRUE(script::run_step(step::Tap{.id = "target", .repeat = 0, .at = step::Point{3, 4}}, 1).ok);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].get<PieceEvent::Tap>()->x, 3);
}

// Modifier names are matched without regard to case, and the resulting keys are visible through
// the synthetic override only while the step's events are handled. The steps run through a table
// so that tap and drag are held to the same rule.
TEST_F(Interpreter, TapsAndDragsHoldTheirModifierKeysWhileTheirEventsAreHandled) {
    mount("target");
    // What the names shift and cmd add up to: cmd sets primary. In the table's third case option
    // sets alternate, and control adds nothing to this set.
    const vuro::ModifierSet shift_cmd{.shift = true, .primary = true};
    const struct {
        std::string_view name;
        Step step;
        std::optional<vuro::ModifierSet> held;
    } cases[] = {
        {"tap", step::Tap{.id = "target", .modifiers = {"Shift", "cmd"}}, shift_cmd},
        {"drag", step::Drag{.id = "target", .from = {0, 0}, .to = {4, 0}, .modifiers = {"shift", "CMD"}}, shift_cmd},
        {"alt tap", step::Tap{.id = "target", .modifiers = {"option", "control"}},
         vuro::ModifierSet{.alternate = true}},
        {"plain tap", step::Tap{.id = "target"}, std::nullopt},
    };
    for (const auto& c : cases) {
        events.clear();
        // Cleared together with events, so that the checks below see only what this case
        // delivered.
        held.clear();
        // A stale override never leaks into a step that names no key.
        vuro::app_synthetic_modifiers_set(vuro::ModifierSet{.alternate = true});
        ASSERT_TRUE(script::run_step(c.step, 1).ok) << c.name;
        // Without this check the loop below would pass on an empty list, and a step that delivered
        // nothing would look correct.
        ASSERT_FALSE(held.empty()) << c.name;
        // A drag delivers several events, and the keys must be down for all of them, not only the
        // first. For the plain tap the expected value is nullopt, although an override with
        // alternate was set just before the step.
        for (const auto& seen : held) EXPECT_EQ(seen, c.held) << c.name;
        EXPECT_EQ(vuro::app_synthetic_modifiers(), std::nullopt) << c.name << ": released after the step";
    }
    // Released also when the step fails.
    vuro::app_synthetic_modifiers_set(shift_cmd);
    // The step finds no element and so delivers no event, yet the override set on the line before
    // must be gone afterwards. Releasing only on the success path would leave shift and primary
    // held for later steps.
    EXPECT_FALSE(script::run_step(step::Tap{.id = "gone", .modifiers = {"shift"}}, 1).ok);
    EXPECT_EQ(vuro::app_synthetic_modifiers(), std::nullopt);
}

// An element may still appear, so its absence is retryable, whichever kind of step asks. With
// if_present the same absence counts as success and the step does nothing.
TEST_F(Interpreter, AMissingTargetIsRetryableUnlessTheStepAsksOnlyIfPresent) {
    mount("target");
    expect_failure(script::run_step(step::Tap{.id = "gone"}, 1), "no element gone", true);
    expect_failure(script::run_step(step::Submit{.id = "gone"}, 1), "no element gone", true);
    expect_failure(script::run_step(step::AssertText{.id = "gone"}, 1), "no element gone", true);
    expect_failure(script::run_step(step::WaitFor{.id = "gone"}, 1), "no element gone", true);
    EXPECT_TRUE(script::run_step(step::Tap{.id = "gone", .if_present = true}, 1).ok);
    EXPECT_TRUE(script::run_step(step::Select{.id = "gone", .index = 1, .if_present = true}, 1).ok);
    // Neither the refused steps nor the skipped ones may fall back to another element: target is
    // mounted and would have recorded an event.
    EXPECT_TRUE(events.empty());
}

// Gestures are split into a start, a number of moves and an end, and the three kinds report
// progress differently: a drag gives the distance from its start, a pinch the scale reached so
// far, and a pan the distance since the previous event.
TEST_F(Interpreter, GesturesRampFromStartToEnd) {
    mount("target");
    ASSERT_TRUE(script::run_step(step::Drag{.id = "target", .from = {0, 0}, .to = {8, 4}}, 1).ok);
    std::vector<std::pair<double, std::uint8_t>> drags;
    for (const PieceEvent& event : events)
        drags.emplace_back(event.get<PieceEvent::Drag>()->translation_x, event.get<PieceEvent::Drag>()->phase);
    // With the default of four moves, 8 / 4 = 2, so the moves report 2, 4, 6 and 8. Phase 0 opens
    // the gesture at 0, phase 1 marks the moves, and phase 2 closes it by repeating the final 8.
    EXPECT_EQ(drags, (std::vector<std::pair<double, std::uint8_t>>{{0, 0}, {2, 1}, {4, 1}, {6, 1}, {8, 1}, {8, 2}}));

    events.clear();
    ASSERT_TRUE(script::run_step(step::Pinch{.id = "target", .scale = 2, .steps = 2}, 1).ok);
    std::vector<double> scales;
    for (const PieceEvent& event : events) scales.push_back(event.get<PieceEvent::Pinch>()->value);
    // The scale climbs from 1 to 2 in two steps of (2 - 1) / 2 = 0.5, giving 1.5 and 2.0 after the
    // opening 1.0. The end event repeats the last value, so two steps make four events.
    EXPECT_EQ(scales, (std::vector<double>{1.0, 1.5, 2.0, 2.0}));

    events.clear();
    ASSERT_TRUE(script::run_step(step::Pan{.id = "target", .by = {100, 0}}, 1).ok);
    ASSERT_EQ(events.size(), 6u);
    // A pan of 100 over four moves reports 25 each time. If the value were cumulative as in a
    // drag, the fourth move at index 4 would read 100.
    EXPECT_EQ(events[1].get<PieceEvent::Pan>()->translation_x, 25);
    EXPECT_EQ(events[4].get<PieceEvent::Pan>()->translation_x, 25);
}

// The three steps deliver four events, because setting a value sends a SliderChanged and then a
// SliderFinal with the same number, as a finished slider movement would.
TEST_F(Interpreter, ControlStepsDeliverTheirEvents) {
    mount("target");
    ASSERT_TRUE(script::run_step(step::SetValue{.id = "target", .value = 0.25}, 1).ok);
    ASSERT_TRUE(script::run_step(step::Toggle{.id = "target"}, 1).ok);
    ASSERT_TRUE(script::run_step(step::Key{.key = "Enter", .id = "target", .modifiers = {"Shift", "CONTROL"}}, 1).ok);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].get<PieceEvent::SliderChanged>()->value, 0.25);
    EXPECT_EQ(events[1].get<PieceEvent::SliderFinal>()->value, 0.25);
    // Off before, so a toggle without a value turns it on.
    EXPECT_EQ(events[2].get<PieceEvent::ToggleChanged>()->on, 1);
    // Shift is bit 0 and control bit 3, so the two together make 1 + 8 = 9. The names are given in
    // mixed case on purpose, since case does not matter here.
    EXPECT_EQ(events[3].get<PieceEvent::Key>()->modifiers, 0b1001);
    // Without an id the key goes to the focused piece. Focus may still arrive, so its absence is
    // retryable.
    expect_failure(script::run_step(step::Key{.key = "a"}, 1),
                   "nothing has focus — name an `id`, or `focus:` a piece first", true);
    // Edge names are compared exactly, unlike modifier names, so Top is not top. No amount of
    // waiting changes the script's text, which is why the reply is not retryable.
    expect_failure(script::run_step(step::ScrollTo{.id = "target", .edge = "Top"}, 1),
                   "scroll_to: unknown edge Top (top|bottom|leading|trailing)", false);
}

// The conversion is a free function that needs no installed tree, so this is a plain TEST without
// the fixture. The inserted text depends on three things together: the key, the modifiers held and
// whether the target takes text.
TEST(KeyEvent, OnlyATextTakingTargetGetsPrintableKeysAsInsertedText) {
    struct Case {
        std::string_view key;
        std::uint8_t modifiers;
        bool takes_text;
        std::string name;
        std::optional<std::string> inserted;
    };
    // Name and inserted text are checked apart because either can be empty without the other: a
    // run of characters has text but no name, and Enter has a name but no text. In the last row
    // only the kind of target differs from the first, and that alone removes the text.
    const Case cases[] = {
        {"a", 0, true, "a", "a"},
        {"A", 1, true, "A", "A"},           // shift still types
        {"é", 0, true, "é", "é"},           // one character of two bytes
        {"ab", 0, true, "", "ab"},          // a run of text has no key name
        {"a", 2, true, "a", std::nullopt},  // a shortcut types nothing
        {"Enter", 0, true, "Enter", std::nullopt},
        {"ArrowDown", 1, true, "ArrowDown", std::nullopt},
        {"a", 0, false, "a", std::nullopt},
    };
    for (const Case& c : cases) {
        const PieceEvent::Key event = script::script_key_event(c.key, c.modifiers, c.takes_text);
        EXPECT_EQ(event.name, c.name) << c.key;
        EXPECT_EQ(event.text, c.inserted) << c.key;
        // The modifiers pass through unchanged in every case, including those where they stop the
        // key from typing.
        EXPECT_EQ(event.modifiers, c.modifiers) << c.key;
    }
}

// The handler accepts only settings, so one link is taken and the other refused. Both runs record
// into the same list, which lets the end of the test check everything that was ever offered.
TEST_F(Interpreter, ADeepLinkOffersItsPathWithoutTheScheme) {
    std::vector<std::string> offered;
    vuro::RouteHandler handler;
    // Records the segment before judging it, so that refused segments are in the list too. A stray
    // offer of the scheme would otherwise go unnoticed, as the handler would simply decline it.
    handler.open = [&](std::string_view segment) {
        offered.emplace_back(segment);
        return segment == "settings";
    };
    // The remaining callbacks give neutral answers, so that a step can only succeed through open.
    // The handler must report itself enabled.
    handler.back = [] { return false; };
    handler.current = [] { return std::string(); };
    handler.push = [](std::string_view) { return false; };
    handler.segments = [] { return std::vector<std::string>(); };
    handler.priority = [] { return std::uint64_t{0}; };
    handler.enabled = [] { return true; };
    const std::uint64_t id = vuro::app_nav_register_handler(handler);
    EXPECT_TRUE(script::run_step(step::DeepLink{.url = "pellix://settings"}, 1).ok);
    expect_failure(script::run_step(step::DeepLink{.url = "pellix://nowhere"}, 1), "no route for pellix://nowhere",
                   true);
    // The open callback refers to the local list, so the handler has to be gone before the test
    // returns. It is removed ahead of the ASSERT below, which may return early.
    vuro::app_nav_unregister(id);
    ASSERT_FALSE(offered.empty());
    // The first offer must already be the bare segment. The count after it rules out that the
    // scheme was offered at any other point, for instance while the unknown link was tried.
    EXPECT_EQ(offered.front(), "settings");
    EXPECT_EQ(std::ranges::count(offered, "pellix:"), 0);
}

// A screenshot waits for a drawing that follows its request, claims the
// revision only then, and stops waiting for a window that never draws.
TEST_F(Interpreter, ScreenshotsWaitForTheWindowToDrawAfterTheirRequest) {
    // Counters of an imaginary window that the test moves by hand. The frame count starts at 5
    // rather than 0, so a screenshot has to compare with the count at its request; merely finding
    // that some frame was drawn would not be enough.
    struct Window {
        std::uint64_t frames = 5;
        std::uint64_t requests = 0;
        std::uint64_t now = 0;
    };
    // Shared ownership, because the callbacks are installed outside this function and each keeps
    // its own reference. The counters therefore live as long as any installed callback.
    auto window = std::make_shared<Window>();
    vuro::CaptureServices services;
    // A call with request = true asks for a new drawing; a call with false only reads. Asking does
    // not advance the frame count here, so the test alone decides when the drawing happens.
    services.drawn_frames = [window](bool request) -> std::optional<std::uint64_t> {
        if (request) ++window->requests;
        return window->frames;
    };
    services.now_ms = [window] { return window->now; };
    vuro::tree_set_capture_services(services);

    // With in_process = false the step answers with the revision that an outside capture may rely
    // on, which is what the checks below read.
    const step::Screenshot shot{.name = "s", .in_process = false};
    StepReply reply = script::run_step(shot, 7);
    expect_failure(reply, "waiting for screenshot render checkpoint", true);
    // The drawing is expected soon, so the reply asks for a quick next attempt on top of being
    // retryable.
    EXPECT_TRUE(reply.quick_retry);
    EXPECT_EQ(window->requests, 1u);
    expect_failure(script::run_step(shot, 7), "waiting for screenshot render checkpoint", true);
    EXPECT_EQ(window->requests, 1u);  // one drawing asked for per revision
    // One frame after the request, from 5 to 6, is what releases the waiting step. Only this reply
    // carries revision 7; the earlier attempts claimed nothing.
    window->frames = 6;
    reply = script::run_step(shot, 7);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.capture_revision, 7u);

    // A later request waits again; one that never sees a drawing goes on unclaimed.
    expect_failure(script::run_step(shot, 8), "waiting for screenshot render checkpoint", true);
    // The first attempt for revision 8 ran at time 0, so the elapsed time now equals the limit
    // exactly, and that already ends the wait. The frame count is still 6, so the step succeeds
    // without a revision instead of claiming a drawing that never came.
    window->now = vuro::kRenderCheckpointWaitMs;
    reply = script::run_step(shot, 8);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.capture_revision, std::nullopt);

    // No element none is mounted, yet the reply speaks of the checkpoint: the wait comes before
    // the lookup of the element. Revision 9 has not been requested before, so it has to wait as
    // well.
    expect_failure(script::run_step(step::SamplePixel{.id = "none", .color = "#000000"}, 9),
                   "waiting for a render checkpoint", true);

    // Without a counter nothing is tracked: no wait and no claim.
    vuro::tree_set_capture_services({});
    reply = script::run_step(shot, 10);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.capture_revision, std::nullopt);
}

// An input step has two effects that must agree: it updates the native field and it tells the
// piece's handler, as typing would.
TEST_F(Interpreter, InputSetsTheFieldsOwnTextNotItsPlaceholder) {
    mount("field", "vuro.text_field");
    // Mounting the field may itself have produced updates. Clearing them makes sure that the last
    // update examined below comes from the step.
    fake->updates.clear();
    ASSERT_TRUE(script::run_step(step::Input{.id = "field", .text = "news.example"}, 1).ok);
    // A plain text update would be the field's placeholder on the native side.
    ASSERT_FALSE(fake->updates.empty());
    // The text has to arrive as a piece property update, not as some other kind of update. Each
    // ASSERT on a pointer guards the dereference that follows it.
    const auto* update = fake->updates.back().get<vuro::PiecePropUpdate>();
    ASSERT_NE(update, nullptr);
    const auto* text = std::get_if<vuro::PiecePropUpdate::Text>(&update->value);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "news.example");
    EXPECT_EQ(text->flag, 0);
    // The whole text arrives as one change, not as one event per character.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].get<PieceEvent::TextChanged>()->text, "news.example");
}

// U+2068 and U+2069 are invisible marks around inserted text. A script author would not type them,
// so the comparison ignores them on the element's side.
TEST_F(Interpreter, TextAssertionsCompareWithoutIsolationMarks) {
    mount("target", "vuro.label", vuro::AnyBox(vuro::LabelProps{"Hello \u2068Ann\u2069"}));
    EXPECT_TRUE(script::run_step(step::AssertText{.id = "target", .text = "Hello Ann"}, 1).ok);
    expect_failure(script::run_step(step::AssertText{.id = "target", .text = "Bye"}, 1),
                   "target: expected Bye, found Hello Ann", true);
    EXPECT_TRUE(script::run_step(step::AssertValue{.id = "target", .value = "Hello Ann"}, 1).ok);
    // The failure of a value check quotes the raw probe, with the marks still in place and the
    // numeric value and flag beside the text. The text check above strips the marks from its
    // message instead.
    expect_failure(script::run_step(step::AssertValue{.id = "target", .value = nullptr}, 1),
                   "target: expected null, probe text=Hello \u2068Ann\u2069 value=0 flag=false", true);
}

// Missing and hidden are different claims. Missing means that the tree has no such element, while
// hidden also holds for an element that is present without a visible frame. An absent element
// satisfies both.
TEST_F(Interpreter, PresenceAssertions) {
    mount("target");
    EXPECT_TRUE(script::run_step(step::AssertVisible{.id = "target"}, 1).ok);
    EXPECT_TRUE(script::run_step(step::AssertMissing{.id = "gone"}, 1).ok);
    EXPECT_TRUE(script::run_step(step::AssertHidden{.id = "gone"}, 1).ok);
    expect_failure(script::run_step(step::AssertMissing{.id = "target"}, 1), "element target is present", true);
    expect_failure(script::run_step(step::AssertHidden{.id = "target"}, 1), "element target is shown", true);
    // Laying out at height 0 keeps target in the tree but takes away its visible area. That is
    // enough for the hidden check to pass, whereas waiting for the element still fails, because it
    // asks for a visible frame and not only for presence.
    vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 800, 0);
    EXPECT_TRUE(script::run_step(step::AssertHidden{.id = "target"}, 1).ok);
    expect_failure(script::run_step(step::WaitFor{.id = "target"}, 1), "target has no visible frame", true);
}

// The audit compares the semantics declared on each node with what its native control reports, and
// gathers all differences into one message. The elements below pair a declaration with a native
// report, each pair showing one rule.
TEST_F(Interpreter, TheAuditReportsEveryDeclarationTheNativeSideLost) {
    // Mounts an element and declares its semantics, but no native state; the caller adds that with
    // the returned node. Role 1 is a button and role 2 a toggle, as the expected message shows.
    const auto declare = [&](std::string id, std::optional<std::string> label, std::uint8_t role,
                             std::uint8_t level = 0) {
        const NodeId node = mount(id);
        vuro::Semantics semantics;
        semantics.label = std::move(label);
        semantics.role = role;
        semantics.role_detail = level;
        vuro::tree_set_semantics(node, semantics);
        return node;
    };
    // A button whose name never reached the native control, shown as a toggle.
    native(declare("save", "Save", 1), {{"present", "true"}, {"automation_id", "save"}, {"role", "2"}, {"name", ""}});
    // Heading levels may differ.
    native(declare("title", "Title", 5, 1),
           {{"present", "true"}, {"automation_id", "title"}, {"role", "5"}, {"heading_level", "3"}, {"name", "Title"}});
    // Hidden controls are not audited, nor controls without a native probe.
    native(declare("hidden", "Hidden", 1), {{"present", "true"}, {"visible", "false"}, {"role", "2"}});
    // Without a present native control there is nothing to compare, so the declared role and label
    // raise no finding.
    native(declare("absent", "Absent", 1), {{"present", "false"}});
    // Nothing but the id is declared here, so only the identifier is compared and the native name
    // x goes unreported. The quote inside the identifier checks that the message escapes it.
    native(declare("named", std::nullopt, 0), {{"present", "true"}, {"automation_id", "o\"ther"}, {"name", "x"}});

    // The findings follow the order in which the elements were mounted. A lost declaration is not
    // expected to mend itself, so the failure is final, unlike the absent element at the end of
    // the test.
    expect_failure(script::run_step(step::A11yAudit{}, 1),
                   "a11y_audit: save: role Toggle ≠ expected Button; save: label None ≠ expected Save; "
                   "named: native identifier Some(\"o\\\"ther\") ≠ named",
                   false);
    // With an id the audit covers that element alone. The findings for save and named would
    // otherwise fail this step too.
    EXPECT_TRUE(script::run_step(step::A11yAudit{.id = "title"}, 1).ok);
    EXPECT_TRUE(script::run_step(step::A11yAudit{.id = "absent"}, 1).ok);
    expect_failure(script::run_step(step::A11yAudit{.id = "gone"}, 1), "a11y_audit: no element gone", true);
}

// The interpreter counts consecutive attempts at which the toolkit disagrees with the requested
// focus. Ten of them are retryable and the eleventh is final, so a focus that never arrives ends
// with its own message.
TEST_F(Interpreter, AFocusTheToolkitNeverConfirmsEndsInAFailure) {
    mount("target");
    const auto focus = [] { return script::run_step(step::Focus{.id = "target"}, 1); };
    // The recording backend never reports focus back.
    for (int attempt = 0; attempt < 10; ++attempt) {
        expect_failure(focus(), "target: waiting for the toolkit to report focused=true", true);
    }
    // This is the eleventh attempt, and the only one in the run whose reply is not retryable.
    // Giving up also resets the count, which the next call shows.
    expect_failure(focus(), "target: the toolkit never reported focused=true", false);
    // The count starts again for the next step.
    expect_failure(focus(), "target: waiting for the toolkit to report focused=true", true);
    // Asserting focus only compares and does not request anything.
    expect_failure(script::run_step(step::AssertFocused{.id = "target"}, 1),
                   "target: expected focused=true, found focused=false", true);
    EXPECT_TRUE(script::run_step(step::AssertFocused{.id = "target", .focused = false}, 1).ok);
    // An attempt the toolkit agrees with ends the run of disagreements, so
    // the next focus step gets its whole patience.
    EXPECT_TRUE(script::run_step(step::Focus{.id = "target", .focused = false}, 1).ok);
    // Ten retryable replies again prove the reset. The attempt made after the first run gave up
    // had already counted one; had the agreeing step not cleared it, the tenth pass here would be
    // the eleventh attempt and end in the final failure.
    for (int attempt = 0; attempt < 10; ++attempt) {
        expect_failure(focus(), "target: waiting for the toolkit to report focused=true", true);
    }
    expect_failure(focus(), "target: the toolkit never reported focused=true", false);
}

// A step that nobody handled must not pass silently. Windows and routes may still appear, so those
// refusals are retryable, while an unknown size class name is an error in the script and final.
TEST_F(Interpreter, WindowAndNavigationStepsThatNothingTookAreFailures) {
    expect_failure(script::run_step(step::CloseWindow{.window = "nope"}, 1), "no window nope", true);
    expect_failure(script::run_step(step::NavBack{}, 1), "nothing to pop", true);
    expect_failure(script::run_step(step::Navigate{.route = "/history"}, 1), "no route /history", true);
    expect_failure(script::run_step(step::AssertRoute{.route = "/history"}, 1), "expected route /history, current None",
                   true);
    // Opening a URL succeeds whatever the text is. Whether the right one was opened is for
    // assert_opened_url to say.
    EXPECT_TRUE(script::run_step(step::OpenUrl{.url = "not a url"}, 1).ok);
    expect_failure(script::run_step(step::SizeClass{.width = "Compact"}, 1),
                   "size_class: unknown width Compact (auto|compact|medium|expanded|large|extra-large)", false);
}

// Feeds the two records directly, without opening or announcing anything, so that only the
// matching is under test.
TEST_F(Interpreter, RecordedEffectsAreMatchedExactly) {
    vuro::app_capture_set_opened_urls(true);
    vuro::app_capture_set_announcements(true);
    vuro::app_capture_opened_url("https://a.example/");
    vuro::app_capture_announcement("Saved \u2068notes\u2069");
    EXPECT_TRUE(script::run_step(step::AssertOpenedUrl{.url = "https://a.example/"}, 1).ok);
    // The trailing slash is the whole difference, and it is enough to refuse: URLs are not
    // normalised before comparing. The message lists what was recorded, so that such a near miss
    // can be seen.
    expect_failure(script::run_step(step::AssertOpenedUrl{.url = "https://a.example"}, 1),
                   "https://a.example was not opened (opened: [\"https://a.example/\"])", true);
    // Announcements are compared without isolation marks, while the list in the failure below
    // shows the recorded text as it is.
    EXPECT_TRUE(script::run_step(step::AssertAnnounced{.text = "Saved notes"}, 1).ok);
    expect_failure(script::run_step(step::AssertAnnounced{.text = "Gone"}, 1),
                   "Gone was not announced (announced: [\"Saved \u2068notes\u2069\"])", true);
    // The fixture's destructor does not reset these switches, so the test turns them off itself.
    vuro::app_capture_set_opened_urls(false);
    vuro::app_capture_set_announcements(false);
}

// Covers the way from an effect in the program to the assertion. While capturing, effects are
// recorded instead of reaching the toolkit; afterwards they reach it again and are no longer
// recorded.
TEST_F(Interpreter, EffectsCapturedForARunAreTheOnesItsStepsAssert) {
    const auto announce = [] {
        vuro::with_tree([](vuro::TreeHost& tree) { tree.announce("Saved \u2068notes\u2069", 1); });
    };
    vuro::tree_conformance_capture(true);  // as the runner starts a run
    vuro::tree_open_url_external("https://a.example/");
    announce();
    EXPECT_TRUE(script::run_step(step::AssertOpenedUrl{.url = "https://a.example/"}, 1).ok);
    EXPECT_TRUE(script::run_step(step::AssertAnnounced{.text = "Saved notes"}, 1).ok);
    // An empty call list shows that the effects were held back. A test run would otherwise open a
    // real browser or speak aloud on a real toolkit.
    EXPECT_TRUE(fake->calls_of("tk_open_url").empty());
    EXPECT_TRUE(fake->calls_of("tk_announce").empty());

    // Ending the capture also drops what was recorded. The failure below therefore lists no
    // announcement at all, not even the one made during the run, and the one backend call is from
    // the announcement made after this line.
    vuro::tree_conformance_capture(false);
    announce();
    expect_failure(script::run_step(step::AssertAnnounced{.text = "Saved notes"}, 1),
                   "Saved notes was not announced (announced: [])", true);
    EXPECT_EQ(fake->calls_of("tk_announce").size(), 1u);
}

// An evaluation answers later than it is asked, so the step is attempted repeatedly: the first
// attempt starts it, later ones poll, and the attempt that finds the answer consumes it. The
// pending state is keyed by element id and script text, and outlives a single run_step.
TEST_F(Interpreter, WebEvalStartsOncePollsAndConsumesTheAnswer) {
    std::vector<vuro::PieceOpReply> asked;
    // The evaluator keeps the reply instead of calling it, so the test decides when and in which
    // order the engine answers. The size of the list is the number of evaluations started.
    vuro::piece_op_register("test.web", "vuro.webview.eval", [&](NodeId, std::string_view, vuro::PieceOpReply reply) {
        asked.push_back(std::move(reply));
    });
    mount("page", "test.web");
    mount("plain");
    const step::WebEval eval{.id = "page", .script = "document.title", .contains = "world"};
    expect_failure(script::run_step(eval, 1), "web_eval page: awaiting the engine", true);
    expect_failure(script::run_step(eval, 1), "web_eval page: awaiting the engine", true);
    // Two attempts, one evaluation. Starting one per attempt would run the script again and again,
    // with its side effects.
    ASSERT_EQ(asked.size(), 1u);
    // A reply is called as an rvalue, since it is used up by answering. The engine's result is
    // JSON, so a string comes with its own quotes, which the comparison does not see.
    std::move(asked[0])(vuro::AnyBox(std::expected<std::string, std::string>(R"("hello world")")));
    EXPECT_TRUE(script::run_step(eval, 1).ok);

    // A step that ended while its evaluation was pending leaves nothing behind.
    expect_failure(script::run_step(eval, 1), "web_eval page: awaiting the engine", true);
    script::script_step_ended(eval);
    EXPECT_EQ(script::runner_web_eval_lookup({"page", "document.title"}), nullptr);
    // The passing attempt consumed the first answer, so the same step started a second evaluation
    // instead of reusing the old result.
    ASSERT_EQ(asked.size(), 2u);
    std::move(asked[1])(vuro::AnyBox(std::expected<std::string, std::string>("42")));  // late, dropped

    expect_failure(script::run_step(eval, 1), "web_eval page: awaiting the engine", true);
    // This is the third evaluation. The attempt before it still had to wait, which shows that the
    // late 42 given to the second one was not taken for its answer.
    std::move(asked[2])(vuro::AnyBox(std::expected<std::string, std::string>("42")));
    expect_failure(script::run_step(eval, 1), "web_eval page: result 42 does not contain world", true);
    // The repeat starts a fresh evaluation but keeps telling why the last one failed,
    // so a step that runs out of time reports the mismatch.
    expect_failure(script::run_step(eval, 1), "web_eval page: result 42 does not contain world", true);
    // The attempt that repeated the mismatch message did start evaluation number four; only its
    // wording comes from the previous answer.
    ASSERT_EQ(asked.size(), 4u);
    script::script_step_ended(eval);
    // Ending the step also forgets the remembered mismatch, so the message is about waiting again.
    expect_failure(script::run_step(eval, 1), "web_eval page: awaiting the engine", true);

    // A result that contains the text can still differ from the expected one.
    const step::WebEval both{.id = "page", .script = "2", .contains = "ok", .text = "ok"};
    expect_failure(script::run_step(both, 1), "web_eval page: awaiting the engine", true);
    std::move(asked.back())(vuro::AnyBox(std::expected<std::string, std::string>(R"("ok then")")));
    expect_failure(script::run_step(both, 1), "web_eval page: result ok then, expected ok", true);
    // Both steps still have evaluations on record, and that record is kept outside the fixture, so
    // it is cleared by hand.
    script::script_step_ended(both);
    script::script_step_ended(eval);
    // This kind has no registered evaluator. Waiting will not add one, so the refusal is final.
    expect_failure(script::run_step(step::WebEval{.id = "plain", .script = "1"}, 1),
                   "web_eval plain: not a web view (or no webview piece registered an evaluator)", false);
}

// The list is backed by a local vector that the callbacks change, so a step's effect can be read
// directly. The steps that succeed come first, because the refusals are then checked against the
// state they left.
TEST_F(Interpreter, ListEditingStepsReportTheListServicesRefusals) {
    mount("plain");
    const NodeId list = mount("list", "vuro.list");
    std::vector<std::string> rows{"a", "b", "c"};
    std::vector<std::string> swiped;
    vuro::ListSpec spec;
    // The count is read from the vector on every call, so it follows any change that a step makes.
    spec.row_count = [&] { return rows.size(); };
    spec.row_key = [](std::size_t row) { return std::uint64_t(row); };
    // The first callback decides where a move may land and here accepts every target as asked; the
    // second carries the move out.
    spec.reorder = vuro::ListReorder{[](std::size_t, std::size_t to) { return std::int64_t(to); },
                                     [&](std::size_t from, std::size_t to) {
                                         // The row is copied before it is erased, and the target
                                         // index applies to the shortened list. Moving 0 to 2 in
                                         // a, b, c leaves b, c after the erase, and inserting at 2
                                         // gives b, c, a.
                                         std::string moved = rows[from];
                                         rows.erase(rows.begin() + std::ptrdiff_t(from));
                                         rows.insert(rows.begin() + std::ptrdiff_t(to), moved);
                                     }};
    // The offer depends on the edge: 0 is leading and holds Pin, the other edge holds Delete. That
    // lets the label checks tell which edge a step used.
    spec.swipe = vuro::ListSwipe{[](std::size_t, std::uint8_t edge) {
                                     return std::vector<vuro::ListSwipeAction>{{.label = edge == 0 ? "Pin" : "Delete"}};
                                 },
                                 [&](std::size_t row, std::uint8_t, std::size_t) { swiped.push_back(rows[row]); }};
    vuro::tree_list_install(list, std::move(spec));

    ASSERT_TRUE(script::run_step(step::Reorder{.id = "list", .from = 0, .to = 2}, 1).ok);
    EXPECT_EQ(rows, (std::vector<std::string>{"b", "c", "a"}));
    // No edge is named, yet Delete matches, so the default edge is the trailing one. Row 1 is c
    // because the reorder above has already happened.
    ASSERT_TRUE(script::run_step(step::SwipeRow{.id = "list", .row = 1, .label = "Delete"}, 1).ok);
    EXPECT_EQ(swiped, std::vector<std::string>{"c"});

    // Each entry pairs a step with its message and whether it is retryable. With three rows the
    // valid indexes are 0 to 2, so a target of 3 is out of bounds. Only the absent element may be
    // worth another attempt; the others conflict with the script or with what the list supports.
    const std::vector<std::pair<vuro::Step, std::pair<std::string, bool>>> refused{
        {step::Reorder{.id = "plain", .from = 0, .to = 1}, {"reorder plain 0->1: no list at this node", false}},
        {step::Reorder{.id = "list", .from = 0, .to = 3}, {"reorder list 0->3: row index out of bounds", false}},
        {step::DeleteRow{.id = "list", .row = 0}, {"delete_row list 0: list is not deletable", false}},
        {step::SwipeRow{.id = "list", .row = 0, .edge = "Leading"},
         {"swipe_row list: edge Leading (leading|trailing)", false}},
        {step::SwipeRow{.id = "list", .row = 0, .edge = "leading", .label = "Delete"},
         {"swipe_row list 0: the offer holds \"Pin\", expected \"Delete\" — not pressed", false}},
        {step::DeleteRow{.id = "gone", .row = 0}, {"no element gone", true}},
    };
    for (const auto& [asked, answer] : refused) expect_failure(script::run_step(asked, 1), answer.first, answer.second);
    // A refused swipe must not press anything. This matters most for the wrong label, where an
    // action was on offer and would have run on the row.
    EXPECT_EQ(swiped, std::vector<std::string>{"c"});
}

// Scripts name rows by a text key, which the outline resolves to a numeric row id. The model has
// two top-level rows, a = 1 and b = 2, without children.
TEST_F(Interpreter, OutlineStepsFindRowsByKey) {
    mount("plain");
    const NodeId tree = mount("tree", "vuro.tree");
    std::vector<vuro::OutlineMoveRequest> moves;
    vuro::TreeSpec spec;
    spec.child_count = [](bool has_parent, std::uint64_t) { return has_parent ? std::uint64_t(0) : std::uint64_t(2); };
    // Must agree with resolve_key below: index 0 gives row 1 and index 1 gives row 2.
    spec.child_at = [](bool, std::uint64_t, std::uint64_t index) { return index + 1; };
    spec.resolve_key = [](std::string_view key) -> std::optional<std::uint64_t> {
        if (key == "a") return 1;
        if (key == "b") return 2;
        return std::nullopt;
    };
    // Returning true denies the move. Position 9 is the only one denied, so the guard can be
    // tested without affecting the valid move.
    spec.move_guard = [](const vuro::OutlineMoveRequest& request) { return request.position == 9; };
    spec.move = [&](const vuro::OutlineMoveRequest& request) { moves.push_back(request); };
    vuro::tree_outline_install(tree, std::move(spec));

    // The step does not collapse anything itself; it delivers a row flag event, with flag 0 for
    // collapsed, and leaves the change to the piece.
    ASSERT_TRUE(script::run_step(step::Expand{.id = "tree", .row = "b", .expanded = false}, 1).ok);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].get<PieceEvent::TreeRowFlag>()->row, 2u);
    EXPECT_EQ(events[0].get<PieceEvent::TreeRowFlag>()->flag, 0);
    ASSERT_TRUE(script::run_step(step::TreeMove{.id = "tree", .row = "a", .parent = "b", .index = 0}, 1).ok);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].row, 1u);
    EXPECT_TRUE(moves[0].has_parent);
    EXPECT_EQ(moves[0].parent, 2u);

    // A row may still be added, so an unknown key is retryable, as is an unknown parent. A node
    // without an outline and a move denied by the guard are final.
    expect_failure(script::run_step(step::Expand{.id = "tree", .row = "z"}, 1), "expand tree: no row z", true);
    expect_failure(script::run_step(step::Expand{.id = "plain", .row = "a"}, 1), "expand plain: no tree at this node",
                   false);
    expect_failure(script::run_step(step::TreeMove{.id = "tree", .row = "a", .parent = "z"}, 1),
                   "tree_move tree: no parent row z", true);
    expect_failure(script::run_step(step::TreeMove{.id = "tree", .row = "a", .index = 9}, 1),
                   "tree_move tree a: move denied by the guard", false);
    // The count is unchanged, so neither the unresolved parent nor the guarded move reached the
    // move callback.
    EXPECT_EQ(moves.size(), 1u);
}

// These assertions compare two sources, the layout computed by the tree and the state reported by
// the native control. A mismatch in either fails the step; a native property that could not be
// read does not, but is named in the reply so that a pass is not taken for more than it checked.
TEST_F(Interpreter, FrameAndNativeAssertionsListEveryDifferenceAndWhatWasNotRead) {
    const NodeId node = mount("target");  // fills the 800 x 600 root
    // Expects success and returns the reply's data as JSON, or an empty string when there is none.
    // A failed step shows its error text in the test output.
    const auto unread_of = [](const StepReply& reply) {
        EXPECT_TRUE(reply.ok) << reply.error.value_or("");
        return reply.data ? vuro::json_write(*reply.data) : std::string();
    };
    EXPECT_EQ(unread_of(script::run_step(step::AssertFrame{.id = "target", .width = 800}, 1)),
              R"({"unread":["frame"]})");
    // No native state has been set yet, so nothing could be compared. Only the properties the step
    // asked about are listed.
    EXPECT_EQ(
        unread_of(script::run_step(step::AssertNative{.id = "target", .text = "x", .number = 1, .visible = true}, 1)),
        R"({"unread":["text","number","visible"]})");

    // The native width is 801.5 where the layout has 800, so that the two sources can be told
    // apart in the messages. The toggled value is one that says neither on nor off.
    native(node, {{"present", "true"},
                  {"text", "Hi"},
                  {"value", "1000.9"},
                  {"toggled", "unknown"},
                  {"enabled", "true"},
                  {"visible", "true"},
                  {"frame", "0 0 801.5 600"},
                  {"screen_frame", "40 30 801.5 600"}});
    // A width of 801 is 1 away from the layout's 800 and 0.5 away from the native 801.5, and both
    // pass with the default tolerance. Since the control reports a screen frame, the reply carries
    // it as well.
    EXPECT_EQ(unread_of(script::run_step(step::AssertFrame{.id = "target", .width = 801, .height = 600, .x = 0}, 1)),
              R"({"screen":{"x":40.0,"y":30.0,"width":801.5,"height":600.0}})");
    // With a tolerance of 0.5 the layout's 800 is exactly 0.5 from 800.5 and still passes, as the
    // bound is inclusive, while the native 801.5 is 1 away and fails. The y of 2 fails on both
    // sides, and all three differences are listed.
    expect_failure(script::run_step(step::AssertFrame{.id = "target", .width = 800.5, .y = 2, .tolerance = 0.5}, 1),
                   "target: Vuro y 0.0 ≠ 2; native width 801.5 ≠ 800.5; native y 0.0 ≠ 2", true);
    EXPECT_TRUE(
        script::run_step(step::AssertNative{.id = "target", .text = "Hi", .number = 1000, .visible = true}, 1).ok);
    // The unknown state counts as not read rather than as unchecked, so the step passes but says
    // so.
    EXPECT_EQ(unread_of(script::run_step(step::AssertNative{.id = "target", .checked = false}, 1)),
              R"({"unread":["checked"]})");
    expect_failure(
        script::run_step(step::AssertNative{.id = "target", .text = "Ho", .number = 999, .visible = false}, 1),
        "target: native text Hi ≠ expected Ho; native number 1000.9 ≠ expected 999; "
        "native visible true ≠ expected false",
        true);
    // Here the tree's own state contradicts the step, and the message names that side.
    expect_failure(script::run_step(step::AssertNative{.id = "target", .enabled = false}, 1),
                   "target: Vuro has enabled=true, expected false", true);
    expect_failure(script::run_step(step::AssertFrame{.id = "target", .relative_to = "gone"}, 1), "no element gone",
                   true);
}

// One handler serves all items and writes each event as a short text, so the order and the kind of
// events can be compared in a single list.
TEST_F(Interpreter, ToolbarStepsDeliverTheEventTheItemsKindTakes) {
    fake->toolbar_answer = 1;
    std::vector<std::string> heard;
    const std::uint64_t action = vuro::app_toolbar_action_register([&](const vuro::ToolbarEvent& event) {
        heard.push_back(
            std::visit(vuro::Overloaded{
                           [](const vuro::ToolbarEvent::TextChanged& e) { return "text " + e.text; },
                           [](const vuro::ToolbarEvent::Activated& e) { return "activated " + e.text; },
                           [](const vuro::ToolbarEvent::Toggled& e) { return std::string(e.checked ? "on" : "off"); },
                           [](const vuro::ToolbarEvent::Selected& e) { return "segment " + std::to_string(e.index); },
                       },
                       event.value));
    });
    // Builds an item whose title equals its id. An action of 0 means that the item has no command,
    // which is how the label item comes to be refused.
    const auto item = [&](std::string id, vuro::ToolbarItemKind kind, bool enabled = true, bool with_action = true) {
        vuro::ToolbarItem made;
        made.id = made.title = std::move(id);
        made.kind = std::move(kind);
        made.enabled = enabled;
        made.action = with_action ? action : 0;
        return made;
    };
    const std::uint64_t registration = vuro::app_toolbar_register(
        {vuro::ToolbarTarget::Kind::Host, vuro::tree_root_node()},
        {item("view", vuro::ToolbarSegmented{{{"List"}, {"Grid"}, {"Cards"}}}), item("bold", vuro::ToolbarToggle{}),
         item("find", vuro::ToolbarField{}), item("off", vuro::ToolbarButton{}, false),
         item("label", vuro::ToolbarButton{}, true, false), item("go", vuro::ToolbarButton{})},
        {});

    ASSERT_TRUE(script::run_step(step::Toolbar{.item = "view", .index = 2}, 1).ok);
    ASSERT_TRUE(script::run_step(step::Toolbar{.item = "bold", .on = true}, 1).ok);
    // Text with submit delivers two events, first the change and then the activation carrying the
    // same text. A plain button also activates, but with empty text, hence the trailing space in
    // the last expected entry.
    ASSERT_TRUE(script::run_step(step::Toolbar{.item = "find", .text = "cats", .submit = true}, 1).ok);
    ASSERT_TRUE(script::run_step(step::Toolbar{.item = "go"}, 1).ok);
    EXPECT_EQ(heard, (std::vector<std::string>{"segment 2", "on", "text cats", "activated cats", "activated "}));

    // Three segments have the indexes 0 to 2, so 3 is out of range. Each kind of item insists on
    // its own argument, and a step that omits it is refused rather than given a default. Only an
    // item that does not exist is retryable.
    const std::vector<std::pair<step::Toolbar, std::pair<std::string, bool>>> refused{
        {{.item = "view", .index = 3}, {"toolbar: view has 3 segments, asked for 3", false}},
        {{.item = "view"}, {"toolbar: view is segmented — say `index: <n>`", false}},
        {{.item = "bold"}, {"toolbar: bold is a toggle — say `on: true` or `on: false`", false}},
        {{.item = "find", .submit = true}, {"toolbar: submitting find needs `text:` (or `key:`)", false}},
        {{.item = "off"}, {"toolbar: off is disabled", false}},
        {{.item = "label"}, {"toolbar: label has no command", false}},
        {{.item = "nowhere"}, {"toolbar: no item nowhere", true}},
        {{.item = "vuro::search", .text = "x"}, {"toolbar: no item vuro::search", true}},
    };
    for (const auto& [asked, answer] : refused) expect_failure(script::run_step(asked, 1), answer.first, answer.second);
    // The five entries are those of the accepted steps; none of the refused ones reached the
    // handler.
    EXPECT_EQ(heard.size(), 5u);
    // The items' action refers to the local list, so the toolbar is taken down before the test
    // returns.
    vuro::app_toolbar_unregister(registration);
    vuro::app_toolbar_forget_host(vuro::tree_root_node());
}

TEST_F(Interpreter, PlaceholdersFailUnlessAllowed) {
    // Registered with zeta first, while the message expects alpha first: the kinds are reported in
    // sorted order.
    vuro::spec_warn_missing_renderer("test.zeta", "tests");
    vuro::spec_warn_missing_renderer("test.alpha", "tests");
    // The record of placeholder kinds is shared by the whole process, so other tests may have
    // added to it. Allowing everything else already recorded leaves only the two kinds from this
    // test to be reported.
    std::vector<std::string> allow = vuro::spec_placeholder_kinds();
    std::erase_if(allow, [](const std::string& kind) { return kind.starts_with("test."); });
    expect_failure(script::run_step(step::AssertNoPlaceholders{.allow = allow}, 1),
                   "rendered a placeholder for test.alpha, test.zeta — no renderer on this backend. Enable the piece's "
                   "feature for this toolkit, or add the kind to `allow:` if the gap is intended.",
                   true);
    allow.push_back("test.alpha");
    allow.push_back("test.zeta");
    EXPECT_TRUE(script::run_step(step::AssertNoPlaceholders{.allow = allow}, 1).ok);
}

// No menu is installed, so the key can only be served by the standard command that register_about
// offers. The update command was not offered and is reported like any absent item.
TEST_F(Interpreter, MenuFallsBackToTheOfferedStandardCommand) {
    int opened = 0;
    vuro::register_about([&] { ++opened; });
    ASSERT_TRUE(script::run_step(step::Menu{.key = "vuro_about"}, 1).ok);
    EXPECT_EQ(opened, 1);
    expect_failure(script::run_step(step::Menu{.key = "vuro_check_for_updates"}, 1),
                   "menu: no item vuro_check_for_updates", true);
    expect_failure(script::run_step(step::Menu{.id = "nowhere"}, 1), "menu: no item id nowhere", true);
}

// A waker needs an object with a wake function. The dialog test polls by hand, so there is nothing
// to wake.
struct NoWake {
    void wake() {}
};

// Follows a dialog through its life: nothing presented, presented and pending, answered by a step,
// gone. The request is polled by hand in place of the task that would normally await it.
TEST_F(Interpreter, DialogStepsAnswerTheOldestPresentation) {
    expect_failure(script::run_step(step::Respond{}, 1), "no modal to respond to", true);
    expect_failure(script::run_step(step::AssertPresented{}, 1), "no modal presented", true);
    // The scripted mode leaves the dialog to be answered by respond steps, and it has to be set
    // before the dialog is requested, as the mode cannot change while one is pending.
    ASSERT_TRUE(script::run_step(step::DialogMode{.mode = vuro::ModalMode::scripted}, 1).ok);

    vuro::PresentRequest request = vuro::app_present_request_new(
        {vuro::PresentSpec::Dialog{"Clear \u2068history\u2069?", {{"Cancel", 1}, {"OK", 0}}, std::nullopt}});
    const vuro::Waker waker = vuro::Waker::from_shared(std::make_shared<NoWake>());
    vuro::Context cx(waker);
    // The first poll finds no answer. The request stays pending until a step responds, which gives
    // the checks below a dialog to look at.
    ASSERT_TRUE(request.poll(cx).is_pending());
    EXPECT_TRUE(script::run_step(step::AssertPresented{.title = "Clear history?"}, 1).ok);
    expect_failure(script::run_step(step::AssertPresented{.title = "Quit?"}, 1),
                   "modal title Clear history? != expected Quit?", true);
    // The title check above ignores isolation marks, while this message quotes the title as it was
    // given.
    expect_failure(script::run_step(step::AssertNotPresented{}, 1),
                   "unanswered presentation: Clear \u2068history\u2069?", true);
    expect_failure(script::run_step(step::DialogMode{.mode = vuro::ModalMode::native}, 1),
                   "answer pending dialogs with respond before changing dialog_mode", false);
    // A path that is not Unicode is refused, not changed on its way.
    expect_failure(script::run_step(step::Respond{.path = "bad\xFF.txt"}, 1),
                   "respond: the path bad\xFF.txt is not valid Unicode", false);

    // The earlier refused response left the dialog unanswered, so it can still be answered here.
    // The index counts from 0, so 1 chooses OK, the second button.
    ASSERT_TRUE(script::run_step(step::Respond{.button = 1}, 1).ok);
    vuro::Poll<vuro::PresentAnswer> answered = request.poll(cx);
    ASSERT_FALSE(answered.is_pending());
    EXPECT_EQ(std::get<vuro::PresentAnswer::Button>(answered.take().value).index, 1u);
    EXPECT_TRUE(script::run_step(step::AssertNotPresented{}, 1).ok);
    // Accepted now that no dialog is pending, where the same step was refused before. It also
    // returns the mode to native for later tests, which the fixture does not do.
    ASSERT_TRUE(script::run_step(step::DialogMode{.mode = vuro::ModalMode::native}, 1).ok);
}

// Each menu item shows one outcome of choosing by title: enabled with an action, without one,
// disabled, and two items sharing a title.
TEST_F(Interpreter, ContextMenuInvokesTheOneEnabledMatch) {
    const NodeId node = mount("target");
    int opened = 0;
    // Only 901 gets an action behind it. The other numbers are never run, since their steps are
    // refused before that.
    vuro::app_menu_action_insert(901, vuro::MenuAction([&] { ++opened; }));
    const auto command = [](std::string title, std::uint64_t action, bool enabled) {
        return vuro::MenuItem{vuro::MenuItem::Command{.title = std::move(title), .action = action, .enabled = enabled}};
    };
    vuro::with_tree([&](vuro::TreeHost& tree) {
        tree.context_menu(node, {command("Open", 901, true), command("Copy", 0, true), command("Pin", 902, false),
                                 command("Twice", 903, true), command("Twice", 904, true)});
    });
    ASSERT_TRUE(script::run_step(step::ContextMenu{.id = "target", .item = "Open"}, 1).ok);
    EXPECT_EQ(opened, 1);
    expect_failure(script::run_step(step::ContextMenu{.id = "target", .item = "Nope"}, 1),
                   "context_menu target: no item Nope", true);
    // A disabled item may become enabled, so this is retryable like an absent one. An item with
    // action 0 and an ambiguous title stay as they are however long the step waits, and are final.
    expect_failure(script::run_step(step::ContextMenu{.id = "target", .item = "Pin"}, 1),
                   "context_menu target: Pin is disabled", true);
    expect_failure(script::run_step(step::ContextMenu{.id = "target", .item = "Copy"}, 1),
                   "context_menu target: Copy runs a native command (no vuro action)", false);
    expect_failure(script::run_step(step::ContextMenu{.id = "target", .item = "Twice"}, 1),
                   "context_menu target: Twice is ambiguous; add a path", false);
    expect_failure(script::run_step(step::ContextMenu{.id = "target"}, 1),
                   "context_menu: needs `item_id:`, `item:` or `key:`", false);
    // The action refers to the local counter, so it is removed before the test returns.
    vuro::app_menu_action_remove(901);
}

TEST_F(Interpreter, IdMountedListsElementsWithAndWithoutANativeView) {
    mount("row:a");
    // The false creates the node without a native view, in contrast to what mount does. The
    // listing works on the tree and not on native controls, so this element has to appear as well.
    const NodeId group = vuro::tree_create_node("vuro.container", {}, std::make_shared<vuro::FillAllLayout>(), {},
                                                false, 0, vuro::reactive_root_owner());
    vuro::tree_append_child(vuro::tree_root_node(), group);
    vuro::tree_set_element_id(group, "target");
    const StepReply reply = script::run_step(step::IdMounted{}, 1);
    // Both parts are asserted because the next line dereferences the data.
    ASSERT_TRUE(reply.ok && reply.data);
    EXPECT_EQ(vuro::json_write(*reply.data), R"(["row:a","target"])");
}

// An element without a native view has no screen position of its own. It is derived from the
// nearest ancestor that has one, by adding the element's place within that ancestor.
TEST_F(Interpreter, AnElementWithoutANativeViewLiesOnTheScreenWhereItsNativeAncestorPlacesIt) {
    const NodeId row = mount("row");
    const NodeId card = vuro::tree_create_node("vuro.container", {}, std::make_shared<vuro::FillAllLayout>(), {}, false,
                                               0, vuro::reactive_root_owner());
    vuro::tree_append_child(row, card);
    vuro::tree_set_element_id(card, "card");
    // The card was appended after mount had laid out the tree, so it needs another layout to get
    // its frame.
    vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 800, 600);
    const auto screen_of = [](std::string id) {
        const StepReply reply = script::run_step(step::AssertFrame{.id = std::move(id)}, 1);
        return reply.data ? vuro::json_write(*reply.data) : std::string();
    };
    EXPECT_EQ(screen_of("card"), R"({"unread":["frame"]})") << "no screen position known";
    native(row, {{"frame", "0 0 800 600"}, {"screen_frame", "40 30 800 600"}});
    // The card fills the row from its corner, so 40 + 0 and 30 + 0 give its position. The frame
    // stays listed as unread because the native state belongs to the row; the card has no control
    // to read.
    EXPECT_EQ(screen_of("card"), R"({"unread":["frame"],"screen":{"x":40.0,"y":30.0,"width":800.0,"height":600.0}})");
}

// These steps are answered without any element mounted. With no runner services installed there is
// no input to wait for, so wait_idle succeeds at once. A memory watch needs a connection that
// run_step alone does not have, and retrying does not provide one.
TEST_F(Interpreter, FixedAnswers) {
    EXPECT_TRUE(script::run_step(step::Pause{.secs = 3}, 1).ok);
    EXPECT_TRUE(script::run_step(step::ExpectExit{}, 1).ok);
    EXPECT_TRUE(script::run_step(step::WaitIdle{}, 1).ok);
    expect_failure(script::run_step(step::MemoryWatch{}, 1), "memory_watch requires a transport connection", false);
}

// Keys and clicks from outside the program may still be on their way when
// wait_idle comes: it is idle only once the input sent before its first
// attempt has been handled, and one attempt later, so that what handling it
// posted has run; a later wait_idle asks for a mark of its own.
TEST_F(Interpreter, WaitIdleWaitsForTheInputSentBeforeItsFirstAttempt) {
    // The number of marks issued so far and the highest mark handled. The test raises the second
    // by hand to play the window system working through its input.
    std::uint64_t marks = 0;
    std::uint64_t handled = 0;
    script::RunnerServices services;
    services.input_mark = [&] { return ++marks; };
    services.input_mark_passed = [&](std::uint64_t mark) { return mark <= handled; };
    // The callbacks refer to the locals above, so the services are cleared at the end of the test.
    script::runner_set_services(services);

    const StepReply waiting = script::run_step(step::WaitIdle{}, 7);
    expect_failure(waiting, "waiting for the input sent so far to be handled", true);
    EXPECT_TRUE(waiting.quick_retry);
    EXPECT_FALSE(script::run_step(step::WaitIdle{}, 7).ok);
    handled = 1;
    // The mark has passed by now, yet this attempt still waits: handling the input may have posted
    // further work, which gets the time until the next attempt to run.
    EXPECT_FALSE(script::run_step(step::WaitIdle{}, 7).ok);
    EXPECT_TRUE(script::run_step(step::WaitIdle{}, 7).ok);
    EXPECT_EQ(marks, 1u);  // one mark for all attempts of a step

    EXPECT_FALSE(script::run_step(step::WaitIdle{}, 8).ok);
    // A new revision is a new step, so it takes mark 2. The handled count is still 1, and the
    // earlier success does not carry over.
    EXPECT_EQ(marks, 2u);
    handled = 2;
    EXPECT_FALSE(script::run_step(step::WaitIdle{}, 8).ok);
    EXPECT_TRUE(script::run_step(step::WaitIdle{}, 8).ok);

    // Mark 0: no window system, so nothing can be on its way.
    services.input_mark = [] { return std::uint64_t{0}; };
    script::runner_set_services(services);
    EXPECT_TRUE(script::run_step(step::WaitIdle{}, 9).ok);
    script::runner_set_services({});
}

// script_resolve_and_run wraps run_step and adds what the runner reports around a step. Evidence
// is only claimed when a step succeeded and really touched a declared element.
TEST_F(Interpreter, EvidenceNamesTheDeclaredFamilyOfASuccessfulStep) {
    ASSERT_TRUE(g_declared);
    mount("row:a%20b");
    const StepReply tapped = script::script_resolve_and_run(step::Tap{.id = "row:a%20b"}, 1);
    ASSERT_TRUE(tapped.ok);
    ASSERT_EQ(tapped.id_evidence.size(), 1u);
    // The family is the part before the colon. The key is not part of it, so every row counts
    // towards the same declaration.
    EXPECT_EQ(tapped.id_evidence[0].family, "row");
    EXPECT_EQ(tapped.id_evidence[0].evidence_class, vuro::EvidenceClass::interaction);
    // This is filled in for failed steps too, as the same check after the failure shows.
    EXPECT_EQ(tapped.fast_animations, false);

    // The id target is declared but not mounted here. Being declared is not enough: the step
    // fails, so no evidence is given.
    const StepReply failed = script::script_resolve_and_run(step::Tap{.id = "target"}, 1);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.id_evidence.empty());
    EXPECT_EQ(failed.fast_animations, false);

    // The step succeeds because it tolerates absence, but it touched nothing. Success alone
    // therefore does not produce evidence.
    const StepReply absent = script::script_resolve_and_run(step::Tap{.id = "target", .if_present = true}, 1);
    EXPECT_TRUE(absent.ok);
    EXPECT_TRUE(absent.id_evidence.empty());
    // Activation never claims evidence.
    EXPECT_TRUE(script::script_resolve_and_run(step::Activate{.id = "row:a%20b"}, 1).id_evidence.empty());
}

}  // namespace
}  // namespace interpreter_test
