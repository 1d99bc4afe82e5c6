/*
 * Turns the script steps that act on an element into the events or service calls that carry out
 * the input: taps, gestures, keys, text, values, list rows and tree rows. A step that names an
 * element first resolves its id to a node and passes a failed lookup's reply on unchanged.
 * Multi-part gestures are sent in phases, 0 to begin, 1 for each change and 2 to end. The rule for
 * whether a key step also carries text sits in `script_key_event`, outside the steps themselves.
 */
#include "vuro/script/interpreter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "step_ops.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/outline.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/script/runner.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/spec/key_capture.hpp"

namespace vuro::script {

namespace detail {

namespace {

template <typename Event>
Reply ramp(const std::string& id, double start, double end, std::optional<std::uint32_t> steps) {
    const std::expected<NodeId, Reply> node = runner_require_element(id);
    if (!node) return node.error();
    const Point at = centre_of(*node);
    const std::uint32_t n = gesture_steps(steps);
    post_drained(*node, Event{start, at.x, at.y, 0});
    for (std::uint32_t i = 1; i <= n; ++i) post_drained(*node, Event{start + i * (end - start) / n, at.x, at.y, 1});
    post_drained(*node, Event{end, at.x, at.y, 2});
    return Reply::success();
}

// Holds shared ownership of the spec, so it stays alive while a step resolves rows and acts on
// them.
struct OutlineTarget {
    NodeId node;
    std::shared_ptr<const TreeSpec> spec;
};

// Both ways to fail are handed back as ready replies: the lookup's own reply for a missing
// element, and a failure naming the operation when the node has no tree.
std::expected<OutlineTarget, Reply> require_outline(std::string_view op_name, const std::string& id) {
    const std::expected<NodeId, Reply> node = runner_require_element(id);
    if (!node) return std::unexpected(node.error());
    std::shared_ptr<const TreeSpec> spec = tree_outline_state_of(*node);
    if (!spec) return std::unexpected(fail(fmt::format("{} {}: {}", op_name, id, kNoTreeAtNode)));
    return OutlineTarget{*node, std::move(spec)};
}

// A spec without a resolver gives the same empty result as an unknown key, so callers report both
// as a missing row.
std::optional<std::uint64_t> outline_row(const TreeSpec& spec, std::string_view key) {
    return spec.resolve_key ? spec.resolve_key(key) : std::nullopt;
}

}  // namespace

// Has three forms, tried in order: a named edge, an offset, or neither. The first two treat the
// element as the scroll container, while the last scrolls whatever encloses it until the element
// is in view.
Reply op(const step::ScrollTo& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    ScrollTarget target;
    if (s.edge) {
        if (*s.edge == "top") {
            target.value = ScrollTarget::Top{};
        } else if (*s.edge == "bottom") {
            target.value = ScrollTarget::Bottom{};
        } else if (*s.edge == "leading") {
            target.value = ScrollTarget::Leading{};
        } else if (*s.edge == "trailing") {
            target.value = ScrollTarget::Trailing{};
        } else {
            return fail(fmt::format("scroll_to: unknown edge {} (top|bottom|leading|trailing)", *s.edge));
        }
    } else if (s.x || s.y) {
        // One axis is enough and the other becomes 0, so `x` of 120 alone asks for the offset
        // (120, 0).
        target.value = ScrollTarget::Offset{s.x.value_or(0), s.y.value_or(0)};
    } else {
        if (!runner_scroll_into_view(*node)) return retry(fmt::format("scroll_to: {} has no enclosing scroll", s.id));
        reactive_drain();
        return Reply::success();
    }
    if (!runner_scroll_container(*node, std::move(target))) {
        return retry(fmt::format("scroll_to: {} does not support this scroll target", s.id));
    }
    reactive_drain();
    return Reply::success();
}

// The order of checks matters: things must be settled before absence can count as success under
// `if_present`, and the element must have a visible frame and be enabled before anything is
// posted.
Reply op(const step::Tap& s) {
    HeldModifiers modifiers;
    if (std::optional<Reply> unsettled = settled_gate()) return *unsettled;
    if (s.if_present && !runner_find_element(s.id)) return Reply::success();
    if (std::optional<Reply> hidden = runner_require_visible_frame(s.id)) return *hidden;
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    if (!state->enabled) return retry(fmt::format("{} is disabled", s.id));
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const Point point = s.at ? Point{s.at->x, s.at->y} : centre_of(*node);
    // A repeat of 0 is raised to 1, so the step taps at least once.
    const std::uint32_t repeat = s.repeat ? std::max<std::uint32_t>(*s.repeat, 1) : 1;
    // Held only after all the checks, so a tap that is turned away never holds modifiers.
    modifiers.hold(s.modifiers);
    for (std::uint32_t i = 0; i < repeat; ++i) {
        // Each round posts a press and then the tap. All rounds are queued first, and the single
        // drain after the loop handles them together.
        post(*node, PieceEvent::Pressed{});
        post(*node, PieceEvent::Tap{point.x, point.y});
    }
    reactive_drain();
    return Reply::success();
}

Reply op(const step::Drag& s) {
    HeldModifiers modifiers;
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    modifiers.hold(s.modifiers);
    // The third and fourth values are the distance from the start point, not from the previous
    // event. Dragging from x 10 to x 30 in two steps reports distances 0, 10, 20, and 20 again at
    // the end.
    const auto drag = [&](double x, double y, std::uint8_t phase) {
        post_drained(*node, PieceEvent::Drag{x, y, x - s.from.x, y - s.from.y, phase});
    };
    drag(s.from.x, s.from.y, 0);
    const std::uint32_t n = gesture_steps(s.steps);
    for (std::uint32_t i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        drag(s.from.x + (s.to.x - s.from.x) * t, s.from.y + (s.to.y - s.from.y) * t, 1);
    }
    drag(s.to.x, s.to.y, 2);
    return Reply::success();
}

Reply op(const step::Hover& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const Point point = s.at ? Point{s.at->x, s.at->y} : centre_of(*node);
    // A hover is a single event: phase 2 when the pointer leaves, 0 otherwise.
    post_drained(*node, PieceEvent::Hover{point.x, point.y, static_cast<std::uint8_t>(s.leave ? 2 : 0)});
    return Reply::success();
}

Reply op(const step::Pan& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const Point at = centre_of(*node);
    const std::uint32_t n = gesture_steps(s.steps);
    // The begin and end events carry no movement, so the changes alone add up to the requested
    // distance. Panning by 100 in four steps sends 25 four times.
    post_drained(*node, PieceEvent::Pan{at.x, at.y, 0, 0, 0});
    // Each change carries its increment, not the running total.
    for (std::uint32_t i = 1; i <= n; ++i) post_drained(*node, PieceEvent::Pan{at.x, at.y, s.by.x / n, s.by.y / n, 1});
    post_drained(*node, PieceEvent::Pan{at.x, at.y, 0, 0, 2});
    return Reply::success();
}

// A pinch starts at 1.0, the scale that changes nothing, and a rotation at 0.0; the step's value
// is where the ramp ends.
Reply op(const step::Pinch& s) { return ramp<PieceEvent::Pinch>(s.id, 1.0, s.scale, s.steps); }

Reply op(const step::Rotate& s) { return ramp<PieceEvent::Rotate>(s.id, 0.0, s.rotation, s.steps); }

// Without an id the key goes to the focused node. Having no focus gives a retry, since a piece may
// still receive it.
Reply op(const step::Key& s) {
    std::optional<NodeId> target;
    if (s.id) {
        const std::expected<NodeId, Reply> node = runner_require_element(*s.id);
        if (!node) return node.error();
        target = *node;
    } else {
        target = tree_focused_node();
        if (!target) return retry("nothing has focus — name an `id`, or `focus:` a piece first");
    }
    const std::uint8_t modifiers = key_modifier_byte(s.modifiers);
    // Whether the target captures text decides if the event may carry text as well as a key.
    post_drained(*target, script_key_event(s.key, modifiers, spec_text_capture_contains(target->pack())));
    return Reply::success();
}

Reply op(const step::Submit& s) { return done(runner_post_node_event(s.id, PieceEvent::Submitted{})); }

// A key wins over literal text. With neither, the text is empty, so the field is emptied.
Reply op(const step::Input& s) {
    const std::string text =
        s.key ? runner_localized_text(*s.key, s.args ? JsonValue(*s.args) : JsonValue()) : s.text.value_or("");
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    // The control shows the text first, as it would after typing, then hears of it. A field takes
    // its own text through the piece update; the plain text update would set its placeholder.
    with_tree([&](TreeHost& tree) {
        tree.update_props(*node, AnyBox(PiecePropUpdate{PiecePropUpdate::Text{text, 0}}), false);
    });
    post_drained(*node, PieceEvent::TextChanged{text});
    return Reply::success();
}

// Sends the change and then the final value, as at the end of a slider movement. If the first
// cannot be posted, its reply is returned and the second is not sent.
Reply op(const step::SetValue& s) {
    if (std::optional<Reply> failure = runner_post_node_event(s.id, PieceEvent::SliderChanged{s.value}))
        return *failure;
    return done(runner_post_node_event(s.id, PieceEvent::SliderFinal{s.value}));
}

// An explicit value is sent without reading the current state. Without one, the state is read and
// inverted, so that form depends on what the element shows at the time.
Reply op(const step::Toggle& s) {
    bool on = false;
    if (s.value) {
        on = *s.value;
    } else {
        const std::expected<NodeState, Reply> state = runner_node_state(s.id);
        if (!state) return state.error();
        on = !state->flag;
    }
    return done(runner_post_node_event(s.id, PieceEvent::ToggleChanged{static_cast<std::uint8_t>(on)}));
}

Reply op(const step::Activate& s) { return done(runner_post_node_event(s.id, PieceEvent::RowActivated{s.index})); }

// Under `if_present`, the settled check comes before the lookup, so an element is not judged
// absent in the middle of a transition.
Reply op(const step::Select& s) {
    if (s.if_present) {
        if (std::optional<Reply> unsettled = settled_gate()) return *unsettled;
        if (!runner_find_element(s.id)) return Reply::success();
    }
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    // A picker's index must lie below its option count: with three options, 0 to 2 pass, while 3
    // and -1 fail. The sign is tested before the cast to unsigned.
    if (runner_node_kind(*node) == "vuro.picker" &&
        (s.index < 0 || static_cast<std::uint64_t>(s.index) >= state->options)) {
        return fail(fmt::format("select {}: index {} is out of range for {} options", s.id, s.index, state->options));
    }
    return done(runner_post_node_event(s.id, PieceEvent::ItemSelected{static_cast<std::uint64_t>(s.index)}));
}

// Undo and redo share one runner call and differ only in the argument, 0 for undo and 1 for redo.
Reply op(const step::Undo&) { return runner_undo_redo(0); }

Reply op(const step::Redo&) { return runner_undo_redo(1); }

// The list and outline services decide; their refusals reach the script whole.
Reply op(const step::Reorder& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const std::expected<std::size_t, std::string_view> moved = app_list_reorder_row(*node, s.from, s.to);
    if (!moved) return fail(fmt::format("reorder {} {}->{}: {}", s.id, s.from, s.to, moved.error()));
    reactive_drain();
    return Reply::success();
}

Reply op(const step::DeleteRow& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const std::expected<void, std::string_view> deleted = app_list_delete_row(*node, s.row);
    if (!deleted) return fail(fmt::format("delete_row {} {}: {}", s.id, s.row, deleted.error()));
    reactive_drain();
    return Reply::success();
}

// The edge is trailing (1) unless the step says leading (0), and any other word fails before the
// list is touched.
Reply op(const step::SwipeRow& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    std::uint8_t edge = 1;
    if (s.edge && *s.edge == "leading") {
        edge = 0;
    } else if (s.edge && *s.edge != "trailing") {
        return fail(fmt::format("swipe_row {}: edge {} (leading|trailing)", s.id, *s.edge));
    }
    // A literal label wins over a key. The string is kept in this local because the call below
    // receives only a view into it.
    std::optional<std::string> label = s.label;
    if (!label && s.key) label = runner_localized_text(*s.key, JsonValue());
    const std::expected<std::string, std::string> pressed = app_list_swipe_row(
        *node, s.row, edge, s.action, label ? std::optional<std::string_view>(*label) : std::nullopt);
    if (!pressed) return fail(fmt::format("swipe_row {} {}: {}", s.id, s.row, pressed.error()));
    reactive_drain();
    return Reply::success();
}

// A missing row gives a retry, while an element without a tree fails in `require_outline`.
Reply op(const step::Expand& s) {
    const std::expected<OutlineTarget, Reply> outline = require_outline("expand", s.id);
    if (!outline) return outline.error();
    const std::optional<std::uint64_t> row = outline_row(*outline->spec, s.row);
    if (!row) return retry(fmt::format("expand {}: no row {}", s.id, s.row));
    post_drained(outline->node, PieceEvent::TreeRowFlag{*row, static_cast<std::uint8_t>(s.expanded)});
    return Reply::success();
}

Reply op(const step::TreeMove& s) {
    const std::expected<OutlineTarget, Reply> outline = require_outline("tree_move", s.id);
    if (!outline) return outline.error();
    const std::optional<std::uint64_t> row = outline_row(*outline->spec, s.row);
    if (!row) return retry(fmt::format("tree_move {}: no row {}", s.id, s.row));
    // Begins with no parent; the 0 is only a filler while `has_parent` is false. The two fields
    // are set together below, once the parent's key has resolved.
    OutlineMoveRequest request{*row, false, 0, s.index};
    if (s.parent) {
        const std::optional<std::uint64_t> parent = outline_row(*outline->spec, *s.parent);
        if (!parent) return retry(fmt::format("tree_move {}: no parent row {}", s.id, *s.parent));
        request.has_parent = true;
        request.parent = *parent;
    }
    // Both row lookups are done by now, so an unknown row or parent never leads to a partial move.
    // A refusal by the outline itself is a failure that carries its reason.
    const std::expected<void, std::string_view> moved = tree_outline_move(outline->node, request);
    if (!moved) return fail(fmt::format("tree_move {} {}: {}", s.id, s.row, moved.error()));
    reactive_drain();
    return Reply::success();
}

}  // namespace detail

namespace {

// Names that stand for a key and not for typed text. `script_key_event` compares exactly,
// including case, so a name missing here is sent as text to a node that captures it.
constexpr std::array<std::string_view, 26> kNamedKeys = {
    "F1",     "F2",     "F3",      "F4",       "F5",        "F6",        "F7",        "F8",        "F9",
    "F10",    "F11",    "F12",     "Tab",      "End",       "Home",      "Enter",     "Escape",    "Delete",
    "PageUp", "Insert", "ArrowUp", "PageDown", "ArrowLeft", "ArrowDown", "Backspace", "ArrowRight"};

}  // namespace

// Text is left out when the target takes none, when the modifier byte is above 1, or when the key
// is a named one. Otherwise the text is the whole string, and the key is filled in only for a
// single scalar: "a" gives key "a" with text "a", "abc" gives an empty key with text "abc", and
// "Enter" gives a key alone.
PieceEvent::Key script_key_event(std::string_view key, std::uint8_t modifiers, bool takes_text) {
    const bool named = std::ranges::find(kNamedKeys, key) != kNamedKeys.end();
    if (!takes_text || modifiers > 1 || named) return PieceEvent::Key{std::string(key), std::nullopt, modifiers};
    return PieceEvent::Key{count_scalars(key) == 1 ? std::string(key) : std::string(), std::string(key), modifiers};
}

}  // namespace vuro::script
