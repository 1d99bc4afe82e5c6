// The thread's registry of open windows, as far as the tree host reads it:
// which window is active and which have been asked to close.
#pragma once

#include <optional>

#include "vuro/core/node_id.hpp"

namespace vuro {

struct WindowEntry {
    NodeId root;
    bool active = false;
    bool close_requested = false;
};

// The root of the first registered window that is active and whose close has
// not been requested; none when no window qualifies.
std::optional<NodeId> app_window_active_root();

}  // namespace vuro
