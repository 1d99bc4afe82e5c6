/*
 * Resolves script element ids to tree nodes and reads or acts on those nodes, turning a missed
 * lookup into a step reply. Ids become a NodeId through runner_find_element, and the geometry and
 * native-state helpers take that NodeId onward, mostly inside with_tree. Native state arrives as
 * name and value text, which is parsed into a typed probe; the screen position is then built from
 * a probe and two window frames.
 */
#include "vuro/script/runner.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include <fmt/format.h>
#include <utility>

#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/tree_host.hpp"
#include "vuro/reactive/effect.hpp"

namespace vuro::script {

// Passes true as the flag, like the replies that wait for a pending frame; a lasting refusal such
// as a missing undo stack passes false.
StepReply runner_no_element(std::string_view element_id) {
    return StepReply::failure(fmt::format("no element {}", element_id), true);
}

std::expected<NodeId, StepReply> runner_require_element(std::string_view element_id) {
    if (std::optional<NodeId> node = runner_find_element(element_id)) return *node;
    return std::unexpected(runner_no_element(element_id));
}

// An empty result means the event was posted; a reply is the reason it was not. The drain sits
// between the post and the return, so the caller regains control only after it has run.
std::optional<StepReply> runner_post_node_event(std::string_view element_id, PieceEvent event) {
    const std::optional<NodeId> node = runner_find_element(element_id);
    if (!node) return runner_no_element(element_id);
    tree_post_node_event(node->pack(), std::move(event));
    reactive_drain();
    return std::nullopt;
}

// The lookup and the read are separate calls, so a node that was found can still have no
// semantics. That case is reported as vanished rather than as an unknown id.
std::expected<Semantics, StepReply> runner_element_state(std::string_view element_id) {
    const std::optional<NodeId> node = runner_find_element(element_id);
    if (!node) return std::unexpected(runner_no_element(element_id));
    if (std::optional<Semantics> state = tree_semantics_of(node->pack())) return *std::move(state);
    return std::unexpected(StepReply::failure("element vanished", true));
}

// Empty means the frame is usable. A node without a frame and one with a zero or negative side,
// such as 120 by 0, get the same failure.
std::optional<StepReply> runner_require_visible_frame(std::string_view element_id) {
    const std::optional<NodeId> node = runner_find_element(element_id);
    if (!node) return runner_no_element(element_id);
    const std::optional<Rect> frame = runner_node_frame(*node);
    if (frame && frame->width > 0 && frame->height > 0) return std::nullopt;
    return StepReply::failure(fmt::format("{} has no visible frame", element_id), true);
}

std::optional<NodeId> runner_find_element(std::string_view element_id) { return tree_find_element(element_id); }

std::optional<std::string> runner_node_kind(NodeId node) {
    // Copied at once: the view points into the tree's own storage.
    const std::optional<std::string_view> kind = tree_node_kind(node);
    if (!kind) return std::nullopt;
    return std::string(*kind);
}

// The frame as the tree holds it, with no ancestor offsets added; runner_node_window_frame is the
// one that accumulates them.
std::optional<Rect> runner_node_frame(NodeId node) { return tree_node_frame(node); }

// Adds native ancestors' origins to the node's own frame and leaves its size alone. A node at 5,6
// under a native ancestor at 10,20 ends at 15,26; a native ancestor without a frame adds nothing.
std::optional<Rect> runner_node_window_frame(NodeId node) {
    return with_tree([&](TreeHost& tree) -> std::optional<Rect> {
        std::optional<Rect> frame = tree.frame_of(node);
        if (!frame) return std::nullopt;
        // Layout places a node inside its nearest native ancestor; only those
        // move the origin.
        for (std::optional<NodeId> up = tree.parent_of(node); up; up = tree.parent_of(*up)) {
            if (!tree.native_handle_of(*up)) continue;
            if (const std::optional<Rect> outer = tree.frame_of(*up)) {
                frame->x += outer->x;
                frame->y += outer->y;
            }
        }
        return frame;
    });
}

// Climbs from the node itself to the nearest one whose probe has a screen frame, then shifts that
// frame by the distance between the two in window coordinates. With a screen origin of 100,200 and
// window origins of 30,40 for the node and 10,15 for the ancestor, the result is 120,225.
std::optional<Rect> runner_node_screen_frame(NodeId node) {
    for (std::optional<NodeId> at = node; at; at = with_tree([&](TreeHost& tree) { return tree.parent_of(*at); })) {
        const std::optional<NativeProbe> probe = runner_native_probe(*at);
        if (!probe || !probe->screen_frame) continue;
        // The node's own native frame is returned whole, native size included; through an
        // ancestor, the size comes from layout instead.
        if (*at == node) return probe->screen_frame;
        const std::optional<Rect> inner = runner_node_window_frame(node);
        const std::optional<Rect> outer = runner_node_window_frame(*at);
        // Gives up here instead of climbing on: without both window frames there is no offset to
        // apply.
        if (!inner || !outer) return std::nullopt;
        return Rect{probe->screen_frame->x + inner->x - outer->x, probe->screen_frame->y + inner->y - outer->y,
                    inner->width, inner->height};
    }
    return std::nullopt;
}

NodeId runner_root_node() { return tree_root_node(); }

void runner_set_focus(NodeId node, bool focused) { tree_set_focused(node, focused); }

bool runner_scroll_into_view(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.scroll_reveal(node, false); });
}

