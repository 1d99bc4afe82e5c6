/*
 * Holds the node records and answers questions about how the logical tree maps to native elements.
 * Non-native nodes have no element, so their native descendants attach to the nearest native
 * ancestor, at an index counted across the non-native levels. Invalidation flags records for the
 * layout pass, and disposal removes them but only queues their elements for destruction. Keepers,
 * which hold extra data per node, are told of disposal, width changes and forgotten measurements.
 */
#include "vuro/core/native/node_table.hpp"

#include <algorithm>

#include "internal.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/spec/key_capture.hpp"

namespace vuro {

namespace {

// Panics with a clear message in place of reading the front of an empty vector.
[[noreturn]] void stop_no_root() { panic("index out of bounds: the tree has no root"); }

// Visits the node and its descendants along children, passing over stale ids.
template <class Nodes, class F>
void for_each_in_subtree(Nodes& nodes, NodeId node, F&& visit) {
    // An explicit stack keeps deep trees from using up the call stack. Siblings are visited last
    // first, so a visitor must not depend on their order.
    std::vector<NodeId> stack{node};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        TreeNode* record = nodes.get(id.slot());
        if (record == nullptr) continue;
        visit(*record);
        stack.insert(stack.end(), record->children.begin(), record->children.end());
    }
}

}  // namespace

NodeTable::NodeTable(TkElements& elements, VuroXamlHandle root_handle, double width, double height)
    : elements_(elements) {
    TreeNode root;
    root.native = true;
    root.native_handle = root_handle;
    root.kind = "vuro.container";
    root.layout = std::make_shared<PassThroughLayout>();
    root.owner = reactive_root_owner();
    root.layout_boundary = true;
    root.enabled = 0;
    // The first entry is the main root, which main_root and the fallback in
    // nearest_native_ancestor rely on.
    roots.push_back({insert(std::move(root)), width, height});
}

// For ids that must be valid; callers that tolerate stale ids use live and check for null.
TreeNode& NodeTable::expect_live(NodeId id) {
    TreeNode* node = live(id);
    if (node == nullptr) panic("invalid node key: " + node_id_text(id));
    return *node;
}

NodeId NodeTable::main_root() const {
    if (roots.empty()) stop_no_root();
    return roots.front().root;
}

bool NodeTable::is_root(NodeId node) const {
    return std::any_of(roots.begin(), roots.end(), [&](const RootEntry& entry) { return entry.root == node; });
}

std::vector<NodeId> NodeTable::native_view_nodes_of(NodeId node) const {
    std::vector<NodeId> views;
    std::vector<NodeId> stack{node};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const TreeNode* record = live(id);
        if (record == nullptr) continue;
        if (record->native) {
            views.push_back(id);
            // The walk stops at a native node because views below it belong to that element, not
            // to the ancestor being asked about.
            continue;
        }
        // Pushed in reverse so that the first child is popped first. A group holding A and an
        // inner group of B and C, all three native, yields A, B, C.
        stack.insert(stack.end(), record->children.rbegin(), record->children.rend());
    }
    return views;
}

std::vector<VuroXamlHandle> NodeTable::native_views_of(NodeId node) const {
    std::vector<VuroXamlHandle> handles;
    for (NodeId view : native_view_nodes_of(node)) handles.push_back(live(view)->native_handle);
    return handles;
}

// The starting node itself qualifies. A stale id or a top without a native node falls back to the
// main root.
NodeId NodeTable::nearest_native_ancestor(NodeId from) const {
    for (NodeId current = from;;) {
        const TreeNode* record = live(current);
        if (record == nullptr) break;
        if (record->native) return current;
        if (record->parent == current) break;
        current = record->parent;
    }
    return main_root();
}

// Native views under `ancestor` that precede `view` depth first: a native child
// counts one, a non-native child that does not hold the view counts its native
// views, and the walk descends into the child that holds it.
std::size_t NodeTable::native_index_of(NodeId ancestor, NodeId view) const {
    // With native A, then a group of native B and C, then native V as children, V gets 1 + 2 = 3.
    // For C the walk counts A, descends into the group, counts B and returns 2. A view that is not
    // reached gets the total count.
    std::size_t index = 0;
    NodeId current = ancestor;
    for (bool descended = true; descended;) {
        descended = false;
        const TreeNode* record = live(current);
        if (record == nullptr) break;
        for (NodeId child : record->children) {
            if (child == view) return index;
            const TreeNode* child_node = live(child);
            if (child_node == nullptr) continue;
            if (child_node->native) {
                ++index;
            } else if (contains_in_subtree(child, view)) {
                current = child;
                descended = true;
                break;
            } else {
                index += native_view_nodes_of(child).size();
            }
        }
    }
    return index;
}

// The child must already be linked under the parent, since each index is read from the child
// lists. Attaching in tree order means the earlier views of this child are in place when a later
// index is used.
void NodeTable::attach_native_views(NodeId child, NodeId parent) {
    const NodeId ancestor = nearest_native_ancestor(parent);
    const TreeNode& ancestor_node = expect_live(ancestor);
    if (!ancestor_node.native) panic("native ancestor");
    for (NodeId view : native_view_nodes_of(child))
        elements_.tk_attach_child(ancestor_node.native_handle, expect_live(view).native_handle,
                                  native_index_of(ancestor, view));
}

// Takes the former parent explicitly, so it does not depend on the node's current parent link.
// Elements are detached here, not destroyed.
void NodeTable::detach_native_views(NodeId node, NodeId from_parent) {
    const TreeNode* ancestor = live(nearest_native_ancestor(from_parent));
    if (ancestor == nullptr || !ancestor->native) return;
    for (VuroXamlHandle view : native_views_of(node)) elements_.tk_detach_child(ancestor->native_handle, view);
}

