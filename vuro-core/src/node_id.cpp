/*
 * Formats a node id from its packed number, such as NodeId(7) for 7.
 */
#include "vuro/core/node_id.hpp"

#include <fmt/format.h>

namespace vuro {

std::string node_id_text(NodeId id) { return fmt::format("NodeId({})", id.pack()); }

}  // namespace vuro
