#include "vuro/script/interpreter.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "vuro/base/ascii.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/capture_readiness.hpp"
#include "vuro/core/edit_commands.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/outline.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/spec/key_capture.hpp"
#include "vuro/spec/pending_url.hpp"
#include "vuro/spec/placeholder.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/automation_support.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/core/size_class.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/core/piece_ops.hpp"
#include "vuro/core/tree_host.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/script/conformance_run.hpp"
#include "vuro/script/element_address.hpp"
#include "vuro/script/memory.hpp"
#include "vuro/script/menu_match.hpp"
#include "vuro/script/png.hpp"
#include "vuro/script/runner.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/script/support.hpp"
#include "vuro/script/web_eval.hpp"
#include "vuro/script_protocol/reports.hpp"

namespace vuro::script {
namespace {

using Reply = StepReply;
using step::Point;

constexpr std::string_view kUnsettled = "ui transitions still settling";
constexpr std::uint8_t kPixelCapability = 33;

Reply fail(std::string message) { return Reply::failure(std::move(message), false); }
Reply retry(std::string message) { return Reply::failure(std::move(message), true); }

std::string number_text(double value) { return fmt::format("{}", value); }

// Localisation puts these around placeables; scripts name the bare text.
std::string strip_isolation_marks(std::string_view text) {
    static constexpr std::string_view kFirstStrong = "\u2068";
    static constexpr std::string_view kPop = "\u2069";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(kFirstStrong) || rest.starts_with(kPop)) {
            i += kPop.size();
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::optional<Reply> settled_gate() {
    reactive_drain();
    if (!runner_transitions_settled()) return retry(std::string(kUnsettled));
    return std::nullopt;
}

Point centre_of(NodeId node) {
    const std::optional<Rect> frame = runner_node_frame(node);
    return frame ? Point{frame->width / 2, frame->height / 2} : Point{};
}

void post(NodeId node, PieceEvent event) { tree_post_node_event(node.pack(), std::move(event)); }

void post_drained(NodeId node, PieceEvent event) {
    post(node, std::move(event));
    reactive_drain();
}

// The modifier keys of a tap or drag, held from `hold` on while its events
// are handled (none when the step names none); the override is cleared on
// every way out of the op.
class HeldModifiers {
public:
    HeldModifiers() = default;
    ~HeldModifiers() { app_synthetic_modifiers_set(std::nullopt); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

    void hold(std::span<const std::string> names) {
        app_synthetic_modifiers_set(names.empty() ? std::nullopt
                                                  : std::optional<ModifierSet>(runner_parse_modifiers(names)));
    }
};

Reply done(std::optional<Reply> failure) { return failure ? *std::move(failure) : Reply::success(); }

std::uint32_t gesture_steps(std::optional<std::uint32_t> steps) { return steps ? std::max<std::uint32_t>(*steps, 1) : 4; }

std::uint8_t key_modifier_byte(std::span<const std::string> names) {
    const ModifierSet set = runner_parse_modifiers(names);
    const bool control = std::ranges::any_of(names, [](const std::string& name) {
        if (name.size() != 7) return false;
        return ascii_iequals(name, "control");
    });
    return static_cast<std::uint8_t>((set.shift ? 1 : 0) | (set.primary ? 2 : 0) | (set.alternate ? 4 : 0) |
                                     (control ? 8 : 0));
}

// --- catalog, wait and memory ---------------------------------------------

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

Reply visible(const std::string& id) { return done(runner_require_visible_frame(id)); }

Reply op(const step::WaitFor& s) { return visible(s.id); }
Reply op(const step::AssertVisible& s) { return visible(s.id); }

Reply op(const step::WaitIdle&) { return done(settled_gate()); }

Reply op(const step::MemoryUsage& s) { return memory_usage_reply(s.fail_if_above); }

Reply op(const step::MemoryWatch&) { return fail("memory_watch requires a transport connection"); }

// --- pointer and gestures -------------------------------------------------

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
    const std::uint32_t repeat = s.repeat ? std::max<std::uint32_t>(*s.repeat, 1) : 1;
    modifiers.hold(s.modifiers);
    for (std::uint32_t i = 0; i < repeat; ++i) {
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
    post_drained(*node, PieceEvent::Hover{point.x, point.y, static_cast<std::uint8_t>(s.leave ? 2 : 0)});
    return Reply::success();
}

Reply op(const step::Pan& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const Point at = centre_of(*node);
    const std::uint32_t n = gesture_steps(s.steps);
    post_drained(*node, PieceEvent::Pan{at.x, at.y, 0, 0, 0});
    // Each change carries its increment, not the running total.
    for (std::uint32_t i = 1; i <= n; ++i) post_drained(*node, PieceEvent::Pan{at.x, at.y, s.by.x / n, s.by.y / n, 1});
    post_drained(*node, PieceEvent::Pan{at.x, at.y, 0, 0, 2});
    return Reply::success();
}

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

Reply op(const step::Pinch& s) { return ramp<PieceEvent::Pinch>(s.id, 1.0, s.scale, s.steps); }
Reply op(const step::Rotate& s) { return ramp<PieceEvent::Rotate>(s.id, 0.0, s.rotation, s.steps); }

// --- keyboard, text and controls ------------------------------------------

constexpr std::array<std::string_view, 26> kNamedKeys = {
    "F1",       "F2",        "F3",        "F4",        "F5",    "F6",      "F7",     "F8",     "F9",
    "F10",      "F11",       "F12",       "Tab",       "End",   "Home",    "Enter",  "Escape", "Delete",
    "PageUp",   "Insert",    "ArrowUp",   "PageDown",  "ArrowLeft", "ArrowDown", "Backspace", "ArrowRight"};

}  // namespace

PieceEvent::Key script_key_event(std::string_view key, std::uint8_t modifiers, bool takes_text) {
    const bool named = std::ranges::find(kNamedKeys, key) != kNamedKeys.end();
    if (!takes_text || modifiers > 1 || named) return PieceEvent::Key{std::string(key), std::nullopt, modifiers};
    return PieceEvent::Key{count_scalars(key) == 1 ? std::string(key) : std::string(), std::string(key), modifiers};
}

namespace {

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
    post_drained(*target, script_key_event(s.key, modifiers, spec_text_capture_contains(target->pack())));
    return Reply::success();
}

Reply op(const step::Submit& s) { return done(runner_post_node_event(s.id, PieceEvent::Submitted{})); }

Reply op(const step::Input& s) {
    const std::string text = s.key ? runner_localized_text(*s.key, s.args ? JsonValue(*s.args) : JsonValue())
                                   : s.text.value_or("");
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

Reply op(const step::SetValue& s) {
    if (std::optional<Reply> failure = runner_post_node_event(s.id, PieceEvent::SliderChanged{s.value})) return *failure;
    return done(runner_post_node_event(s.id, PieceEvent::SliderFinal{s.value}));
}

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

Reply op(const step::Select& s) {
    if (s.if_present) {
        if (std::optional<Reply> unsettled = settled_gate()) return *unsettled;
        if (!runner_find_element(s.id)) return Reply::success();
    }
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    if (runner_node_kind(*node) == "vuro.picker" &&
        (s.index < 0 || static_cast<std::uint64_t>(s.index) >= state->options)) {
        return fail(fmt::format("select {}: index {} is out of range for {} options", s.id, s.index, state->options));
    }
    return done(runner_post_node_event(s.id, PieceEvent::ItemSelected{static_cast<std::uint64_t>(s.index)}));
}

Reply op(const step::Undo&) { return runner_undo_redo(0); }
Reply op(const step::Redo&) { return runner_undo_redo(1); }

// --- list and tree editing ------------------------------------------------------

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

Reply op(const step::SwipeRow& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    std::uint8_t edge = 1;
    if (s.edge && *s.edge == "leading") {
        edge = 0;
    } else if (s.edge && *s.edge != "trailing") {
        return fail(fmt::format("swipe_row {}: edge {} (leading|trailing)", s.id, *s.edge));
    }
    std::optional<std::string> label = s.label;
    if (!label && s.key) label = runner_localized_text(*s.key, JsonValue());
    const std::expected<std::string, std::string> pressed =
        app_list_swipe_row(*node, s.row, edge, s.action, label ? std::optional<std::string_view>(*label) : std::nullopt);
    if (!pressed) return fail(fmt::format("swipe_row {} {}: {}", s.id, s.row, pressed.error()));
    reactive_drain();
    return Reply::success();
}

struct OutlineTarget {
    NodeId node;
    std::shared_ptr<const TreeSpec> spec;
};

std::expected<OutlineTarget, Reply> require_outline(std::string_view op_name, const std::string& id) {
    const std::expected<NodeId, Reply> node = runner_require_element(id);
    if (!node) return std::unexpected(node.error());
    std::shared_ptr<const TreeSpec> spec = tree_outline_state_of(*node);
    if (!spec) return std::unexpected(fail(fmt::format("{} {}: {}", op_name, id, kNoTreeAtNode)));
    return OutlineTarget{*node, std::move(spec)};
}

std::optional<std::uint64_t> outline_row(const TreeSpec& spec, std::string_view key) {
    return spec.resolve_key ? spec.resolve_key(key) : std::nullopt;
}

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
    OutlineMoveRequest request{*row, false, 0, s.index};
    if (s.parent) {
        const std::optional<std::uint64_t> parent = outline_row(*outline->spec, *s.parent);
        if (!parent) return retry(fmt::format("tree_move {}: no parent row {}", s.id, *s.parent));
        request.has_parent = true;
        request.parent = *parent;
    }
    const std::expected<void, std::string_view> moved = tree_outline_move(outline->node, request);
    if (!moved) return fail(fmt::format("tree_move {} {}: {}", s.id, s.row, moved.error()));
    reactive_drain();
    return Reply::success();
}

// --- presence and content -------------------------------------------------

Reply op(const step::AssertMissing& s) {
    if (runner_find_element(s.id)) return retry(fmt::format("element {} is present", s.id));
    return Reply::success();
}

Reply op(const step::AssertHidden& s) {
    const std::optional<NodeId> node = runner_find_element(s.id);
    if (!node) return Reply::success();
    const std::optional<Rect> frame = runner_node_frame(*node);
    if (!frame || frame->width <= 0 || frame->height <= 0) return Reply::success();
    const std::optional<NativeProbe> probe = runner_native_probe(*node);
    if (probe && probe->present && probe->visible == false) return Reply::success();
    return retry(fmt::format("element {} is shown", s.id));
}

Reply op(const step::AssertText& s) {
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    const std::string found = strip_isolation_marks(state->text);
    const std::string expected = strip_isolation_marks(
        s.key ? runner_localized_text(*s.key, s.args ? JsonValue(*s.args) : JsonValue()) : s.text.value_or(""));
    if (found == expected) return Reply::success();
    return retry(fmt::format("{}: expected {}, found {}", s.id, expected, found));
}

Reply op(const step::AssertValue& s) {
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    bool matches = false;
    if (s.value.is_string()) {
        matches = strip_isolation_marks(state->text) == strip_isolation_marks(s.value.as_string());
    } else if (s.value.is_number()) {
        matches = std::abs(state->number - s.value.as_f64()) < 0.5;
    } else if (s.value.is_bool()) {
        matches = s.value.as_bool() == state->flag;
    }
    if (matches) return Reply::success();
    return retry(fmt::format("{}: expected {}, probe text={} value={} flag={}", s.id, json_write(s.value), state->text,
                             number_text(state->number), state->flag ? "true" : "false"));
}

// --- frames and native state ----------------------------------------------------

Reply unread(std::vector<std::string> names) {
    Reply reply = Reply::success();
    if (names.empty()) return reply;
    JsonArray list;
    for (std::string& name : names) list.emplace_back(std::move(name));
    JsonValue data = JsonValue::object();
    data.set("unread", JsonValue(std::move(list)));
    reply.data = std::move(data);
    return reply;
}

Reply mismatches(const std::string& id, const std::vector<std::string>& found) {
    return retry(fmt::format("{}: {}", id, fmt::join(found, "; ")));
}

struct PlacedFrame {
    Rect frame;
    std::optional<Rect> native;
    std::optional<Rect> screen;
};

std::expected<PlacedFrame, Reply> placed_frame(const std::string& id) {
    const std::expected<NodeId, Reply> node = runner_require_element(id);
    if (!node) return std::unexpected(node.error());
    // Window coordinates on both sides, so elements under different parents compare.
    const std::optional<Rect> frame = runner_node_window_frame(*node);
    if (!frame) return std::unexpected(retry(fmt::format("{} has no frame", id)));
    const std::optional<NativeProbe> probe = runner_native_probe(*node);
    return PlacedFrame{*frame, probe ? probe->frame : std::nullopt, runner_node_screen_frame(*node)};
}

// Where the element lies on the screen, for drivers that send real pointer
// events; only a backend whose controls know their screen position says.
void with_screen_frame(Reply& reply, const Rect& screen) {
    JsonValue frame = JsonValue::object();
    frame.set("x", JsonValue(screen.x));
    frame.set("y", JsonValue(screen.y));
    frame.set("width", JsonValue(screen.width));
    frame.set("height", JsonValue(screen.height));
    if (!reply.data) reply.data = JsonValue::object();
    reply.data->set("screen", std::move(frame));
}

void compare_frame(std::string_view label, const step::AssertFrame& s, const Rect& frame, double x0, double y0,
                   std::vector<std::string>& out) {
    const double tolerance = s.tolerance.value_or(1.0);
    const auto check = [&](std::string_view name, const std::optional<double>& expected, double found) {
        if (expected && std::abs(found - *expected) > tolerance) {
            out.push_back(fmt::format("{} {} {:.1f} ≠ {}", label, name, found, number_text(*expected)));
        }
    };
    check("width", s.width, frame.width);
    check("height", s.height, frame.height);
    check("x", s.x, frame.x - x0);
    check("y", s.y, frame.y - y0);
}

Reply op(const step::AssertFrame& s) {
    const std::expected<PlacedFrame, Reply> element = placed_frame(s.id);
    if (!element) return element.error();
    Rect origin;
    std::optional<Rect> native_origin = Rect{};
    if (s.relative_to) {
        const std::expected<PlacedFrame, Reply> reference = placed_frame(*s.relative_to);
        if (!reference) return reference.error();
        origin = reference->frame;
        native_origin = reference->native;
    }
    std::vector<std::string> found;
    compare_frame("Vuro", s, element->frame, origin.x, origin.y, found);
    const bool native = element->native && native_origin;
    if (native) compare_frame("native", s, *element->native, native_origin->x, native_origin->y, found);
    if (!found.empty()) return mismatches(s.id, found);
    Reply reply = native ? Reply::success() : unread({"frame"});
    if (element->screen) with_screen_frame(reply, *element->screen);
    return reply;
}

std::string optional_flag(const std::optional<bool>& flag) { return flag ? (*flag ? "true" : "false") : "none"; }

Reply op(const step::AssertNative& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const NativeProbe probe = runner_native_probe(*node).value_or(NativeProbe{});
    if (s.enabled) {
        const std::expected<NodeState, Reply> state = runner_node_state(s.id);
        if (!state) return state.error();
        if (state->enabled != *s.enabled) {
            return retry(fmt::format("{}: Vuro has enabled={}, expected {}", s.id, state->enabled ? "true" : "false",
                                     *s.enabled ? "true" : "false"));
        }
    }
    std::vector<std::string> unread_names;
    std::vector<std::string> found;
    const auto compare = [&](std::string_view name, bool expected_given, bool reported, bool equal,
                             const std::string& found_text, const std::string& expected_text) {
        if (!expected_given) return;
        if (!reported) {
            unread_names.emplace_back(name);
        } else if (!equal) {
            found.push_back(fmt::format("native {} {} ≠ expected {}", name, found_text, expected_text));
        }
    };
    const std::optional<std::string>& text = probe.text;
    compare("text", s.text.has_value(), text.has_value(),
            text && s.text && strip_isolation_marks(*text) == strip_isolation_marks(*s.text), text.value_or(""),
            s.text.value_or(""));
    const std::optional<double>& number = probe.number;
    compare("number", s.number.has_value(), number.has_value(),
            number && s.number && std::abs(*number - *s.number) <= std::max(std::abs(*s.number), 1.0) * 0.001,
            number ? number_text(*number) : "", s.number ? number_text(*s.number) : "");
    const auto flag_row = [&](std::string_view name, const std::optional<bool>& expected,
                              const std::optional<bool>& reported) {
        compare(name, expected.has_value(), reported.has_value(), reported == expected, optional_flag(reported),
                optional_flag(expected));
    };
    flag_row("checked", s.checked, probe.checked);
    flag_row("enabled", s.enabled, probe.enabled);
    flag_row("visible", s.visible, probe.visible);
    if (!found.empty()) return mismatches(s.id, found);
    return unread(std::move(unread_names));
}

// --- pixels and screenshots -----------------------------------------------

std::optional<Reply> capture_gates() {
    if (std::optional<Reply> unsettled = settled_gate()) return unsettled;
    if (std::optional<Reply> pending = runner_host_frame_ready()) return pending;
    return std::nullopt;
}

std::uint64_t pixel_index(double value) {
    if (!(value > 0)) return 0;
    if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::floor(value));
}

// Blocked, or the revision's drawing still to come (polled quickly, as a frame is near).
std::optional<Reply> checkpoint_gate(std::optional<NodeId> window, std::uint32_t revision, std::string_view step,
                                     std::string_view waiting, bool& reached) {
    const std::expected<CaptureReadiness, std::string> readiness = tree_capture_readiness(window, revision);
    if (!readiness) return fail(fmt::format("{} readiness: {}", step, readiness.error()));
    if (*readiness == CaptureReadiness::NotYetRendered) {
        Reply reply = retry(std::string(waiting));
        reply.quick_retry = true;
        return reply;
    }
    reached = *readiness == CaptureReadiness::Rendered;
    return std::nullopt;
}

Reply op(const step::SamplePixel& s, std::uint32_t revision) {
    const std::optional<RgbColor> colour = runner_parse_color(s.color);
    if (!colour) return fail(fmt::format("sample_pixel: {} is not #rrggbb", s.color));
    if (tree_capability_level(kPixelCapability) == 2) return unread({"pixel"});
    if (std::optional<Reply> gate = capture_gates()) return *gate;
    bool reached = false;
    if (std::optional<Reply> gate =
            checkpoint_gate(std::nullopt, revision, "sample_pixel", "waiting for a render checkpoint", reached)) {
        return *gate;
    }
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const std::optional<Rect> element = runner_node_window_frame(*node);
    if (!element) return retry(fmt::format("{} has no frame", s.id));
    // The main window's content is the root's frame; its origin is the window's.
    const std::optional<Rect> window = tree_root_node_frame();
    if (!window) return retry("the window has no frame");
    const std::expected<PngBytes, std::string> png = runner_capture_main_window();
    if (!png) return retry(fmt::format("sample_pixel capture: {}", png.error()));
    const std::optional<CaptureInset> chrome = tree_window_chrome();
    const std::expected<RgbaImage, std::string> image = png_decode_rgba(*png);
    if (!image) return unread({"pixel"});
    const double left = chrome ? chrome->left : 0.0;
    const double scale = double(image->width) / std::max(window->width + 2 * left, 1.0);
    // Without chrome, whatever the image has above the content counts as title bar.
    const double top = chrome ? chrome->top : std::max(double(image->height) / scale - window->height, 0.0);
    const std::uint64_t px = pixel_index((s.x * element->width + element->x + left - window->x) * scale);
    const std::uint64_t py = pixel_index((s.y * element->height + element->y + top - window->y) * scale);
    if (px >= image->width || py >= image->height) {
        return fail(fmt::format("{}: ({}, {}) is outside the capture", s.id, px, py));
    }
    const std::optional<std::array<std::uint8_t, 4>> pixel = runner_pixel_at(*image, px, py);
    if (!pixel) return fail(fmt::format("{}: ({}, {}) is outside the capture", s.id, px, py));
    const int tolerance = s.tolerance.value_or(64);
    const std::array<std::uint8_t, 3> wanted{colour->red, colour->green, colour->blue};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        if (std::abs(int((*pixel)[channel]) - int(wanted[channel])) > tolerance) {
            return retry(fmt::format("{} at ({}, {}): #{:02x}{:02x}{:02x} ≠ {}", s.id, number_text(s.x),
                                     number_text(s.y), (*pixel)[0], (*pixel)[1], (*pixel)[2], s.color));
        }
    }
    return Reply::success();
}

// Process-wide, like the captures they count: once nothing could ever be
// captured, later failures give up at once.
std::atomic<std::uint32_t> g_screenshot_failures{0};
std::atomic<bool> g_ever_captured{false};
std::atomic<bool> g_screenshot_unsupported{false};

Reply op(const step::Screenshot& s, std::uint32_t revision) {
    if (std::optional<Reply> gate = capture_gates()) return *gate;
    std::optional<NodeId> window;
    if (s.window) {
        window = app_window_find_by_id(*s.window);
        if (!window) return retry(fmt::format("no window {}", *s.window));
    }
    bool reached = false;
    if (std::optional<Reply> gate =
            checkpoint_gate(window, revision, "screenshot", "waiting for screenshot render checkpoint", reached)) {
        return *gate;
    }
    // The client may rely on the revision only when a drawing after it was seen.
    if (!s.in_process) {
        Reply reply = Reply::success();
        if (reached) reply.capture_revision = revision;
        return reply;
    }
    const std::expected<PngBytes, std::string> png =
        window ? runner_capture_window(*window) : runner_capture_main_window();
    if (png) {
        g_screenshot_failures = 0;
        g_ever_captured = true;
        Reply reply = Reply::success();
        reply.png_base64 = runner_base64_encode(*png);
        reply.capture_revision = revision;
        return reply;
    }
    const bool give_up = (!g_ever_captured && g_screenshot_unsupported) || g_screenshot_failures.fetch_add(1) > 29;
    if (!give_up) return retry("the window has nothing to capture yet");
    g_screenshot_failures = 0;
    if (!g_ever_captured) g_screenshot_unsupported = true;
    Reply reply = Reply::success();
    reply.screenshot_unsupported = true;
    return reply;
}

// --- web evaluation ------------------------------------------------------------

constexpr std::string_view kWebEvalOperation = "vuro.webview.eval";

Reply op(const step::WebEval& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const WebEvalKey key{s.id, s.script};
    const auto awaiting = [&] {
        return retry(runner_web_eval_last_failure(key).value_or(fmt::format("web_eval {}: awaiting the engine", s.id)));
    };
    const WebEvalSlot slot = runner_web_eval_lookup(key);
    if (!slot) {
        WebEvalSlot fresh = runner_web_eval_slot_new();
        const bool taken = piece_op_invoke(*node, kWebEvalOperation, s.script, [fresh](AnyBox answer) {
            const auto* outcome = answer.get<std::expected<std::string, std::string>>();
            if (outcome == nullptr) {
                runner_result_slot_put(fresh, WebEvalFailed{"the web view answered in an unknown form"});
            } else if (*outcome) {
                runner_result_slot_put(fresh, WebEvalSucceeded{**outcome});
            } else {
                runner_result_slot_put(fresh, WebEvalFailed{outcome->error()});
            }
        });
        if (!taken) return fail(fmt::format("web_eval {}: not a web view (or no webview piece registered an evaluator)", s.id));
        runner_web_eval_insert(key, std::move(fresh));
        return awaiting();
    }
    if (std::holds_alternative<WebEvalPending>(*slot->borrow())) {
        if (runner_web_eval_poll(key).value_or(false)) runner_web_eval_remove(key);
        return awaiting();
    }
    const std::optional<WebEvalEntry> entry = runner_web_eval_remove(key);
    const WebEvalState outcome = *entry->slot->borrow();
    const auto failed_with = [&](std::string inner) {
        std::string message = fmt::format("web_eval {}: {}", s.id, inner);
        runner_web_eval_note_failure(key, message);
        return retry(std::move(message));
    };
    if (const auto* failed = std::get_if<WebEvalFailed>(&outcome)) return failed_with(failed->error);
    const std::string& result = std::get<WebEvalSucceeded>(outcome).result;
    // A string result compares by its content, anything else by its JSON text.
    std::string value = result;
    if (const auto parsed = json_parse(result); parsed && parsed->is_string()) value = parsed->as_string();
    if (s.contains && value.find(*s.contains) == std::string::npos) {
        return failed_with(fmt::format("result {} does not contain {}", value, *s.contains));
    }
    if (s.text && value != *s.text) return failed_with(fmt::format("result {}, expected {}", value, *s.text));
    runner_web_eval_forget(key);
    return Reply::success();
}

// --- accessibility audit ----------------------------------------------------

std::string role_name(std::uint8_t role, std::uint8_t level) {
    static constexpr std::array<std::string_view, 13> kNames{"None",  "Button", "Toggle", "Slider",   "TextInput",
                                                             "Heading", "Image", "Meter", "Group", "Tree",
                                                             "TreeItem", "Tab", "TabList"};
    if (role == 5) return fmt::format("Heading({})", level);
    return role < kNames.size() ? std::string(kNames[role]) : fmt::format("Role({})", role);
}

// A text in double quotes, its quotes, backslashes and controls escaped.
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

Reply op(const step::A11yAudit& s) {
    std::vector<ElementSnapshot> records = with_tree([](TreeHost& tree) { return tree.identified_elements(); });
    if (s.id) {
        std::erase_if(records, [&](const ElementSnapshot& record) { return record.element_id != *s.id; });
        if (records.empty()) return retry(fmt::format("a11y_audit: no element {}", *s.id));
    }
    std::vector<std::string> findings;
    for (const ElementSnapshot& record : records) {
        const NativeProbe probe = runner_native_probe_of(record.native_state);
        if (!probe.present || probe.visible == false) continue;
        const std::string& id = record.element_id;
        const Semantics& declared = record.semantics;
        if (probe.identifier != id) {
            findings.push_back(fmt::format("{}: native identifier {} ≠ {}", id, optional_text(probe.identifier), id));
        }
        // Heading levels are the platform's business; only the role must agree.
        if (declared.role != 0 && probe.role != 0 && declared.role != probe.role) {
            findings.push_back(fmt::format("{}: role {} ≠ expected {}", id, role_name(probe.role, probe.heading_level),
                                           role_name(declared.role, declared.role_detail)));
        }
        if (declared.label && probe.label != declared.label) {
            findings.push_back(
                fmt::format("{}: label {} ≠ expected {}", id, optional_text(probe.label), *declared.label));
        }
        if (declared.value && probe.value != declared.value) {
            findings.push_back(
                fmt::format("{}: value {} ≠ expected {}", id, optional_text(probe.value), *declared.value));
        }
    }
    if (!findings.empty()) return fail(fmt::format("a11y_audit: {}", fmt::join(findings, "; ")));
    return Reply::success();
}

// --- menus -----------------------------------------------------------------------

struct MenuSelector {
    MenuCriteria criteria;
    std::string shown;  // how messages name the item
};

MenuSelector menu_selector(const std::optional<std::string>& id, const std::optional<std::string>& item,
                           const std::optional<std::string>& key, const std::optional<std::vector<std::string>>& path) {
    MenuSelector selector;
    selector.criteria.path = path.value_or(std::vector<std::string>{});
    if (id) {
        selector.criteria.item_id = *id;
        selector.shown = fmt::format("id {}", *id);
        return selector;
    }
    selector.criteria.title = item ? *item : runner_localized_text(*key, JsonValue());
    if (key) selector.criteria.command_id = *key;
    selector.shown = *selector.criteria.title;
    return selector;
}

std::vector<MenuItem> menu_items_of(const MenuSource& source) {
    return std::visit(
        [](const auto& held) -> std::vector<MenuItem> {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, SharedMenuProvider>) {
                return held ? held->menu_items() : std::vector<MenuItem>{};
            } else if constexpr (std::is_same_v<T, MenuBuilder>) {
                return held ? held() : std::vector<MenuItem>{};
            } else {
                return held ? *held : std::vector<MenuItem>{};
            }
        },
        source.value);
}

