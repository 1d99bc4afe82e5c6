// Application-level input hooks shared by menus, the platform and
// automation: the undo/redo and edit-command handlers, each window's toolbar
// search field, and text typed into a node as if by the user. Handlers run
// in one reactive batch with no borrow of the core state held, so they may
// use it; until one is installed, its dispatch does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vuro/core/node_id.hpp"

namespace vuro {

// 0 undo, 1 redo; whether a handler was there to call.
bool app_dispatch_undo_redo(std::uint8_t command);
// 0 cut, 1 copy, 2 paste, 3 select all.
void app_dispatch_edit_command(std::uint8_t command);

// Records the node as the search field of the innermost open toolbar scope's
// host (else of the active window) until the current owner is disposed; a
// field has one entry at most.
void app_register_search_field(NodeId field);
std::optional<NodeId> app_search_field_of_key_window();

// Sets the node's text, then posts the text event its handlers see for typing.
void app_input_text(NodeId node, std::string_view text);

}  // namespace vuro
