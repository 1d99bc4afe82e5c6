/*
 * Holds the helpers that the step operations share, the operations that need little more than one
 * call, and run_step, which picks the operation for a step's type. An operation looks at the app
 * once and returns; a retryable reply asks script_run_on_main to try again later. The functions at
 * the end bundle the interpreter into the hand-off and the conformance host, both of which go
 * through script_resolve_and_run, so that replies get their id evidence.
 */
#include "vuro/script/interpreter.hpp"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "step_ops.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/script/conformance_run.hpp"
#include "vuro/script/element_address.hpp"
#include "vuro/script/memory.hpp"
#include "vuro/script/runner.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/script/support.hpp"
#include "vuro/script/web_eval.hpp"

namespace vuro::script::detail {

// For faults that waiting cannot mend: the retry loop returns this reply at once.
Reply fail(std::string message) { return Reply::failure(std::move(message), false); }
// For states that may still change: the step is tried again until its deadline.
Reply retry(std::string message) { return Reply::failure(std::move(message), true); }

std::string number_text(double value) { return fmt::format("{}", value); }

// Drops the two marks that wrap inserted values in localized text, so texts compare by what is
// seen. Other direction marks stay.
std::string strip_isolation_marks(std::string_view text) {
    static constexpr std::string_view kFirstStrong = "\u2068";
    static constexpr std::string_view kPop = "\u2069";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(kFirstStrong) || rest.starts_with(kPop)) {
            // Both marks take three bytes in UTF-8, so one size serves for either.
            i += kPop.size();
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += fmt::format("\\u{{{:x}}}", byte);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string optional_text(const std::optional<std::string>& text) {
    return text ? "Some(" + debug_quoted(*text) + ")" : "None";
}

std::string list_text(const std::vector<std::string>& items) {
    std::vector<std::string> shown;
    for (const std::string& item : items) shown.push_back(debug_quoted(item));
    return fmt::format("[{}]", fmt::join(shown, ", "));
}

// Returns nullopt when the way is clear. The drain comes first, because pending updates may
// themselves start transitions.
std::optional<Reply> settled_gate() {
    reactive_drain();
    if (!runner_transitions_settled()) return retry(std::string(kUnsettled));
    return std::nullopt;
}

// The point is relative to the node's own corner, as the frame's position is left out: a frame of
// 80 by 20 gives (40, 10). A node without a frame gives the default point.
Point centre_of(NodeId node) {
    const std::optional<Rect> frame = runner_node_frame(node);
    return frame ? Point{frame->width / 2, frame->height / 2} : Point{};
}

void post(NodeId node, PieceEvent event) { tree_post_node_event(node.pack(), std::move(event)); }

// Drains after posting, so that the next look at the tree sees the reactive work the event set
// off.
void post_drained(NodeId node, PieceEvent event) {
    post(node, std::move(event));
    reactive_drain();
}

// Clears the override on each way out, including an early return, so held keys do not leak into
// the next step.
HeldModifiers::~HeldModifiers() { app_synthetic_modifiers_set(std::nullopt); }

// Replaces the former set instead of adding to it; an empty list clears the override.
void HeldModifiers::hold(std::span<const std::string> names) {
    app_synthetic_modifiers_set(names.empty() ? std::nullopt
                                              : std::optional<ModifierSet>(runner_parse_modifiers(names)));
}

// Turns a check's result into a reply: no failure means success.
Reply done(std::optional<Reply> failure) { return failure ? *std::move(failure) : Reply::success(); }

// An absent count gives 4, and 0 is raised to 1 so that a gesture has at least one step.
std::uint32_t gesture_steps(std::optional<std::uint32_t> steps) {
    return steps ? std::max<std::uint32_t>(*steps, 1) : 4;
}

// Packs the modifiers as bits: shift 1, primary 2, alternate 4, control 8. Shift with alternate
// gives 5. Control is looked up in the names themselves, in any letter case, because the parsed
// set is read for the other three alone.
std::uint8_t key_modifier_byte(std::span<const std::string> names) {
    const ModifierSet set = runner_parse_modifiers(names);
    const bool control = std::ranges::any_of(names, [](const std::string& name) {
        if (name.size() != 7) return false;
        return ascii_iequals(name, "control");
    });
    return static_cast<std::uint8_t>((set.shift ? 1 : 0) | (set.primary ? 2 : 0) | (set.alternate ? 4 : 0) |
                                     (control ? 8 : 0));
}

namespace {

Reply visible(const std::string& id) { return done(runner_require_visible_frame(id)); }

}  // namespace

Reply op(const step::IdCatalog&) {
    const ElementIdCatalog& catalog = element_id_catalog();
    if (!catalog) return fail(catalog.error());
    Reply reply = Reply::success();
    reply.data = catalog_report_to_json(ElementIdCatalogReport{*catalog});
    return reply;
}

Reply op(const step::IdMounted&) {
    const std::vector<std::string> ids = with_tree([](TreeHost& tree) { return tree.mounted_element_ids(); });
    Reply reply = Reply::success();
    reply.data = mounted_ids_to_json(ids);
    return reply;
}

// The same single check as for AssertVisible. The waiting happens in the retry loop, where this
// step may bring its own timeout.
Reply op(const step::WaitFor& s) { return visible(s.id); }

Reply op(const step::AssertVisible& s) { return visible(s.id); }

// Idle includes the input already sent: a step after keys or clicks from
// outside must see what they did.
Reply op(const step::WaitIdle&, std::uint32_t sequence) {
    if (std::optional<Reply> pending = runner_input_handled(sequence)) return *std::move(pending);
    return done(settled_gate());
}

Reply op(const step::MemoryUsage& s) { return memory_usage_reply(s.fail_if_above); }

// Reached when the step comes through run_step, which has no connection to stream to.
Reply op(const step::MemoryWatch&) { return fail("memory_watch requires a transport connection"); }

Reply op(const step::Pause&) { return Reply::success(); }

Reply op(const step::ExpectExit&) { return Reply::success(); }

Reply op(const step::Tests&) {
    std::expected<JsonValue, std::string> tests = conformance_list_tests();
    if (!tests) return fail(tests.error());
    Reply reply = Reply::success();
    reply.data = *std::move(tests);
    return reply;
}

Reply op(const step::RunTests& s) { return conformance_run_tests(s.filter, s.shots, s.case_timeout_secs); }

}  // namespace vuro::script::detail

namespace vuro::script {

// Three operations also take the sequence, to hold back until the app has caught up with this
// step. A step type without a matching op overload does not compile.
StepReply run_step(Step step, std::uint32_t sequence) {
    return std::visit(
        [&](const auto& s) -> StepReply {
            using Op = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<Op, step::Screenshot> || std::is_same_v<Op, step::SamplePixel> ||
                          std::is_same_v<Op, step::WaitIdle>) {
                return detail::op(s, sequence);
            } else {
                return detail::op(s);
            }
        },
        step);
}

void script_step_ended(const Step& step) {
    // An evaluation whose step gave up must not answer a later, identical step.
    if (const auto* eval = std::get_if<step::WebEval>(&step))
        runner_web_eval_forget(WebEvalKey{eval->id, eval->script});
}

// The empty middle member leaves the readiness test to script_main_entry, which then asks whether
// a tree is installed.
MainHandOff script_main_hand_off() {
    return MainHandOff{StepInterpreter([](Step step, std::uint32_t sequence) {
                           return script_resolve_and_run(std::move(step), sequence);
                       }),
                       {},
                       SharedFn<void(const Step&)>(script_step_ended)};
}

// Conformance steps are interpreted directly, without the posting and retrying of
// script_run_on_main.
void script_install_conformance_host() {
    ConformanceHost host = conformance_core_host();
    host.actions.run_step = StepInterpreter(
        [](Step step, std::uint32_t sequence) { return script_resolve_and_run(std::move(step), sequence); });
    conformance_set_host(std::move(host));
}

}  // namespace vuro::script
