// Node table, construction and the structure operations.
#include "vuro/core/native_tree_host.hpp"

#include <algorithm>
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {

namespace tree_host_detail {
void stop_no_root() { panic("index out of bounds: the tree has no root"); }
}  // namespace tree_host_detail

using tree_host_detail::stop_no_root;

NativeTreeHost::NativeTreeHost(std::unique_ptr<ToolkitBackend> backend, VuroXamlHandle root_handle, double width,
                               double height)
    : backend_(std::move(backend)) {
    TreeNode root;
    root.native = true;
    root.native_handle = root_handle;
    root.kind = "vuro.container";
    root.layout = std::make_shared<PassThroughLayout>();
    root.owner = reactive_root_owner();
    root.layout_boundary = true;
    root.enabled = 0;
    roots_.push_back({NodeId::from_slot(nodes_.insert(std::move(root))), width, height});
}

NativeTreeHost::~NativeTreeHost() = default;

TreeNode& NativeTreeHost::expect_live(NodeId id) {
    TreeNode* node = live(id);
    if (node == nullptr) panic("invalid node key: " + node_id_text(id));
    return *node;
}

NodeId NativeTreeHost::create_node(std::string_view kind, const AnyBox& props, SharedLayout layout,
                                   LayoutParams layout_params, bool with_native, bool layout_boundary, OwnerKey owner) {
    TreeNode record;
    record.kind = kind;
    record.layout = std::move(layout);
    record.layout_params = layout_params;
    record.layout_boundary = layout_boundary;
    record.owner = owner;
    mirror_creation(record, props);
    const NodeId id = NodeId::from_slot(nodes_.insert(std::move(record)));
    if (!with_native) return id;
    VuroXamlHandle handle = backend_->tk_create_element(kind, props, id);
    TreeNode& node = expect_live(id);
    node.native_handle = handle;
    node.native = true;
    return id;
}

void NativeTreeHost::append_child(NodeId parent, NodeId child) {
    const TreeNode* node = live(parent);
    insert_child(parent, child, node != nullptr ? node->children.size() : 0);
}

void NativeTreeHost::insert_child(NodeId parent, NodeId child, std::size_t index) {
    TreeNode* parent_node = live(parent);
    if (parent_node == nullptr) panic("attach to missing parent");
    auto& siblings = parent_node->children;
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), child);
    TreeNode* child_node = live(child);
    if (child_node == nullptr) panic("attach missing child");
    child_node->parent = parent;
    const NodeId ancestor = nearest_native_ancestor(parent);
    const TreeNode& ancestor_node = expect_live(ancestor);
    if (!ancestor_node.native) panic("native ancestor");
    for (NodeId view : native_view_nodes_of(child))
        backend_->tk_attach_child(ancestor_node.native_handle, expect_live(view).native_handle,
                                  native_index_of(ancestor, view));
    invalidate_upward(parent);
}

bool NativeTreeHost::move_node(NodeId child, NodeId new_parent) {
    TreeNode* child_node = live(child);
    if (child_node == nullptr || live(new_parent) == nullptr) return false;
    const NodeId old_parent = child_node->parent;
    if (old_parent == new_parent) return true;
    if (is_root(child) || contains_in_subtree(child, new_parent)) return false;
    detach_native_views(child, old_parent);
    if (TreeNode* old = live(old_parent)) std::erase(old->children, child);
    invalidate_upward(old_parent);
    append_child(new_parent, child);
    layout_dirty_ = true;
    return true;
}

bool NativeTreeHost::document_tabs_query_a() { return false; }
bool NativeTreeHost::document_tabs_query_b() { return true; }

// This platform has no use for the order of document tabs.
void NativeTreeHost::document_tabs_order(std::span<const NodeId>) {}

std::vector<std::uint64_t> NativeTreeHost::window_tab_group(NodeId) { return {}; }

void NativeTreeHost::set_children(NodeId node, std::vector<NodeId> children) {
    TreeNode* record = live(node);
    if (record != nullptr && record->children == children) return;
    if (record != nullptr) record->children = std::move(children);
    if (!expect_live(nearest_native_ancestor(node)).native) panic("native ancestor");
    invalidate_upward(node);
}

void NativeTreeHost::remove_node(NodeId node) {
    const TreeNode* record = live(node);
    const NodeId parent = record != nullptr ? record->parent : NodeId::null();
    if (TreeNode* parent_node = live(parent)) std::erase(parent_node->children, node);
    const bool had_parent = !parent.is_null();
    if (had_parent) detach_native_views(node, parent);
    dispose_subtree(node);
    if (had_parent) invalidate_upward(parent);
    layout_dirty_ = true;
}

bool NativeTreeHost::contains_node(NodeId node) { return live(node) != nullptr; }

// Detaches the node's native views from the nearest native ancestor of `from_parent`.
void NativeTreeHost::detach_native_views(NodeId node, NodeId from_parent) {
    const TreeNode* ancestor = live(nearest_native_ancestor(from_parent));
    if (ancestor == nullptr || !ancestor->native) return;
    for (VuroXamlHandle view : native_views_of(node)) backend_->tk_detach_child(ancestor->native_handle, view);
}

std::vector<NodeId> NativeTreeHost::native_view_nodes_of(NodeId node) const {
    std::vector<NodeId> views;
    std::vector<NodeId> stack{node};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const TreeNode* record = live(id);
        if (record == nullptr) continue;
        if (record->native) {
            views.push_back(id);
            continue;
        }
        stack.insert(stack.end(), record->children.rbegin(), record->children.rend());
    }
    return views;
}

std::vector<VuroXamlHandle> NativeTreeHost::native_views_of(NodeId node) const {
    std::vector<VuroXamlHandle> handles;
    for (NodeId view : native_view_nodes_of(node)) handles.push_back(live(view)->native_handle);
    return handles;
}

std::size_t NativeTreeHost::native_count_of(NodeId node) const { return native_view_nodes_of(node).size(); }

NodeId NativeTreeHost::nearest_native_ancestor(NodeId from) const {
    for (NodeId current = from;;) {
        const TreeNode* record = live(current);
        if (record == nullptr) break;
        if (record->native) return current;
        if (record->parent == current) break;
        current = record->parent;
    }
    if (roots_.empty()) stop_no_root();
    return roots_.front().root;
}

// Native views under `ancestor` that precede `view` depth first: a native child
// counts one, a non-native child that does not hold the view counts its native
// views, and the walk descends into the child that holds it.
std::size_t NativeTreeHost::native_index_of(NodeId ancestor, NodeId view) const {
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
                index += native_count_of(child);
            }
        }
    }
    return index;
}

// Whether `node` is `root` or lies below it along parent links.
bool NativeTreeHost::contains_in_subtree(NodeId root, NodeId node) const {
    for (NodeId current = node;;) {
        if (current == root) return true;
        const TreeNode* record = live(current);
        if (record == nullptr || record->parent == current) return false;
        current = record->parent;
    }
}

bool NativeTreeHost::is_root(NodeId node) const {
    return std::any_of(roots_.begin(), roots_.end(), [&](const RootEntry& entry) { return entry.root == node; });
}

void NativeTreeHost::invalidate_upward(NodeId from) {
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
    layout_dirty_ = true;
}

}  // namespace vuro
