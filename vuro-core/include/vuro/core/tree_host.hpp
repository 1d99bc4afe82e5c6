// The one interface through which the framework reaches the thread's tree of
// nodes. One object implementing it lives in the core thread state's tree
// slot and is reached only through the tree accessors, one call at a time;
// no operation calls back into the tree.
//
// Rules shared by every operation: a NodeId that is not live is ignored and
// the operation answers its empty value (false, none, 0, an empty list, or
// the id itself where it resolves ids). Values passed by value are moved in
// and released on every path; `create_node`'s props and
// `document_tabs_order`'s list are only lent. Returned lists are the
// caller's; returned shared objects carry a reference of their own.
//
// Facets. The operations are grouped into role interfaces, each in its own
// header under vuro/core/host/, and TreeHost is only their composition:
//   TreeNodes        node structure, props, mirrored values, visuals
//   TreeLayout       invalidation, layout parameters, root sizes, the pass
//   TreeWindows      roots, native windows, captures, document tabs, quitting
//   TreeMenus        application and context menus, toolbars, drag and drop
//   TreeCollections  list and tree-view nodes and their cells
//   TreeSemantics    semantics, focus, gestures, handlers, links, element
//                    ids, scrolling to a node, and the read-only queries
//   TreePlatform     theme, capabilities, presentations, shell, fonts, images
// Code that needs one role takes that facet (a test can fake just it); the
// tree slot holds the whole host. The native host (native_tree_host.hpp) is
// the composition of one implementation per facet over a shared node table,
// and the toolkit backend (toolkit_backend.hpp) is split along the same
// roles. A new operation goes into the facet of its role: its interface
// here, its implementation in the matching vuro/core/native/ pair, and, when
// it needs the native layer, the matching backend facet.
#pragma once

#include "vuro/core/host/collections.hpp"
#include "vuro/core/host/layout.hpp"
#include "vuro/core/host/menus.hpp"
#include "vuro/core/host/nodes.hpp"
#include "vuro/core/host/platform.hpp"
#include "vuro/core/host/semantics.hpp"
#include "vuro/core/host/windows.hpp"

namespace vuro {

class TreeHost : public virtual TreeNodes,
                 public virtual TreeLayout,
                 public virtual TreeWindows,
                 public virtual TreeMenus,
                 public virtual TreeCollections,
                 public virtual TreeSemantics,
                 public virtual TreePlatform {
public:
    virtual ~TreeHost() = default;
};

}  // namespace vuro