// Climbs from the node by parent links, so the cost follows depth and not subtree size. A node
// contains itself.
bool NodeTable::contains_in_subtree(NodeId root, NodeId node) const {
    for (NodeId current = node;;) {
        if (current == root) return true;
        const TreeNode* record = live(current);
        if (record == nullptr || record->parent == current) return false;
        current = record->parent;
    }
}

// Follows only children to the first native node. A stale id sets the second field; a leaf or a
// branching node gives the default result. At most kChainLimit nodes are examined, so a native
// node in 17th place is not found.
ChainSearch NodeTable::native_chain(NodeId node) const {
    NodeId current = node;
    for (std::size_t examined = 0; examined < detail::kChainLimit; ++examined) {
        const TreeNode* record = live(current);
        if (record == nullptr) return {std::nullopt, true};
        if (record->native) return {current, false};
        if (record->children.size() != 1) return {};
        current = record->children.front();
    }
    return {};
}

std::optional<NodeId> NodeTable::owner_of_cell(NodeId cell) const {
    // Keepers are asked in list order, and the first one to give an owner wins.
    for (const NodeRecordKeeper* keeper : keepers_)
        if (std::optional<NodeId> owner = keeper->owner_of_cell(cell)) return owner;
    return std::nullopt;
}

void NodeTable::place_owned_nodes() {
    for (NodeRecordKeeper* keeper : keepers_) keeper->place_owned_nodes();
}

void NodeTable::width_changed(NodeId node) {
    for (NodeRecordKeeper* keeper : keepers_) keeper->width_changed(node);
}

// Measurement is invalidated up to and including the first layout boundary, while placement is
// invalidated all the way up. Without that, place_node would skip a clean ancestor and never reach
// the node. With leaf L inside boundary B under the root, L and B get both flags and the root only
// needs_place.
void NodeTable::invalidate_upward(NodeId from) {
    bool measure = true;
    for (NodeId current = from;;) {
        TreeNode* record = live(current);
        if (record == nullptr) break;
        record->needs_place = true;
        if (measure) {
            record->needs_measure = true;
            record->measure_cache.clear();
            if (record->layout_boundary) measure = false;
        }
        if (record->parent.is_null() || record->parent == current) break;
        current = record->parent;
    }
    layout_dirty = true;
}

void NodeTable::invalidate_all_measurements() {
    // Stored frames stay, so elements whose frame does not move are not sent a new one.
    nodes_.for_each([](SlotKey, TreeNode& record) {
        record.needs_measure = true;
        record.needs_place = true;
        record.measure_cache.clear();
    });
    for (NodeRecordKeeper* keeper : keepers_) keeper->forget_measurements();
    layout_dirty = true;
}

void NodeTable::dispose_subtree(NodeId node) {
    std::vector<NodeId> stack{node};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        // Keepers run while the record is still in the table, and may push further nodes that must
        // go with this one.
        for (NodeRecordKeeper* keeper : keepers_) keeper->forget_node(id, stack);
        std::optional<TreeNode> record = nodes_.remove(id.slot());
        // An id pushed twice or already removed ends here, so nothing is queued or counted twice.
        if (!record) continue;
        spec_key_capture_forget(id.pack());
        if (record->animation && animated_nodes > 0) --animated_nodes;
        // A cell's view belongs to its native list or tree.
        if (record->native && record->kind != "vuro.list_cell")
            pending_native_destroys.push_back({record->kind, record->native_handle});
        stack.insert(stack.end(), record->children.begin(), record->children.end());
    }
}

void NodeTable::stash_subtree_ids(NodeId node) {
    for_each_in_subtree(nodes_, node, [](TreeNode& record) {
        // A node without an id keeps its earlier stash, so stashing twice does not lose it.
        if (record.element_id) record.stashed_element_id = std::exchange(record.element_id, std::nullopt);
    });
}

void NodeTable::restore_subtree_ids(NodeId node) {
    for_each_in_subtree(nodes_, node, [](TreeNode& record) {
        std::optional<std::string> stash = std::exchange(record.stashed_element_id, std::nullopt);
        // An id set since the stash wins. The stash is emptied either way.
        if (!record.element_id) record.element_id = std::move(stash);
    });
}

// Flags only this subtree; ancestors and layout_dirty are untouched, so it does not bring about a
// pass by itself.
void NodeTable::invalidate_subtree_measure(NodeId node) {
    for_each_in_subtree(nodes_, node, [](TreeNode& record) {
        record.needs_measure = true;
        record.measure_cache.clear();
    });
}

// Reduced motion overrides everything, then the current app animation applies, then the nearest
// one set on the node or an ancestor.
std::optional<AnimationSpec> NodeTable::animation_for(NodeId node) const {
    if (app_reduce_motion()) return std::nullopt;
    if (std::optional<AnimationSpec> current = app_current_animation()) return current;
    // Avoids the climb when no node has an animation, which makes it essential that the counter
    // matches the records.
    if (animated_nodes == 0) return std::nullopt;
    for (NodeId current = node;;) {
        const TreeNode* record = live(current);
        if (record == nullptr) return std::nullopt;
        if (record->animation) return record->animation;
        if (record->parent == current) return std::nullopt;
        current = record->parent;
    }
}

// Call with the state before and after a change. Replacing one animation with another passes true
// twice and leaves the count alone.
void NodeTable::note_animation(bool had, bool has) {
    if (!had && has) ++animated_nodes;
    if (had && !has && animated_nodes > 0) --animated_nodes;
}

}  // namespace vuro
