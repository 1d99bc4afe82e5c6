// The state every facet of the native tree host shares: one versioned table
// of the thread's nodes, the roots, the native views waiting to be destroyed,
// and the walks that keep native views nested along native nodes.
//
// Invariants: native views nest only along native nodes (a node's view hangs
// under the view of its nearest native ancestor, at the index its place among
// that ancestor's native descendants gives); the first root is the main root;
// a removed native view is never destroyed at once but queued and destroyed
// by the next layout pass; list and tree cells have no parent and their views
// belong to the native list or tree. Facets that keep records of their own
// per node register as keepers and are told when nodes go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/slot_map.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/backend/elements.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/spec/semantics.hpp"

namespace vuro {

struct TreeNode {
    bool native = false;
    VuroXamlHandle native_handle = nullptr;
    std::optional<Rect> frame;
    std::optional<Size> content_size;
    BaselineCache baseline_cache;
    std::optional<AnimationSpec> animation;
    // The mirror (read back by queries; written by creation, property updates,
    // set_number, set_value_and_text and canvas semantics).
    std::optional<LabelStyle> text_style;
    std::string text;
    std::vector<std::string> options;
    double value = 0;
    std::int64_t number = 0;  // -1: none where an optional index is mirrored
    std::uint8_t checked = 0;
    std::uint8_t enabled = 1;
    std::uint8_t focused = 0;
    std::uint8_t secure = 0;  // a text field in its secure form
    std::vector<NodeId> children;
    // How many times the node stands in child lists: a node listed nowhere
    // is removed without a search of its parent's children.
    std::uint32_t listings = 0;
    std::vector<MeasureCacheEntry> measure_cache;
    std::optional<std::string> element_id;
    std::optional<std::string> stashed_element_id;
    Semantics semantics;
    std::string_view kind;
    NodeId parent = NodeId::null();
    SharedLayout layout;
    OwnerKey owner;
    LayoutParams layout_params;
    bool needs_measure = true;
    bool needs_place = true;
    bool layout_boundary = false;
    bool tweaked = false;
};

struct RootEntry {
    NodeId root;
    double width = 0;
    double height = 0;
};

struct PendingNativeDestroy {
    std::string_view kind;
    VuroXamlHandle element = nullptr;
};

// A facet's per-node records, kept in step with the table.
class NodeRecordKeeper {
public:
    // The node goes: drop its records, and push the cells it owned onto `more`
    // so they go too.
    virtual void forget_node(NodeId node, std::vector<NodeId>& more) = 0;
    // Every measurement is stale.
    virtual void forget_measurements() {}
    // The list or tree-view node whose records hold the cell.
    virtual std::optional<NodeId> owner_of_cell(NodeId) const { return std::nullopt; }
    // End of a layout pass's root walks: lay out the parentless nodes this
    // keeper owns that still need placing.
    virtual void place_owned_nodes() {}
    // The node was placed with a width that differs from its previous one.
    virtual void width_changed(NodeId) {}

protected:
    ~NodeRecordKeeper() = default;
};

// The first native node on the single-child chain below a node (at most 16
// nodes), or why there is none: a stale id met on the chain is told apart.
struct ChainSearch {
    std::optional<NodeId> target;
    bool met_stale = false;
};

class NodeTable {
public:
    // Creates the main root: native with `root_handle`, kind "vuro.container",
    // the pass-through layout, owned by the reactive root owner, every mirrored
    // field zero or empty (enabled 0 included).
    NodeTable(TkElements& elements, VuroXamlHandle root_handle, double width, double height);
    NodeTable(const NodeTable&) = delete;
    NodeTable& operator=(const NodeTable&) = delete;

    void add_keeper(NodeRecordKeeper& keeper) { keepers_.push_back(&keeper); }

    TreeNode* live(NodeId id) { return nodes_.get(id.slot()); }
    const TreeNode* live(NodeId id) const { return nodes_.get(id.slot()); }
    TreeNode& expect_live(NodeId id);  // stops on a stale id
    NodeId insert(TreeNode record) { return NodeId::from_slot(nodes_.insert(std::move(record))); }
    // Drops a record that was never attached anywhere.
    void erase_unattached(NodeId id) { nodes_.remove(id.slot()); }
    std::size_t size() const { return nodes_.size(); }
    template <class F>
    void for_each(F&& visit) {
        nodes_.for_each([&](SlotKey key, TreeNode& record) { visit(NodeId::from_slot(key), record); });
    }

    // Roots; the main root is the first. Each stops when there is no root.
    std::vector<RootEntry> roots;
    NodeId main_root() const;
    bool is_root(NodeId node) const;

    // Native nesting.
    std::vector<NodeId> native_view_nodes_of(NodeId node) const;
    std::vector<VuroXamlHandle> native_views_of(NodeId node) const;
    NodeId nearest_native_ancestor(NodeId from) const;
    std::size_t native_index_of(NodeId ancestor, NodeId view_node) const;
    // Attaches the child's native views under its nearest native ancestor.
    void attach_native_views(NodeId child, NodeId parent);
    // Detaches the node's native views from the nearest native ancestor of `from_parent`.
    void detach_native_views(NodeId node, NodeId from_parent);
    // Whether `node` is `root` or lies below it along parent links.
    bool contains_in_subtree(NodeId root, NodeId node) const;
    ChainSearch native_chain(NodeId node) const;
    std::optional<NodeId> owner_of_cell(NodeId cell) const;
    void place_owned_nodes();
    void width_changed(NodeId node);

    // Marks the node and its ancestors for placing and, up to the first layout
    // boundary, for measuring; the tree becomes dirty.
    void invalidate_upward(NodeId from);
    void invalidate_all_measurements();

    // Subtree walks (an explicit work stack: deep trees cannot exhaust the
    // call stack). Disposal drops the node, everything reachable through
    // children and through cells that keepers hand back, and every record of
    // them; the caller has already unlinked the node and detached its views.
    void dispose_subtree(NodeId node);
    void stash_subtree_ids(NodeId node);
    void restore_subtree_ids(NodeId node);
    void invalidate_subtree_measure(NodeId node);

    // None under reduced motion; else the running transaction's animation;
    // else, only while some node has one, the nearest animation up from the node.
    std::optional<AnimationSpec> animation_for(NodeId node) const;
    void note_animation(bool had, bool has);

    std::vector<PendingNativeDestroy> pending_native_destroys;
    std::uint64_t animated_nodes = 0;
    bool layout_dirty = true;

private:
    TkElements& elements_;
    SlotMap<TreeNode> nodes_;
    std::vector<NodeRecordKeeper*> keepers_;
};

}  // namespace vuro