Reply op(const step::ContextMenu& s) {
    if (s.if_present) {
        if (std::optional<Reply> unsettled = settled_gate()) return *unsettled;
        if (!runner_find_element(s.id)) return Reply::success();
    }
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const std::optional<MenuSource> source = runner_node_context_menu(*node);
    if (!source) return retry(fmt::format("context_menu {}: the element has no menu", s.id));
    const std::vector<MenuItem> items = menu_items_of(*source);
    if (!s.item_id && !s.item && !s.key) return fail("context_menu: needs `item_id:`, `item:` or `key:`");
    const MenuSelector selector = menu_selector(s.item_id, s.item, s.key, s.path);
    const std::vector<MenuMatch> matches = menu_collect_matches(items, selector.criteria);
    if (matches.empty()) return retry(fmt::format("context_menu {}: no item {}", s.id, selector.shown));
    if (matches.size() > 1) return fail(fmt::format("context_menu {}: {} is ambiguous; add a path", s.id, selector.shown));
    const MenuMatch& match = matches.front();
    if (!match.action) {
        return fail(fmt::format("context_menu {}: {} runs a native command (no vuro action)", s.id, selector.shown));
    }
    if (!match.enabled) return retry(fmt::format("context_menu {}: {} is disabled", s.id, selector.shown));
    app_menu_action_invoke(*match.action);
    reactive_drain();
    return Reply::success();
}

