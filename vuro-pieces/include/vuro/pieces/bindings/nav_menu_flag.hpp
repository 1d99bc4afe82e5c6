// The navigation menu's pane-open byte, kept on its node: fixed (sent once)
// or computed (sent whenever it changes). Only the nav menu piece knows
// what the byte means; the native menu takes no action on it.
#pragma once

#include <cstdint>
#include <variant>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro::pieces {

using NavMenuFlag = std::variant<std::uint8_t, SharedFn<std::uint8_t()>>;

// Sends the byte itself as the node's props update.
void bind_nav_menu_flag(NodeId menu_node, NavMenuFlag flag);

}  // namespace vuro::pieces
