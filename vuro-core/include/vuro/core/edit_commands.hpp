// Input hooks shared by the toolbar, the platform and automation: each
// window's toolbar search field, and text typed into a node as if by the
// user. (The undo/redo and edit-command handlers are the menu actions'.)
#pragma once

#include <optional>
#include <string_view>

#include "vuro/core/node_id.hpp"

namespace vuro {

// Records the node as the search field of the innermost open toolbar scope's
// host (else of the window being built) until the current owner is disposed; a
// field has one entry at most.
void app_register_search_field(NodeId field);
std::optional<NodeId> app_search_field_of_key_window();

// Sets the node's text, then posts the text event its handlers see for typing.
void app_input_text(NodeId node, std::string_view text);

}  // namespace vuro
