// Small core-state services that automation and the toolbar rely on: which
// toolbar scope a node belongs to, the capture of opened URLs and
// announcements (so a test observes them instead of the system acting on
// them), the modifier keys automation holds around a synthesized gesture,
// and the text by which the recorder names a node.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/node_id.hpp"

namespace vuro {

// Replaces any earlier record of the node.
void app_toolbar_scope_bind(NodeId node, NodeId host);
std::optional<NodeId> app_toolbar_scope_host_of(NodeId node);

// On: capture from now on, into an empty list. Off: stop and drop the list.
void app_capture_set_opened_urls(bool on);
void app_capture_set_announcements(bool on);
// Whether the URL was captured; the caller then does not open it.
bool app_capture_opened_url(std::string_view url);
bool app_capture_announcement(std::string_view text);
// What was captured so far; none while not capturing.
std::optional<std::vector<std::string>> app_captured_opened_urls();
std::optional<std::vector<std::string>> app_captured_announcements();

struct ModifierSet {
    bool shift = false;
    bool primary = false;  // the platform's command key
    bool alternate = false;
    bool operator==(const ModifierSet&) const = default;
};

// The modifier keys a synthesized tap or drag holds while its events are
// handled, in place of the keyboard's; none outside such a gesture.
void app_synthetic_modifiers_set(std::optional<ModifierSet> modifiers);
std::optional<ModifierSet> app_synthetic_modifiers();

// The node's element id, else its semantics identifier; none when neither is
// set or the tree is busy or missing.
std::optional<std::string> app_node_identity_text(NodeId node);

}  // namespace vuro
