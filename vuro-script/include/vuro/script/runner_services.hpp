// The runner's operations over services above the core: the message
// catalog, the undo stack, the host's pending-frame check and the main
// window's native frame. They are
// reached through a small per-thread set, replaced at start-up by the
// application and in tests; an empty service answers as if nothing were there.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/json_value.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script {

struct LocalizedArgument {
    std::string name;
    std::variant<double, std::string> value;
    friend bool operator==(const LocalizedArgument&, const LocalizedArgument&) = default;
};

// An element's values as the tree mirrors them.
struct NodeState {
    std::string text;
    double number = 0;
    bool flag = false;  // on/off of toggles and the like
    bool enabled = true;
    bool focused = false;
    std::uint64_t options = 0;  // entries of a picker's list
    friend bool operator==(const NodeState&, const NodeState&) = default;
};

struct RunnerServices {
    // The catalog text for a key and its arguments in the current locale.
    SharedFn<std::string(std::string_view, std::span<const LocalizedArgument>)> localize;
    // 0 undo, 1 redo; false when no undo stack is installed.
    SharedFn<bool(std::uint8_t)> undo_stack_step;
    SharedFn<bool()> host_frame_pending;
    // A mark behind the input the window system has sent so far, and whether
    // that input has been handled; empty, or mark 0, means none is on its way.
    SharedFn<std::uint64_t()> input_mark;
    SharedFn<bool(std::uint64_t)> input_mark_passed;
    // Whether interface transitions have settled; empty answers yes.
    SharedFn<bool()> transitions_settled;
    // Whether animations run shortened; empty answers no.
    SharedFn<bool()> fast_animations;
    // The bytes of the last native frame the main window holds; empty: none.
    SharedFn<std::optional<std::vector<std::uint8_t>>()> native_frame_bytes;
    // Whether the backend went back natively; empty answers no, as the
    // desktop backends do.
    SharedFn<bool()> native_back;
};

// Replaces this thread's services.
void runner_set_services(RunnerServices services);

// Numbers become numeric arguments, texts text arguments, and anything else
// a text argument holding its compact JSON. Without a catalog the key itself.
std::string runner_localized_text(std::string_view key, const JsonValue& arguments);
// Each key's text, without arguments.
std::vector<std::string> runner_localized_texts(std::span<const std::string> keys);
// The arguments as `runner_localized_text` passes them to the catalog.
std::vector<LocalizedArgument> runner_localized_arguments(const JsonValue& arguments);

// Drains pending effects after a step; "no undo stack installed" otherwise.
StepReply runner_undo_redo(std::uint8_t direction);
// A quick-retry failure while the host still has a frame pending.
std::optional<StepReply> runner_host_frame_ready();
// "no element {}" or "element vanished" when there is no state to read.
std::expected<NodeState, StepReply> runner_node_state(std::string_view element_id);
bool runner_transitions_settled();
// A quick-retry failure until the input the window system had sent when the
// step's first attempt ran has been handled, and for one attempt after, so
// that what handling it posted has run; attempts of one step share the
// step's sequence number.
std::optional<StepReply> runner_input_handled(std::uint32_t step_sequence);
bool runner_fast_animations();
std::optional<std::vector<std::uint8_t>> runner_native_frame_bytes();
bool runner_native_back();

}  // namespace vuro::script