// The standard commands someone offers, by their localization key.
std::uint64_t standard_handler(std::string_view key) {
    if (key == "vuro_about") return app_about_handler();
    if (key == "vuro_new_window") return app_new_window_handler();
    if (key == "vuro_preferences") return app_preferences_handler();
    if (key == "vuro_check_for_updates") return app_check_updates_handler();
    return 0;
}

Reply op(const step::Menu& s) {
    if (!s.id && !s.item && !s.key) return fail("menu: needs `id:`, `item:` or `key:`");
    const MenuSelector selector = menu_selector(s.id, s.item, s.key, s.path);
    const std::vector<MenuMatch> matches = menu_collect_matches(app_menu_bar_snapshot(), selector.criteria);
    // A standard entry the bar shows without an action (composed before its
    // command was offered) still runs what a click on it would run.
    const bool no_runnable_match = matches.empty() || (matches.size() == 1 && !matches.front().action);
    if (no_runnable_match && s.key) {
        if (const std::uint64_t handler = standard_handler(*s.key)) {
            app_menu_action_invoke(handler);
            reactive_drain();
            return Reply::success();
        }
    }
    if (matches.empty()) return retry(fmt::format("menu: no item {}", selector.shown));
    if (matches.size() > 1) {
        std::vector<std::string> paths;
        for (const MenuMatch& match : matches) paths.push_back(fmt::format("{}", fmt::join(match.titles, " ▸ ")));
        return fail(fmt::format("menu: {} is ambiguous — disambiguate with path: {}", selector.shown, list_text(paths)));
    }
    const MenuMatch& match = matches.front();
    if (!match.action) {
        return fail(fmt::format("menu: {} runs a native selector (no vuro action) — not invokable from vuroscript",
                                selector.shown));
    }
    if (!match.enabled) return retry(fmt::format("menu: {} is disabled", selector.shown));
    app_menu_action_invoke(*match.action);
    reactive_drain();
    return Reply::success();
}

