// Subtree disposal and the subtree walks that recycle list and tree cells.
// All of them use an explicit work stack, never recursion.
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/spec/key_capture.hpp"

namespace vuro {

// Takes a subtree out of the host and walks subtrees to hide, restore or re-measure them. Disposal
// drops the side-table entries and the record of a node, then goes on to its children and to the
// cells kept in list or tree state. Native views are not destroyed here: they go into
// pending_native_destroys_, which layout_pass empties later. The other walks share
// for_each_in_subtree and change record fields alone, leaving the nodes in place.
void NativeTreeHost::dispose_subtree(NodeId node) {
    std::vector<NodeId> stack{node};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        context_menus_.erase(id);
        menu_providers_.erase(id);
        // extract moves the state out of the map before an owner is disposed, so this loop does
        // not depend on the map staying unchanged. Cells are pushed here because they may not be
        // among the list's children.
        if (auto list = list_states_.extract(id)) {
            for (auto& [row, entry] : list.mapped().cells) {
                reactive_owner_dispose(entry.owner);
                stack.push_back(entry.cell);
            }
        }
        if (auto tree = tree_states_.extract(id)) {
            for (auto& [row, entry] : tree.mapped().rows) {
                reactive_owner_dispose(entry.owner);
                stack.push_back(entry.cell);
            }
        }
        std::optional<TreeNode> record = nodes_.remove(id.slot());
        // An id reached twice, or already removed, has no record and adds neither a second native
        // destroy nor a second count decrement.
        if (!record) continue;
        handlers_.erase(id);
        event_kinds_.erase(id);
        links_.erase(id);
        reverse_links_.erase(id);
        spec_key_capture_forget(id.pack());
        if (record->animation && animated_nodes_ > 0) --animated_nodes_;
        // A cell's view belongs to its native list or tree.
        if (record->native && record->kind != "vuro.list_cell")
            pending_native_destroys_.push_back({record->kind, record->native_handle});
        stack.insert(stack.end(), record->children.begin(), record->children.end());
    }
}

namespace {

// Visits the node and its descendants along children, passing over stale ids.
template <class Nodes, class F>
void for_each_in_subtree(Nodes& nodes, NodeId node, F&& visit) {
    std::vector<NodeId> stack{node};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        TreeNode* record = nodes.get(id.slot());
        if (record == nullptr) continue;
        // The record is read again after the visit, so a visitor must not add or remove nodes.
        visit(*record);
        stack.insert(stack.end(), record->children.begin(), record->children.end());
    }
}

}  // namespace

void NativeTreeHost::stash_subtree_ids(NodeId node) {
    for_each_in_subtree(nodes_, node, [](TreeNode& record) {
        if (record.element_id) record.stashed_element_id = std::exchange(record.element_id, std::nullopt);
    });
}

void NativeTreeHost::restore_subtree_ids(NodeId node) {
    for_each_in_subtree(nodes_, node, [](TreeNode& record) {
        std::optional<std::string> stash = std::exchange(record.stashed_element_id, std::nullopt);
        // An id set since the stash wins: stash "a", set "b", restore, and "b" stays while "a" is
        // dropped.
        if (!record.element_id) record.element_id = std::move(stash);
    });
}

void NativeTreeHost::invalidate_subtree_measure(NodeId node) {
    for_each_in_subtree(nodes_, node, [](TreeNode& record) {
        record.needs_measure = true;
        record.measure_cache.clear();
    });
}

}  // namespace vuro