namespace {

// Accepts text only if the number uses all of it: "1.5" parses, while "12px", " 3" and an empty
// string give nothing.
std::optional<double> number_of(std::string_view text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

// "x y width height", as the toolkit writes it.
std::optional<Rect> frame_of(std::string_view text) {
    std::array<double, 4> parts{};
    for (double& part : parts) {
        while (text.starts_with(' ')) text.remove_prefix(1);
        // find returns npos for the last field, so the min lets that field run to the end of the
        // text. A missing field becomes an empty string, which number_of rejects.
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::optional<double> number = number_of(text.substr(0, end));
        if (!number) return std::nullopt;
        part = *number;
        text.remove_prefix(end);
    }
    // A fifth number or a trailing space leaves text over and voids the whole frame.
    if (!text.empty()) return std::nullopt;
    return Rect{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace

// Properties may come in any order. Unknown names are skipped, a repeated name overwrites the
// earlier value, and a field whose property is absent keeps the probe's default.
NativeProbe runner_native_probe_of(const NativeState& state) {
    NativeProbe probe;
    const auto text = [](const std::string& value) {
        return value.empty() ? std::nullopt : std::optional<std::string>(value);
    };
    // Text that does not begin with a digit leaves 0, and larger values are capped before the
    // narrowing cast, so 300 becomes 255 instead of wrapping to 44.
    const auto small = [](const std::string& value) {
        unsigned number = 0;
        std::from_chars(value.data(), value.data() + value.size(), number);
        return static_cast<std::uint8_t>(std::min(number, 255u));
    };
    // Other spellings give no value, which keeps an unknown state apart from a plain false.
    const auto flag = [](const std::string& value) {
        return value == "true" || value == "false" ? std::optional<bool>(value == "true") : std::nullopt;
    };
    for (const auto& [name, value] : state.properties) {
        if (name == "present") {
            probe.present = value == "true";
        } else if (name == "visible") {
            probe.visible = flag(value);
        } else if (name == "toggled") {
            probe.checked = flag(value);
        } else if (name == "enabled") {
            probe.enabled = flag(value);
        } else if (name == "frame") {
            probe.frame = frame_of(value);
        } else if (name == "screen_frame") {
            probe.screen_frame = frame_of(value);
        } else if (name == "automation_id") {
            probe.identifier = text(value);
        } else if (name == "role") {
            probe.role = small(value);
        } else if (name == "heading_level") {
            probe.heading_level = small(value);
        } else if (name == "name") {
            probe.label = text(value);
        } else if (name == "value") {
            probe.value = text(value);
            // The same text is kept twice: "0.5" fills both fields, while "abc" fills only the
            // text and leaves the number empty.
            probe.number = number_of(value);
        } else if (name == "text") {
            probe.text = text(value);
        }
    }
    return probe;
}

// Empty means the tree has no native state for the node, which differs from a probe whose present
// field is false.
std::optional<NativeProbe> runner_native_probe(NodeId node) {
    const std::optional<NativeState> state = with_tree([&](TreeHost& tree) { return tree.native_state_of(node); });
    if (!state) return std::nullopt;
    return runner_native_probe_of(*state);
}

bool runner_scroll_container(NodeId node, ScrollTarget target) { return tree_scroll(node, std::move(target)); }

std::expected<PngBytes, std::string> runner_capture_main_window() { return tree_snapshot(); }

std::optional<MenuSource> runner_node_context_menu(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.context_menu_for(node); });
}

std::expected<PngBytes, std::string> runner_capture_window(NodeId window_root) {
    return with_tree([&](TreeHost& tree) { return tree.capture_window(window_root); });
}

std::expected<void, std::string> runner_check_window(std::optional<NodeId> window_root) {
    return with_tree([&](TreeHost& tree) { return tree.check_window_alive(window_root); });
}

}  // namespace vuro::script