// --- toolbar -------------------------------------------------------------------

constexpr std::string_view kSearchItem = "vuro::search";

Reply toolbar_search(const std::optional<std::string>& text, bool submit) {
    const std::optional<NodeId> field = app_search_field_of_key_window();
    if (!field) return retry(fmt::format("toolbar: no item {}", kSearchItem));
    if (!text) return fail("toolbar: vuro::search rides the navigation surface here, which takes text (or key) only");
    app_input_text(*field, *text);
    if (submit) post(*field, PieceEvent::Submitted{});
    reactive_drain();
    return Reply::success();
}

Reply op(const step::Toolbar& s) {
    const std::optional<std::string> text =
        s.key ? std::optional<std::string>(runner_localized_text(*s.key, s.args ? JsonValue(*s.args) : JsonValue()))
              : s.text;
    const std::vector<ToolbarItem> items = app_toolbar_snapshot_items();
    const auto found = std::ranges::find(items, s.item, &ToolbarItem::id);
    if (found == items.end()) {
        if (s.item == kSearchItem) return toolbar_search(text, s.submit);
        return retry(fmt::format("toolbar: no item {}", s.item));
    }
    if (!found->enabled) return fail(fmt::format("toolbar: {} is disabled", s.item));
    // The snapshot's action is the id the native bar reports events under.
    const std::uint64_t native = found->action;
    if (native == 0) return fail(fmt::format("toolbar: {} has no command", s.item));
    if (std::holds_alternative<ToolbarToggle>(found->kind) && !s.on && !text) {
        return fail(fmt::format("toolbar: {} is a toggle — say `on: true` or `on: false`", s.item));
    }
    if (const auto* segmented = std::get_if<ToolbarSegmented>(&found->kind)) {
        if (!s.index) return fail(fmt::format("toolbar: {} is segmented — say `index: <n>`", s.item));
        if (*s.index >= segmented->segments.size()) {
            return fail(fmt::format("toolbar: {} has {} segments, asked for {}", s.item, segmented->segments.size(),
                                    *s.index));
        }
        app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::Selected{*s.index}});
        reactive_drain();
        return Reply::success();
    }
    if (s.submit && !text) return fail(fmt::format("toolbar: submitting {} needs `text:` (or `key:`)", s.item));
    if (text) {
        app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::TextChanged{*text}});
        if (s.submit) {
            reactive_drain();
            app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::Activated{*text}});
        }
    } else if (s.on) {
        app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::Toggled{*s.on}});
    } else {
        app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::Activated{}});
    }
    reactive_drain();
    return Reply::success();
}

