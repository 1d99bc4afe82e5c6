/*
 * Turns test actions into script steps, runs them through the step runner with retries and
 * collects what the replies bring back. An action is first written as JSON fields and then read by
 * the step reader, so the runner receives an ordinary Step. `perform` carries out one action.
 * `run` builds on it: it sleeps through pauses itself and, after a text or value assertion has
 * passed, performs a second check on the native control. Screenshots and unread property names go
 * into records shared between the driver and its tasks. Failures come back as texts that begin
 * with the action's label.
 */
#include "vuro/script/conformance_actions.hpp"

#include <chrono>
#include <cmath>

#include "vuro/base/json_value.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/script/support.hpp"
#include "vuro/script_protocol/step_json.hpp"

namespace vuro::script {
namespace {

// The retry time of one `perform` call, not of a whole `run`: an assertion with a native follow-up
// can use it twice, about 10 seconds in all.
constexpr std::uint64_t kRetryBudgetMs = 5000;

// JSON has no form for NaN or the infinities, so they become null: 0.5 stays 0.5, while an
// infinite scale is written as null and left to the step reader to judge.
JsonValue number(double value) { return std::isfinite(value) ? JsonValue(value) : JsonValue(nullptr); }
// Each half is checked for itself, so (12, NaN) gives [12, null] and the array keeps its two
// places.
JsonValue pair(const action::Pair& p) { return JsonValue(JsonArray{number(p.first), number(p.second)}); }
// An absent value leaves its member in the map as null rather than dropping it. `form` is called
// only when there is a value, so the functions passed here need no empty case.
template <class T, class F>
JsonValue optional(const std::optional<T>& value, F&& form) {
    return value ? form(*value) : JsonValue(nullptr);
}
// This function and the two after it give plain conversions a name, so that they can be handed to
// `optional` as its `form`.
JsonValue text(const std::string& value) { return JsonValue(value); }
JsonValue flag(bool value) { return JsonValue(value); }
JsonValue index(std::uint64_t value) { return JsonValue(value); }

// The handlers take exact action types with no catch-all, so a new alternative of TestAction does
// not compile until it has a handler here and in `test_action_label`. The parameter does not hide
// the namespace of the same name, because a using-directive looks up namespace names only.
JsonMap action_fields(const TestAction& action) {
    using namespace action;
    return std::visit(
        Overloaded{
            [](const Tap& a) {
                return JsonMap{{"op", "tap"}, {"id", a.id}};
            },
            [](const Input& a) {
                return JsonMap{{"op", "input"}, {"id", a.id}, {"text", a.text}};
            },
            [](const Toggle& a) {
                return JsonMap{{"op", "toggle"}, {"id", a.id}, {"value", a.value}};
            },
            [](const SetValue& a) {
                return JsonMap{{"op", "set_value"}, {"id", a.id}, {"value", number(a.value)}};
            },
            [](const Select& a) {
                return JsonMap{{"op", "select"}, {"id", a.id}, {"index", index(a.index)}};
            },
            [](const Focus& a) {
                return JsonMap{{"op", "focus"}, {"id", a.id}};
            },
            [](const Submit& a) {
                return JsonMap{{"op", "submit"}, {"id", a.id}};
            },
            [](const Navigate& a) {
                return JsonMap{{"op", "navigate"}, {"route", a.route}};
            },
            [](const WaitIdle&) {
                return JsonMap{{"op", "wait_idle"}};
            },
            [](const Pause& a) {
                // Reached only when a pause is converted or performed directly, since `run` sleeps
                // without building a step.
                return JsonMap{{"op", "pause"}, {"secs", number(a.secs)}};
            },
            [](const Shot& a) {
                return JsonMap{{"op", "screenshot"}, {"name", a.name}, {"in_process", true}};
            },
            [](const AssertText& a) {
                return JsonMap{{"op", "assert_text"}, {"id", a.id}, {"text", a.text}};
            },
            [](const AssertVisible& a) {
                return JsonMap{{"op", "assert_visible"}, {"id", a.id}};
            },
            [](const AssertMissing& a) {
                return JsonMap{{"op", "assert_missing"}, {"id", a.id}};
            },
            [](const AssertHidden& a) {
                return JsonMap{{"op", "assert_hidden"}, {"id", a.id}};
            },
            [](const Hover& a) {
                return JsonMap{{"op", "hover"}, {"id", a.id}, {"at", optional(a.at, pair)}};
            },
            [](const HoverLeave& a) {
                // Shares the "hover" op with the action above: a plain hover sends "at", possibly
                // null, while leaving sends "leave" and no position.
                return JsonMap{{"op", "hover"}, {"id", a.id}, {"leave", true}};
            },
            [](const Pan& a) {
                return JsonMap{{"op", "pan"}, {"id", a.id}, {"by", pair(a.by)}};
            },
            [](const Pinch& a) {
                return JsonMap{{"op", "pinch"}, {"id", a.id}, {"scale", number(a.scale)}};
            },
            [](const Rotate& a) {
                return JsonMap{{"op", "rotate"}, {"id", a.id}, {"rotation", number(a.rotation)}};
            },
            [](const Drag& a) {
                // Here "from" and "to" are coordinate pairs; the "reorder" op uses the same two
                // names for row indexes.
                return JsonMap{{"op", "drag"}, {"id", a.id}, {"from", pair(a.from)}, {"to", pair(a.to)}};
            },
            [](const TapAt& a) {
                return JsonMap{{"op", "tap"}, {"id", a.id}, {"at", pair(a.at)}};
            },
            [](const Key& a) {
                return JsonMap{{"op", "key"}, {"id", optional(a.id, text)}, {"key", a.key}};
            },
            [](const AssertAnnounced& a) {
                return JsonMap{{"op", "assert_announced"}, {"text", a.text}};
            },
            [](const AssertValue& a) {
                // The "assert_value" op has two sources: this one sends a number, and
                // AssertValueFlag sends a boolean under the same "value" key. The JSON type alone
                // tells them apart.
                return JsonMap{{"op", "assert_value"}, {"id", a.id}, {"value", number(a.value)}};
            },
            [](const AssertValueFlag& a) {
                return JsonMap{{"op", "assert_value"}, {"id", a.id}, {"value", a.value}};
            },
            [](const AssertFocused& a) {
                return JsonMap{{"op", "assert_focused"}, {"id", a.id}, {"focused", a.focused}};
            },
            [](const AssertRoute& a) {
                return JsonMap{{"op", "assert_route"}, {"route", a.route}};
            },
            [](const A11yAudit& a) {
                return JsonMap{{"op", "a11y_audit"}, {"id", optional(a.id, text)}};
            },
            [](const AssertNative& a) {
                // Properties that the test did not set go out as null. A check made by
                // `native_follow_up` has one property set and the other four null.
                return JsonMap{{"op", "assert_native"},
                               {"id", a.id},
                               {"text", optional(a.text, text)},
                               {"number", optional(a.number, number)},
                               {"checked", optional(a.checked, flag)},
                               {"enabled", optional(a.enabled, flag)},
                               {"visible", optional(a.visible, flag)}};
            },
            [](const AssertFrame& a) {
                return JsonMap{{"op", "assert_frame"},
                               {"id", a.id},
                               {"width", optional(a.width, number)},
                               {"height", optional(a.height, number)},
                               {"x", optional(a.x, number)},
                               {"y", optional(a.y, number)},
                               {"relative_to", optional(a.relative_to, text)},
                               {"tolerance", optional(a.tolerance, number)}};
            },
            [](const SamplePixel& a) {
                return JsonMap{
                    {"op", "sample_pixel"}, {"id", a.id}, {"x", number(a.x)}, {"y", number(a.y)}, {"color", a.color}};
            },
            [](const AssertOpenedUrl& a) {
                return JsonMap{{"op", "assert_opened_url"}, {"url", a.url}};
            },
            [](const Activate& a) {
                return JsonMap{{"op", "activate"}, {"id", a.id}, {"index", index(a.index)}};
            },
            [](const Reorder& a) {
                return JsonMap{{"op", "reorder"}, {"id", a.id}, {"from", index(a.from)}, {"to", index(a.to)}};
            },
            [](const DeleteRow& a) {
                return JsonMap{{"op", "delete_row"}, {"id", a.id}, {"row", index(a.row)}};
            },
            [](const SwipeRow& a) {
                // Both "row" and "action" are indexes. An edge other than Trailing is written as
                // "leading", so a further edge value would need its own case here.
                return JsonMap{{"op", "swipe_row"},
                               {"id", a.id},
                               {"row", index(a.row)},
                               {"action", index(a.action)},
                               {"edge", a.edge == SwipeEdge::Trailing ? "trailing" : "leading"}};
            },
            [](const ScrollTo& a) {
                return JsonMap{{"op", "scroll_to"}, {"id", a.id}, {"edge", a.edge}};
            },
            [](const Expand& a) {
                // "row" is a text here and in "tree_move", unlike the numeric row of "delete_row"
                // and "swipe_row".
                return JsonMap{{"op", "expand"}, {"id", a.id}, {"row", a.row}, {"expanded", a.expanded}};
            },
            [](const NavBack&) {
                return JsonMap{{"op", "nav_back"}};
            },
            [](const TreeMove& a) {
                return JsonMap{{"op", "tree_move"},
                               {"id", a.id},
                               {"row", a.row},
                               {"parent", optional(a.parent, text)},
                               {"index", optional(a.index, index)}};
            },
            [](const ContextMenu& a) {
                return JsonMap{{"op", "context_menu"}, {"id", a.id}, {"item", a.item}};
            },
            [](const Menu& a) {
                return JsonMap{{"op", "menu"}, {"id", a.id}};
            },
            [](const Toolbar& a) {
                return JsonMap{{"op", "toolbar"}, {"item", a.item}};
            },
            [](const ToolbarToggle& a) {
                // The "on" member is what separates this from a plain toolbar action, which sends
                // the same op and item without it.
                return JsonMap{{"op", "toolbar"}, {"item", a.item}, {"on", a.on}};
            },
            [](const DialogMode& a) {
                return JsonMap{{"op", "dialog_mode"}, {"mode", std::string(modal_mode_name(a.mode))}};
            },
            [](const AssertPresented& a) {
                return JsonMap{{"op", "assert_presented"}, {"title", optional(a.title, text)}};
            },
            [](const Respond& a) {
                // A choice other than a button counts as a dismissal, so a new kind of choice
                // would silently dismiss until it is handled here.
                if (const auto* button = std::get_if<Button>(&a.choice))
                    return JsonMap{{"op", "respond"}, {"button", JsonValue(button->index)}};
                return JsonMap{{"op", "respond"}, {"dismiss", true}};
            },
            [](const RespondText& a) {
                return JsonMap{{"op", "respond"}, {"text", a.text}};
            },
        },
        action);
}

// The element id of the actions whose replies may list unread native properties.
const std::string* unread_owner(const TestAction& action) {
    using namespace action;
    // The result points into the action's own id, so the action must outlive it; null means that
    // unread properties of the reply are ignored.
    if (const auto* a = std::get_if<AssertNative>(&action)) return &a->id;
    if (const auto* a = std::get_if<AssertFrame>(&action)) return &a->id;
    if (const auto* a = std::get_if<SamplePixel>(&action)) return &a->id;
    return nullptr;
}

// The native check that confirms an assertion the tree already passed.
std::optional<TestAction> native_follow_up(const TestAction& action) {
    using namespace action;
    // One property is copied and the rest stay unset: asserting text "Done" on "status" yields a
    // native check of "status" with text "Done" and nothing about number, checked, enabled or
    // visible.
    AssertNative check;
    if (const auto* a = std::get_if<AssertText>(&action)) {
        check.id = a->id;
        check.text = a->text;
    } else if (const auto* a = std::get_if<AssertValue>(&action)) {
        check.id = a->id;
        check.number = a->value;
    } else if (const auto* a = std::get_if<AssertValueFlag>(&action)) {
        check.id = a->id;
        check.checked = a->value;
    } else {
        return std::nullopt;
    }
    return check;
}

// The parameters are taken by value because the coroutine keeps them across its suspensions;
// references could outlive the caller's objects. The shared pointer keeps the records alive for as
// long as the task runs.
Task<TestOutcome> perform_task(TestAction action, std::shared_ptr<TestRecords> records, ActionServices services) {
    using namespace action;
    // Converted once, before the loop: an action that the reader refuses fails at once, and
    // repeating it could not change that.
    std::expected<Step, std::string> step = test_action_to_step(action);
    if (!step) co_return std::unexpected(step.error());
    const auto start = std::chrono::steady_clock::now();
    // Adds up the pauses requested, not the time slept. The budget is held against the larger of
    // this sum and the clock, so the loop still ends when the timer fires early or at once.
    std::uint64_t waited_ms = 0;
    // Drawn once and reused for every attempt, because the runner recognises repeated attempts of
    // one step by their common sequence number. Drawing it inside the loop would make each retry
    // look like a new step.
    const std::uint32_t sequence = step_sequence_next();
    for (;;) {
        const StepReply reply = services.run_step(*step, sequence);
        if (reply.ok) {
            // The image is decoded and stored under the shot's name only on success, so failed
            // attempts leave no entries behind.
            if (const auto* shot = std::get_if<Shot>(&action); shot && reply.png_base64)
                records->shots.borrow_mut()->emplace_back(shot->name, runner_base64_decode(*reply.png_base64));
            // Only a successful reply is searched for unread properties, and each guard covers a
            // missing piece: no owner, no data, data that is not an object, or no "unread" member.
            const std::string* owner = unread_owner(action);
            const JsonValue* unread =
                owner && reply.data && reply.data->is_object() ? reply.data->find("unread") : nullptr;
            if (unread && unread->is_array()) {
                auto list = records->unread.borrow_mut();
                // Entries that are not texts are skipped. For the owner "volume", a property
                // "number" is recorded as "volume number". The borrow of the list ends with this
                // block, before the coroutine finishes.
                for (const JsonValue& property : unread->as_array())
                    if (property.is_string()) list->push_back(*owner + " " + property.as_string());
            }
            co_return TestOutcome();
        }
        const std::string message = reply.error.value_or("failed");
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        const bool fits = elapsed >= 0 && elapsed <= 0xFFFFFFFFLL;
        // The budget is checked before pausing, so an attempt failing at 4999 ms still gets one
        // more try. With instant replies and 100 ms pauses, fifty pauses reach 5000 and the 51st
        // attempt is the last. The error is that of the latest attempt, such as "tap save: no
        // element save".
        if (!reply.retryable || !fits || std::max<std::uint64_t>(elapsed, waited_ms) >= kRetryBudgetMs)
            co_return std::unexpected(test_action_label(action) + ": " + message);
        // A quick retry waits about one frame at 60 Hz; by the pause count alone, 313 of them
        // (5008 ms) use up the budget.
        const std::uint32_t pause = reply.quick_retry ? 16 : 100;
        waited_ms += pause;
        BoxFuture<void> sleep = conformance_sleep(pause, services.timer);
        co_await sleep;
    }
}

// Holds its own copy of the driver, so the caller's driver may go away while the task is
// suspended.
Task<TestOutcome> run_task(TestAction action, TestActionDriver driver, DelayedPoster timer) {
    using namespace action;
    // A pause never reaches the step runner, so it neither takes a sequence number nor counts
    // against the retry budget.
    if (const auto* pause = std::get_if<Pause>(&action)) {
        BoxFuture<void> sleep = conformance_sleep(seconds_to_timer_ms(pause->secs), timer);
        co_await sleep;
        co_return TestOutcome();
    }
    BoxFuture<TestOutcome> performed = driver.perform(action);
    TestOutcome outcome = co_await performed;
    // A failed action ends here: the native control is asked only about what the tree has already
    // confirmed.
    if (!outcome) co_return outcome;
    const std::optional<TestAction> check = native_follow_up(action);
    if (!check) co_return TestOutcome();
    // Calls `perform`, which adds no follow-up of its own. The check has a fresh retry budget and
    // sequence number, its failure is labelled "assert_native", and its unread properties are
    // recorded although the original assertion records none.
    BoxFuture<TestOutcome> checked = driver.perform(*check);
    TestOutcome native = co_await checked;
    co_return native;
}

}  // namespace

// Used as the prefix of failure texts. Variants sharing an op also share a label, so a tap and a
// tap at a point on "save" both read "tap save".
std::string test_action_label(const TestAction& action) {
    using namespace action;
    // The visit needs one return type from all handlers, so fixed labels are wrapped in
    // std::string; a bare literal would return a character pointer and not compile.
    return std::visit(Overloaded{
                          [](const Tap& a) { return "tap " + a.id; },
                          [](const TapAt& a) { return "tap " + a.id; },
                          [](const Input& a) { return "input " + a.id; },
                          [](const Toggle& a) { return "toggle " + a.id; },
                          [](const SetValue& a) { return "set_value " + a.id; },
                          [](const Select& a) { return "select " + a.id; },
                          [](const Focus& a) { return "focus " + a.id; },
                          [](const Submit& a) { return "submit " + a.id; },
                          [](const Navigate& a) { return "navigate " + a.route; },
                          [](const WaitIdle&) { return std::string("wait_idle"); },
                          [](const Pause&) { return std::string("pause"); },
                          [](const Shot& a) { return "shot " + a.name; },
                          [](const AssertText& a) { return "assert_text " + a.id; },
                          [](const AssertVisible& a) { return "assert_visible " + a.id; },
                          [](const AssertMissing& a) { return "assert_missing " + a.id; },
                          [](const AssertHidden& a) { return "assert_hidden " + a.id; },
                          [](const Hover& a) { return "hover " + a.id; },
                          [](const HoverLeave& a) { return "hover " + a.id; },
                          [](const Pan& a) { return "pan " + a.id; },
                          [](const Pinch& a) { return "pinch " + a.id; },
                          [](const Rotate& a) { return "rotate " + a.id; },
                          [](const Drag& a) { return "drag " + a.id; },
                          [](const Key& a) { return "key " + a.key; },
                          [](const AssertAnnounced& a) { return "assert_announced " + a.text; },
                          [](const AssertValue& a) { return "assert_value " + a.id; },
                          [](const AssertValueFlag& a) { return "assert_value " + a.id; },
                          [](const AssertFocused& a) { return "assert_focused " + a.id; },
                          [](const AssertRoute& a) { return "assert_route " + a.route; },
                          [](const A11yAudit&) { return std::string("a11y_audit"); },
                          [](const AssertNative& a) { return "assert_native " + a.id; },
                          [](const AssertFrame& a) { return "assert_frame " + a.id; },
                          [](const SamplePixel& a) { return "sample_pixel " + a.id; },
                          [](const AssertOpenedUrl& a) { return "assert_opened_url " + a.url; },
                          [](const Activate& a) { return "activate " + a.id; },
                          [](const Reorder& a) { return "reorder " + a.id; },
                          [](const DeleteRow& a) { return "delete_row " + a.id; },
                          [](const SwipeRow& a) { return "swipe_row " + a.id; },
                          [](const ScrollTo& a) { return "scroll_to " + a.id; },
                          [](const Expand& a) { return "expand " + a.id + " " + a.row; },
                          [](const NavBack&) { return std::string("nav_back"); },
                          [](const TreeMove& a) { return "tree_move " + a.id + " " + a.row; },
                          [](const ContextMenu& a) { return "context_menu " + a.id + " " + a.item; },
                          [](const Menu& a) { return "menu " + a.id; },
                          [](const Toolbar& a) { return "toolbar " + a.item; },
                          [](const ToolbarToggle& a) { return "toolbar " + a.item; },
                          [](const DialogMode&) { return std::string("dialog_mode"); },
                          [](const AssertPresented&) { return std::string("assert_presented"); },
                          [](const Respond&) { return std::string("respond"); },
                          [](const RespondText&) { return std::string("respond"); },
                      },
                      action);
}

// Going through the JSON reader means that an action is held to the same field rules as a step
// read from JSON. A refusal gives the label, a colon and the reader's own explanation.
std::expected<Step, std::string> test_action_to_step(const TestAction& action) {
    JsonResult<Step> step = read_step_from_value(JsonValue(action_fields(action)));
    if (!step) return std::unexpected(test_action_label(action) + ": " + step.error().to_string());
    return std::move(*step);
}

// Passes a copy of the driver, not a reference, along with the timer that serves the pauses.
BoxFuture<TestOutcome> TestActionDriver::run(TestAction action) const {
    return box_future(run_task(std::move(action), *this, services_.timer));
}

// The task gets copies of the services and of the shared pointer, so what it records is visible to
// the driver and to others holding the same records.
BoxFuture<TestOutcome> TestActionDriver::perform(TestAction action) const {
    return box_future(perform_task(std::move(action), records_, services_));
}

}  // namespace vuro::script
