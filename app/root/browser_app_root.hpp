// The browser's root: the set-up that must precede the window's content
// (fixture mode, the blocking override, the library warm-up), and the root
// view that makes the browser state, shares it with every piece below, takes
// the addresses other programs ask to open, and mounts the tabs.
#pragma once

#include "vuro/core/node_id.hpp"
#include "vuro/core/tree_access.hpp"

namespace pellix {

// Called once the backend is ready; answers the root view's mount.
vuro::MountCallback browser_app_root();

// Builds the root view under `parent`; answers its outermost node.
vuro::NodeId build_browser_root_view(vuro::NodeId parent);

}  // namespace pellix