// --- recorded effects ------------------------------------------------------

Reply op(const step::AssertOpenedUrl& s) {
    const std::vector<std::string> opened = app_captured_opened_urls().value_or(std::vector<std::string>{});
    if (std::ranges::find(opened, s.url) != opened.end()) return Reply::success();
    return retry(fmt::format("{} was not opened (opened: {})", s.url, list_text(opened)));
}

Reply op(const step::AssertAnnounced& s) {
    const std::vector<std::string> announced = app_captured_announcements().value_or(std::vector<std::string>{});
    const std::string wanted = strip_isolation_marks(s.text);
    for (const std::string& entry : announced) {
        if (strip_isolation_marks(entry) == wanted) return Reply::success();
    }
    return retry(fmt::format("{} was not announced (announced: {})", s.text, list_text(announced)));
}

Reply op(const step::AssertNoPlaceholders& s) {
    std::vector<std::string> kinds = spec_placeholder_kinds();
    std::erase_if(kinds, [&](const std::string& kind) { return std::ranges::find(s.allow, kind) != s.allow.end(); });
    if (kinds.empty()) return Reply::success();
    return retry(fmt::format("rendered a placeholder for {} — no renderer on this backend. Enable the piece's feature "
                             "for this toolkit, or add the kind to `allow:` if the gap is intended.",
                             fmt::join(kinds, ", ")));
}

