// Handler lists, node links and element ids.
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/native_tree_host.hpp"

namespace vuro {

// Keeps side tables by node id: handlers in the order they were added, links between paired nodes,
// and the set of element ids in use. links_ leads from inner to outer and reverse_links_ from
// outer to inner; resolve_link follows the second for one hop and falls back to the node itself
// when the inner one is no longer live. handlers_of returns a copy, so a handler may add others
// while the caller loops.
void NativeTreeHost::add_handler(NodeId node, SharedNodeHandler handler) {
    handlers_[node].push_back(std::move(handler));
}

std::vector<SharedNodeHandler> NativeTreeHost::handlers_of(NodeId node) {
    const auto it = handlers_.find(node);
    return it != handlers_.end() ? it->second : std::vector<SharedNodeHandler>{};
}

void NativeTreeHost::link_node(NodeId inner, NodeId outer) {
    if (inner != outer) links_[inner] = outer;
}

void NativeTreeHost::link_both_ways(NodeId outer, NodeId inner) {
    if (outer == inner) return;
    reverse_links_[outer] = inner;
    links_[inner] = outer;
}

NodeId NativeTreeHost::resolve_link(NodeId node) {
    const auto it = reverse_links_.find(node);
    return it != reverse_links_.end() && live(it->second) != nullptr ? it->second : node;
}

void NativeTreeHost::set_element_id(NodeId node, std::string id) {
    TreeNode* record = live(node);
    if (record == nullptr) return;
    element_ids_.emplace(element_id_base(id));
    Semantics patch;
    // The id is copied into the patch first because the next statement moves it away. The record
    // keeps the full id, while element_ids_ gets what element_id_base returns.
    patch.identifier = id;
    record->element_id = std::move(id);
    spec_semantics_merge(record->semantics, patch);
    if (record->native) backend_->tk_apply_semantics(record->native_handle, record->semantics);
}

std::vector<std::string> NativeTreeHost::element_ids() { return {element_ids_.begin(), element_ids_.end()}; }

void NativeTreeHost::record_menu_ids(const std::vector<MenuItem>& items) {
    tree_collect_menu_element_ids(items, element_ids_);
}

}  // namespace vuro
