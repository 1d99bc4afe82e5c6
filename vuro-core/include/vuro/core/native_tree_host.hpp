// The tree host over the toolkit backend: the composition of one
// implementation per facet (vuro/core/native/), all over one shared node
// table that keeps every node of the thread's tree, mirrors what the
// framework reads back about a node, and whose walks keep native views nested
// along native nodes. Each facet forwards what concerns a native control to
// its own facet of the backend. The table's invariants are in node_table.hpp.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "vuro/core/native/collections.hpp"
#include "vuro/core/native/layout.hpp"
#include "vuro/core/native/menus.hpp"
#include "vuro/core/native/node_table.hpp"
#include "vuro/core/native/nodes.hpp"
#include "vuro/core/native/platform.hpp"
#include "vuro/core/native/semantics.hpp"
#include "vuro/core/native/windows.hpp"
#include "vuro/core/toolkit_backend.hpp"
#include "vuro/core/tree_host.hpp"

namespace vuro {

namespace detail {
// Built before the facets, which keep references to both.
struct NativeHostParts {
    NativeHostParts(std::unique_ptr<ToolkitBackend> owned, VuroXamlHandle root_handle, double width, double height)
        : backend(std::move(owned)), table(*backend, root_handle, width, height) {}
    std::unique_ptr<ToolkitBackend> backend;
    NodeTable table;
};
}  // namespace detail

class NativeTreeHost final : private detail::NativeHostParts,
                             public TreeHost,
                             public NativeNodes,
                             public NativeLayout,
                             public NativeWindows,
                             public NativeSemantics,
                             public NativeMenus,
                             public NativeCollections,
                             public NativePlatform {
public:
    // Builds the main root (see NodeTable) with the view `root_handle`.
    NativeTreeHost(std::unique_ptr<ToolkitBackend> backend, VuroXamlHandle root_handle, double width, double height);
    ~NativeTreeHost() override;

    // Subtree walks; see NodeTable.
    void dispose_subtree(NodeId node) { table.dispose_subtree(node); }
    void stash_subtree_ids(NodeId node) { table.stash_subtree_ids(node); }
    void restore_subtree_ids(NodeId node) { table.restore_subtree_ids(node); }
    void invalidate_subtree_measure(NodeId node) { table.invalidate_subtree_measure(node); }

    // Read-only views of the host's state, for the layout engine and tests.
    const TreeNode* node(NodeId id) const { return table.live(id); }
    std::size_t node_count() const { return table.size(); }
    const std::vector<RootEntry>& roots() const { return table.roots; }
    const std::vector<PendingNativeDestroy>& pending_native_destroys() const { return table.pending_native_destroys; }
    std::uint64_t animated_nodes() const { return table.animated_nodes; }
    bool layout_dirty() const { return table.layout_dirty; }
    ToolkitBackend& backend() { return *NativeHostParts::backend; }
};

}  // namespace vuro