// --- windows and navigation -------------------------------------------------

// Closing nothing is reported, so a script that expected a window learns it had none.
Reply op(const step::CloseWindow& s) {
    const std::optional<NodeId> window = s.window ? app_window_find_by_id(*s.window) : app_window_context_root();
    if (!window) return retry(s.window ? fmt::format("no window {}", *s.window) : std::string("no window to close"));
    app_window_request_close(*window);
    reactive_drain();
    return Reply::success();
}

Reply open_route(std::string_view path, std::string message) {
    reactive_drain();
    if (!app_nav_open_path(path)) return retry(std::move(message));
    reactive_drain();
    return Reply::success();
}

Reply op(const step::DeepLink& s) {
    return open_route(spec_url_normalize(s.url), fmt::format("no route for {}", s.url));
}
Reply op(const step::Navigate& s) { return open_route(s.route, fmt::format("no route {}", s.route)); }

Reply op(const step::OpenUrl& s) {
    tree_post_open_request(s.url);
    return Reply::success();
}

// A back step that nothing took is reported whatever the window's width, so
// a script never believes it went back when it did not.
Reply op(const step::NavBack& s) {
    if (s.native) {
        if (!runner_transitions_settled()) return retry(std::string(kUnsettled));
        if (app_nav_dispatch_system_back() || runner_native_back()) {
            reactive_drain();
            return Reply::success();
        }
    } else if (app_nav_back()) {
        reactive_drain();
        return Reply::success();
    }
    return retry("nothing to pop");
}

