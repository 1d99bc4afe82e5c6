// Drag sources, drop targets, context-menu builders and menu providers.
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/native_tree_host.hpp"

namespace vuro {

using tree_host_detail::kTreeTarget;

// Attaches drag, drop and menu behaviour to nodes and finds the menu that applies at a given node.
// Drag and drop specs go straight to the backend and are dropped when the node is stale or has no
// native view. Menus are also kept in maps on the host, which context_menu_for searches from the
// node upwards and dispose_subtree clears.
void NativeTreeHost::set_drag_source(NodeId node, DragDataProvider provider) {
    const TreeNode* record = live(node);
    if (record != nullptr && record->native) backend_->tk_set_drag_source(record->native_handle, std::move(provider));
}

void NativeTreeHost::set_drop_target(NodeId node, DropTargetSpec spec) {
    const TreeNode* record = live(node);
    if (record != nullptr && record->native) backend_->tk_set_drop_target(record->native_handle, std::move(spec));
}

void NativeTreeHost::context_menu_fn(NodeId node, MenuBuilder builder) {
    const std::vector<NodeId> views = native_view_nodes_of(node);
    if (views.empty()) {
        log_warn(kTreeTarget, "context_menu_fn on a subtree with no native view — menu dropped");
        return;
    }
    // The builder is stored under the node and under its first native view, so a lookup starting
    // at either finds it. The copy must come before the move.
    context_menus_[node] = ContextMenu{builder};
    context_menus_[views.front()] = ContextMenu{std::move(builder)};
}

void NativeTreeHost::set_menu_provider(NodeId node, SharedMenuProvider provider) {
    // Stored before the live check, so a node without a native view still answers
    // context_menu_for.
    menu_providers_[node] = provider;
    const TreeNode* record = live(node);
    if (record != nullptr && record->native)
        backend_->tk_register_menu_provider(record->native_handle, node.pack(), std::move(provider));
}

std::optional<MenuSource> NativeTreeHost::context_menu_for(NodeId node) {
    for (NodeId current = node;;) {
        // On one node a provider wins over a menu, but a menu on a nearer node wins over a
        // provider further up.
        if (const auto provider = menu_providers_.find(current); provider != menu_providers_.end())
            return MenuSource{provider->second};
        if (const auto menu = context_menus_.find(current); menu != context_menus_.end()) {
            if (const auto* builder = std::get_if<MenuBuilder>(&menu->second.value)) return MenuSource{*builder};
            return MenuSource{std::make_shared<const std::vector<MenuItem>>(
                std::get<std::vector<MenuItem>>(menu->second.value))};
        }
        const TreeNode* record = live(current);
        // A root may be its own parent; without this test the loop would not end there.
        if (record == nullptr || record->parent == current) return std::nullopt;
        current = record->parent;
    }
}

}  // namespace vuro
