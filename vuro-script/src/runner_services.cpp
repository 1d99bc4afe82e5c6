/*
 * Connects script steps to optional callbacks supplied by the host. The callbacks are stored per
 * thread, so runner_set_services must run on the same thread as the steps that use them. Callers
 * look up the callback they need and fall back to a fixed answer, or to the core's own handler for
 * undo, when it is not set. Waiting on sent input also keeps state between attempts of one step.
 */
#include "vuro/script/runner_services.hpp"

#include <utility>
#include <vector>

#include "vuro/base/json_write.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_host.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/script/runner.hpp"

namespace vuro::script {
namespace {

RunnerServices& thread_services() {
    thread_local RunnerServices services;
    return services;
}

// The mark a step's first attempt asked for: its later attempts wait on it.
struct InputWait {
    // Empty until a step asks, so the first comparison with a sequence number differs and takes a
    // fresh mark.
    std::optional<std::uint32_t> step;
    // Zero means there is nothing to wait for.
    std::uint64_t mark = 0;
    bool passed = false;
};

InputWait& thread_input_wait() {
    thread_local InputWait wait;
    return wait;
}

}  // namespace

// The wait is cleared together with the services, since a mark handed out by the old callbacks
// must not be checked against the new ones.
void runner_set_services(RunnerServices services) {
    thread_services() = std::move(services);
    thread_input_wait() = {};
}

// Numbers go through as doubles and strings unchanged; other kinds become their JSON text, so a
// boolean true arrives as "true". Anything but an object yields no arguments.
std::vector<LocalizedArgument> runner_localized_arguments(const JsonValue& arguments) {
    std::vector<LocalizedArgument> out;
    if (!arguments.is_object()) return out;
    for (const JsonMember& member : arguments.as_object()) {
        const JsonValue& value = member.value;
        if (value.is_number()) {
            out.push_back({member.key, value.as_f64()});
        } else if (value.is_string()) {
            out.push_back({member.key, value.as_string()});
        } else {
            out.push_back({member.key, json_write(value)});
        }
    }
    return out;
}

std::string runner_localized_text(std::string_view key, const JsonValue& arguments) {
    // Held in a local, so replacing the thread's services during the call does not replace the
    // callable being run.
    const SharedFn<std::string(std::string_view, std::span<const LocalizedArgument>)> localize =
        thread_services().localize;
    // Without a localizer the key itself is the text and the arguments are ignored.
    if (!localize) return std::string(key);
    const std::vector<LocalizedArgument> args = runner_localized_arguments(arguments);
    return localize(key, args);
}

// Gives one text per key in the same order, each looked up without arguments.
std::vector<std::string> runner_localized_texts(std::span<const std::string> keys) {
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (const std::string& key : keys) out.push_back(runner_localized_text(key, JsonValue::object()));
    return out;
}

StepReply runner_undo_redo(std::uint8_t direction) {
    // Without a service of its own the step asks the core's installed undo handler.
    const SharedFn<bool(std::uint8_t)> step = thread_services().undo_stack_step;
    // A false from either path becomes the failure below, and the drain is then skipped.
    const bool ran = step ? step(direction) : app_dispatch_undo_redo(direction);
    if (!ran) return StepReply::failure("no undo stack installed", false);
    reactive_drain();
    return StepReply::success();
}

// Empty means the step may go on, which is also the answer when no callback is set.
std::optional<StepReply> runner_host_frame_ready() {
    const SharedFn<bool()> pending = thread_services().host_frame_pending;
    if (!pending || !pending()) return std::nullopt;
    StepReply reply = StepReply::failure("waiting for a host's pending frame", true);
    reply.quick_retry = true;
    return reply;
}

std::expected<NodeState, StepReply> runner_node_state(std::string_view element_id) {
    const std::optional<NodeId> node = runner_find_element(element_id);
    if (!node) return std::unexpected(runner_no_element(element_id));
    const std::optional<NodeStateSnapshot> mirrored =
        with_tree([&](TreeHost& tree) { return tree.node_state_of(*node); });
    if (!mirrored) return std::unexpected(StepReply::failure("element vanished", true));
    NodeState state;
    state.text = mirrored->text;
    // `value` follows the index of pickers too, so it serves every kind.
    state.number = mirrored->value;
    // Any nonzero value counts as set, so these three become plain booleans.
    state.flag = mirrored->checked != 0;
    state.enabled = mirrored->enabled != 0;
    state.focused = mirrored->focused != 0;
    state.options = mirrored->options.size();
    return state;
}

// A missing callback counts as settled, so steps do not wait for a host that cannot report
// transitions.
bool runner_transitions_settled() {
    const SharedFn<bool()> settled = thread_services().transitions_settled;
    return !settled || settled();
}

// Empty means the step may run. If step 7 gets mark 42, its attempts wait until 42 passes; the
// attempt that first sees it pass still answers with a wait, and the following one goes through.
std::optional<StepReply> runner_input_handled(std::uint32_t step_sequence) {
    const RunnerServices& services = thread_services();
    // Both callbacks are needed: a mark that cannot be checked would hold the step back for good.
    if (!services.input_mark || !services.input_mark_passed) return std::nullopt;
    InputWait& wait = thread_input_wait();
    // A new sequence number takes a new mark. Later attempts of the same step keep theirs,
    // otherwise input sent in between would move the goal.
    if (wait.step != step_sequence) wait = {step_sequence, services.input_mark(), false};
    if (wait.mark == 0 || wait.passed) return std::nullopt;
    // What handling the input posted may queue behind the attempt that sees
    // the mark pass, but not behind the next one.
    wait.passed = services.input_mark_passed(wait.mark);
    StepReply reply = StepReply::failure("waiting for the input sent so far to be handled", true);
    reply.quick_retry = true;
    return reply;
}

bool runner_fast_animations() {
    const SharedFn<bool()> fast = thread_services().fast_animations;
    return fast && fast();
}

std::optional<std::vector<std::uint8_t>> runner_native_frame_bytes() {
    const auto bytes = thread_services().native_frame_bytes;
    return bytes ? bytes() : std::nullopt;
}

bool runner_native_back() {
    const SharedFn<bool()> back = thread_services().native_back;
    return back && back();
}

}  // namespace vuro::script