Reply op(const step::AssertRoute& s) {
    const std::optional<std::string> current = app_nav_current_path();
    if (current == s.route) return Reply::success();
    return retry(fmt::format("expected route {}, current {}", s.route, optional_text(current)));
}

// --- focus and window size ---------------------------------------------------

constexpr std::uint32_t kFocusPatience = 10;
std::atomic<std::uint32_t> g_focus_disagreements{0};

std::string_view flag_text(bool flag) { return flag ? "true" : "false"; }

Reply op(const step::Focus& s) {
    const bool wanted = s.focused.value_or(true);
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    runner_set_focus(*node, wanted);
    reactive_drain();
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    if (state->focused == wanted) {
        g_focus_disagreements = 0;
        return Reply::success();
    }
    // A toolkit that never agrees is a failure, not a success after patience runs out.
    if (g_focus_disagreements.fetch_add(1) >= kFocusPatience) {
        g_focus_disagreements = 0;
        return fail(fmt::format("{}: the toolkit never reported focused={}", s.id, flag_text(wanted)));
    }
    return retry(fmt::format("{}: waiting for the toolkit to report focused={}", s.id, flag_text(wanted)));
}

Reply op(const step::AssertFocused& s) {
    const bool wanted = s.focused.value_or(true);
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    if (state->focused == wanted) return Reply::success();
    return retry(fmt::format("{}: expected focused={}, found focused={}", s.id, flag_text(wanted),
                             flag_text(state->focused)));
}

