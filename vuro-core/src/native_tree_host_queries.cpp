// Read-only queries and the element-id search.
#include "native_tree_host_internal.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/window_registry.hpp"

namespace vuro {

using tree_host_detail::stop_no_root;

// Reads node records for callers and searches the tree by element id. A stale id gives an empty
// answer rather than an error. Most answers come from the record that the mirror functions
// maintain, while native_state_of and identified_elements also ask the backend for the view's
// present state. find_by_element_id climbs parents, and uses nearest_cell_owner to get from a
// detached cell to its list or tree.
void NativeTreeHost::notify_nav_path(std::string_view) {}

std::size_t NativeTreeHost::child_count(NodeId node) {
    const TreeNode* record = live(node);
    // Zero stands both for a stale node and for one without children.
    return record != nullptr ? record->children.size() : 0;
}

std::optional<NodeId> NativeTreeHost::first_child(NodeId node) {
    const TreeNode* record = live(node);
    if (record == nullptr || record->children.empty()) return std::nullopt;
    return record->children.front();
}

std::optional<NodeId> NativeTreeHost::parent_of(NodeId node) {
    const TreeNode* record = live(node);
    // A null parent and a node that is its own parent both count as having none, so callers can
    // climb with this method and stop at an empty result.
    if (record == nullptr || record->parent.is_null() || record->parent == node) return std::nullopt;
    return record->parent;
}

std::optional<std::string_view> NativeTreeHost::node_kind(NodeId node) {
    const TreeNode* record = live(node);
    if (record == nullptr) return std::nullopt;
    return record->kind;
}

std::optional<std::string> NativeTreeHost::element_id_of(NodeId node) {
    const TreeNode* record = live(node);
    // An id put aside by stash_subtree_ids is not reported until it is restored.
    return record != nullptr ? record->element_id : std::nullopt;
}

std::optional<AnyBox> NativeTreeHost::native_handle_of(NodeId node) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native) return std::nullopt;
    return AnyBox(record->native_handle);
}

std::optional<Rect> NativeTreeHost::frame_of(NodeId node) {
    const TreeNode* record = live(node);
    return record != nullptr ? record->frame : std::nullopt;
}

std::optional<NodeStateSnapshot> NativeTreeHost::node_state_of(NodeId node) {
    const TreeNode* record = live(node);
    if (record == nullptr) return std::nullopt;
    // The values are matched to the snapshot's fields by position, so their order must follow its
    // declaration.
    return NodeStateSnapshot{record->text_style, record->text,    record->options, record->value,
                             record->number,     record->checked, record->enabled, record->focused};
}

std::optional<Semantics> NativeTreeHost::semantics_of(NodeId node) {
    const TreeNode* record = live(node);
    if (record == nullptr) return std::nullopt;
    return record->semantics;
}

std::optional<NativeState> NativeTreeHost::native_state_of(NodeId node) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native) return std::nullopt;
    return backend_->tk_read_native_props(record->native_handle);
}

std::vector<ElementSnapshot> NativeTreeHost::identified_elements() {
    std::vector<ElementSnapshot> elements;
    nodes_.for_each([&](SlotKey, const TreeNode& record) {
        // Elements with no id or no native view are left out, which also hides subtrees whose ids
        // are stashed.
        if (!record.element_id || !record.native) return;
        elements.push_back({*record.element_id, record.semantics, record.kind,
                            backend_->tk_read_native_props(record.native_handle)});
    });
    return elements;
}

// The list, else the tree view, whose state has an entry for the cell.
std::optional<NodeId> NativeTreeHost::nearest_cell_owner(NodeId cell) const {
    for (const auto& [list, state] : list_states_)
        for (const auto& [row, entry] : state.cells)
            if (entry.cell == cell) return list;
    for (const auto& [tree, state] : tree_states_)
        for (const auto& [row, entry] : state.rows)
            if (entry.cell == cell) return tree;
    return std::nullopt;
}

std::optional<NodeId> NativeTreeHost::find_by_element_id(std::string_view id) {
    if (roots_.empty()) stop_no_root();
    // The active window's root is preferred when several windows hold the same id; with no active
    // window, the first root is.
    const NodeId preferred = app_window_active_root().value_or(roots_.front().root);
    std::vector<NodeId> matches;
    nodes_.for_each([&](SlotKey key, const TreeNode& record) {
        if (record.element_id && *record.element_id == id) matches.push_back(NodeId::from_slot(key));
    });
    // Climbs from each match to see which root it belongs to. Say the id is found under window 2
    // and in a list cell of window 1, with window 1 preferred: the first climb ends at the wrong
    // root, the second goes from cell to list to root 1 and is returned.
    for (NodeId match : matches) {
        for (NodeId current = match;;) {
            if (is_root(current)) {
                if (current == preferred) return match;
                break;
            }
            const TreeNode* record = live(current);
            if (record == nullptr) break;
            // A cell with a null parent is not linked into the tree, so the climb continues from
            // the list or tree that holds it. A cell that nobody holds ends its climb.
            if (record->kind == "vuro.list_cell" && record->parent.is_null()) {
                const std::optional<NodeId> owner = nearest_cell_owner(current);
                if (!owner) break;
                current = *owner;
                continue;
            }
            if (record->parent.is_null() || record->parent == current) break;
            current = record->parent;
        }
    }
    if (matches.empty()) return std::nullopt;
    // No match lies under the preferred root, so the first one found is returned, even if it
    // belongs to another window or to no root.
    return matches.front();
}

// The node is only a condition here: it must be live and native, but the backend call does not
// receive it.
bool NativeTreeHost::dismiss_tracked_element(NodeId node) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native) return false;
    return backend_->tk_dismiss_tracked_element();
}

bool NativeTreeHost::reserved_flag_query() { return false; }

}  // namespace vuro
