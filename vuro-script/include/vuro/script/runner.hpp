// The runner's element lookups and one-call tree queries. A lookup answers
// its result or a ready failure reply the interpreter returns as the step's
// answer; element failures are retryable, since the element may appear once
// the interface has caught up. Everything here runs on the user-interface
// thread and borrows the installed tree for one call at a time.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/core/context_menu.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/host/windows.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/script_protocol/step_reply.hpp"
#include "vuro/spec/semantics.hpp"

namespace vuro::script {

// What a native control reports of itself through the toolkit's probe.
struct NativeProbe {
    bool present = false;  // a native accessibility element answered
    std::optional<bool> visible;
    std::optional<std::string> identifier;
    std::uint8_t role = 0;  // the framework's role numbers
    std::uint8_t heading_level = 0;
    std::optional<std::string> label;
    std::optional<std::string> value;
    std::optional<std::string> text;
    // Absent when the control does not say: "unknown" is not false.
    std::optional<double> number;
    std::optional<bool> checked;
    std::optional<bool> enabled;
    std::optional<Rect> frame;         // in the window content's coordinates
    std::optional<Rect> screen_frame;  // the same frame on the screen
};

// Empty texts count as absent: the probe cannot tell them apart.
NativeProbe runner_native_probe_of(const NativeState& state);
std::optional<NativeProbe> runner_native_probe(NodeId node);

// "no element {}", retryable.
StepReply runner_no_element(std::string_view element_id);

std::expected<NodeId, StepReply> runner_require_element(std::string_view element_id);
// Delivers the event to the node's listeners, then drains pending effects so
// the interface has followed before the reply is built. Dropped when no node
// carries the id.
std::optional<StepReply> runner_post_node_event(std::string_view element_id, PieceEvent event);
// The node's semantics as the tree mirrors them; "element vanished" when the
// node died between the lookup and the read.
std::expected<Semantics, StepReply> runner_element_state(std::string_view element_id);
// "{} has no visible frame" without a laid-out frame of positive size.
std::optional<StepReply> runner_require_visible_frame(std::string_view element_id);

// Tree queries.
std::optional<NodeId> runner_find_element(std::string_view element_id);
std::optional<std::string> runner_node_kind(NodeId node);
std::optional<Rect> runner_node_frame(NodeId node);
// The node's frame with its origin moved into the root's coordinates: placed
// frames are relative to the nearest native ancestor, a capture is of the
// whole window.
std::optional<Rect> runner_node_window_frame(NodeId node);
// Where the node lies on the screen: its native view's place, or, for a node
// without one, its place inside the nearest ancestor whose view knows its
// own. Nothing where the backend tells no screen positions.
std::optional<Rect> runner_node_screen_frame(NodeId node);
NodeId runner_root_node();
void runner_set_focus(NodeId node, bool focused);
// False when no scroll container encloses the node.
bool runner_scroll_into_view(NodeId node);
// Whether the scroll container took the target.
bool runner_scroll_container(NodeId node, ScrollTarget target);
std::expected<PngBytes, std::string> runner_capture_main_window();
// The menu attached to the node, if any, in the form it was attached.
std::optional<MenuSource> runner_node_context_menu(NodeId node);
// "window is gone" when the window has closed.
std::expected<PngBytes, std::string> runner_capture_window(NodeId window_root);
std::expected<void, std::string> runner_check_window(std::optional<NodeId> window_root);

}  // namespace vuro::script