Reply op(const step::SizeClass& s) {
    if (s.width == "auto") {
        app_ambient_clear_size_class_override();
        reactive_drain();
        return Reply::success();
    }
    const std::optional<std::uint8_t> width = runner_size_class_width(s.width);
    if (!width) {
        return fail(fmt::format("size_class: unknown width {} (auto|compact|medium|expanded|large|extra-large)",
                                s.width));
    }
    std::uint8_t height = 2;
    if (s.height) {
        const std::optional<std::uint8_t> named = runner_size_class_height(*s.height);
        if (!named) return fail(fmt::format("size_class: unknown height {} (compact|medium|expanded)", *s.height));
        height = *named;
    }
    app_ambient_override_size_class({static_cast<WidthClass>(*width), static_cast<HeightClass>(height)});
    reactive_drain();
    return Reply::success();
}

Reply op(const step::Resize& s) {
    if (!runner_transitions_settled()) return retry(std::string(kUnsettled));
    app_ambient_clear_size_class_override();
    reactive_drain();
    if (!s.width || !s.height) return Reply::success();
    // No client can resize a window it cannot see (offscreen, or under a
    // compositor that refuses), so the step asks for the size itself; the
    // toolkit's resize report brings the measured class, and the repeat checks it.
    tree_window_command(tree_root_node(), WindowCommand{WindowCommand::MoveResize{std::nullopt, Size{*s.width, *s.height}}});
    reactive_drain();
    const WidthClass wanted = size_class_width(*s.width);
    const std::optional<vuro::SizeClass> reported = app_window_size_class();
    if (reported && reported->width == wanted) return Reply::success();
    return retry(fmt::format(
        "resize to {}x{} wants width {}, window reports {} (a width within a few points of a breakpoint can fall "
        "the other side of it once safe-area insets come out — aim for mid-bucket)",
        number_text(*s.width), number_text(*s.height), width_class_name(wanted),
        reported ? "Some(" + size_class_debug(*reported) + ")" : std::string("None")));
}

// --- dialogs -----------------------------------------------------------------

std::string presentation_title(const PresentSpec& spec) {
    return std::visit([](const auto& kind) { return kind.title; }, spec.value);
}

Reply op(const step::DialogMode& s) {
    const DialogMode mode = s.mode == ModalMode::scripted ? DialogMode::Scripted : DialogMode::Native;
    if (std::optional<std::string> refused = app_set_dialog_mode(mode)) return fail(*std::move(refused));
    return Reply::success();
}

Reply op(const step::AssertNotPresented&) {
    const auto front = app_present_oldest_pending();
    if (!front) return Reply::success();
    return retry(fmt::format("unanswered presentation: {}", presentation_title(front->second)));
}

Reply op(const step::AssertPresented& s) {
    const auto front = app_present_oldest_pending();
    if (!front) return retry("no modal presented");
    const std::string title = strip_isolation_marks(presentation_title(front->second));
    if (s.title && title != strip_isolation_marks(*s.title)) {
        return retry(fmt::format("modal title {} != expected {}", title, *s.title));
    }
    return Reply::success();
}

Reply op(const step::Respond& s) {
    const auto front = app_present_oldest_pending();
    if (!front) return retry("no modal to respond to");
    PresentAnswer answer{PresentAnswer::Dismissed{}};
    if (s.dismiss) {
        answer.value = PresentAnswer::Dismissed{};
    } else if (s.text) {
        answer.value = PresentAnswer::Text{*s.text};
    } else if (s.path) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(*s.path, error);
        if (error) return fail(fmt::format("respond: cannot make {} absolute: {}", *s.path, error.message()));
        // A path that is not Unicode would reach the program changed; refuse it.
        std::string text = absolute.string();
        if (!runner_valid_utf8(text)) return fail(fmt::format("respond: the path {} is not valid Unicode", *s.path));
        answer.value = PresentAnswer::Paths{{std::move(text)}};
    } else if (s.button) {
        if (*s.button < 0) return fail(fmt::format("respond: button {} is not an index", *s.button));
        answer.value = PresentAnswer::Button{static_cast<std::uint64_t>(*s.button)};
    }
    app_present_respond(front->first, std::move(answer));
    reactive_drain();
    return Reply::success();
}

// --- conformance and the rest ----------------------------------------------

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

template <typename T>
Reply op(const T&) {
    return fail(fmt::format("{} is not available in this build", ser_step_op_name(Step(T{}))));
}

}  // namespace

StepReply run_step(Step step, std::uint32_t capture_revision) {
    return std::visit(
        [&](const auto& s) -> Reply {
            using Op = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<Op, step::Screenshot> || std::is_same_v<Op, step::SamplePixel>) {
                return op(s, capture_revision);
            } else {
                return op(s);
            }
        },
        step);
}

void script_step_ended(const Step& step) {
    // An evaluation whose step gave up must not answer a later, identical step.
    if (const auto* eval = std::get_if<step::WebEval>(&step)) runner_web_eval_forget(WebEvalKey{eval->id, eval->script});
}

MainHandOff script_main_hand_off() {
    return MainHandOff{StepInterpreter([](Step step, std::uint32_t sequence) {
                           return script_resolve_and_run(std::move(step), sequence);
                       }),
                       {},
                       SharedFn<void(const Step&)>(script_step_ended)};
}

void script_install_conformance_host() {
    ConformanceHost host = conformance_core_host();
    host.actions.run_step = StepInterpreter([](Step step, std::uint32_t sequence) {
        return script_resolve_and_run(std::move(step), sequence);
    });
    conformance_set_host(std::move(host));
}

}  // namespace vuro::script
