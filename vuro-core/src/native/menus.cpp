/*
 * Keeps the menus given to nodes and forwards them, with toolbar and drag-and-drop settings, to
 * native elements. A menu on a non-native node is attached to the first native view below it, and
 * a lookup climbs parents until it finds a provider or menu. Element ids found in menus and
 * toolbars go into a set shared with the owner of this object. As a keeper of the node table, it
 * drops a node's records when that node is disposed.
 */
#include "vuro/core/native/menus.hpp"

#include <utility>

#include "internal.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/menu.hpp"

namespace vuro {

using detail::kTreeTarget;

NativeMenus::NativeMenus(NodeTable& table, TkMenus& menus, std::set<std::string>& element_ids)
    : table_(table), menus_(menus), element_ids_(element_ids) {
    // The table calls its keepers through pointers, so this object must stay at the same address
    // while registered.
    table_.add_keeper(*this);
}

// Adds nothing to the disposal stack, since menus own no nodes. Erasing an id without an entry is
// harmless.
void NativeMenus::forget_node(NodeId node, std::vector<NodeId>&) {
    state_.context_menus.erase(node);
    state_.menu_providers.erase(node);
}

void NativeMenus::record_menu_ids(const std::vector<MenuItem>& items) {
    tree_collect_menu_element_ids(items, element_ids_);
}

void NativeMenus::set_app_menu(std::vector<MenuItem> items) {
    // Ids are collected before the items are moved away.
    record_menu_ids(items);
    menus_.tk_set_menu_bar(app_menu_bar_compose(std::move(items), MenuBarStyle::Desktop));
}

// This platform has no launcher menu.
void NativeMenus::set_shortcut_menu(std::vector<MenuItem>) {}

void NativeMenus::context_menu(NodeId node, std::vector<MenuItem> items) {
    if (table_.live(node) == nullptr) return;
    const std::vector<NodeId> views = table_.native_view_nodes_of(node);
    if (views.empty()) {
        log_warn(kTreeTarget, "context_menu on a subtree with no native view — menu dropped");
        return;
    }
    // Views come in tree order, so this is the first native view, or the node itself if it is
    // native.
    const NodeId target = views.front();
    record_menu_ids(items);
    // Stored under both ids so that a lookup finds the menu from the target directly, or from any
    // other descendant by climbing to the node. Either entry replaces an earlier menu or builder.
    state_.context_menus[node] = ContextMenu{items};
    state_.context_menus[target] = ContextMenu{items};
    menus_.tk_set_context_menu(table_.live(target)->native_handle, target, std::move(items));
}

void NativeMenus::context_menu_fn(NodeId node, MenuBuilder builder) {
    // A stale node yields no views, so it ends in the warning below, whereas context_menu returns
    // silently.
    const std::vector<NodeId> views = table_.native_view_nodes_of(node);
    if (views.empty()) {
        log_warn(kTreeTarget, "context_menu_fn on a subtree with no native view — menu dropped");
        return;
    }
    const NodeId target = views.front();
    state_.context_menus[node] = ContextMenu{builder};
    state_.context_menus[target] = ContextMenu{std::move(builder)};
    // The builder is asked when the platform asks for a menu, so the native
    // element must report that request.
    menus_.tk_enable_context_request(table_.live(target)->native_handle, target);
}

void NativeMenus::set_menu_provider(NodeId node, SharedMenuProvider provider) {
    // Recorded even for a non-native node, which has no element to register with but is still
    // found by context_menu_for.
    state_.menu_providers[node] = provider;
    const TreeNode* record = table_.live(node);
    if (record != nullptr && record->native)
        menus_.tk_register_menu_provider(record->native_handle, node.pack(), std::move(provider));
}

// The nearest node wins, and on one node a provider beats a menu. For a label inside a row that
// has a menu, the label has no entry, so the climb moves on to the row. It ends at a stale id or
// at a node that is its own parent.
std::optional<MenuSource> NativeMenus::context_menu_for(NodeId node) {
    for (NodeId current = node;;) {
        if (const auto provider = state_.menu_providers.find(current); provider != state_.menu_providers.end())
            return MenuSource{provider->second};
        if (const auto menu = state_.context_menus.find(current); menu != state_.context_menus.end()) {
            if (const auto* builder = std::get_if<MenuBuilder>(&menu->second.value)) return MenuSource{*builder};
            // Fixed items are copied into a shared vector, so replacing the stored menu later does
            // not alter a source already handed out.
            return MenuSource{
                std::make_shared<const std::vector<MenuItem>>(std::get<std::vector<MenuItem>>(menu->second.value))};
        }
        const TreeNode* record = table_.live(current);
        if (record == nullptr || record->parent == current) return std::nullopt;
        current = record->parent;
    }
}

// Returns 0 when the node is stale or not native; no ids are recorded then.
std::uint32_t NativeMenus::set_toolbar_items(NodeId node, std::vector<ToolbarEntry> entries) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return 0;
    for (const ToolbarEntry& entry : entries)
        if (!entry.item.id.empty()) element_ids_.emplace(element_id_base(entry.item.id));
    return menus_.tk_set_toolbar_items(record->native_handle, std::move(entries));
}

bool NativeMenus::update_toolbar_item(NodeId node, ToolbarItemUpdate update) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return false;
    // The true below means the update was passed on, not that a matching item was found.
    menus_.tk_update_toolbar_item(record->native_handle, std::move(update));
    return true;
}

void NativeMenus::set_drag_source(NodeId node, DragDataProvider provider) {
    const TreeNode* record = table_.live(node);
    // Without a live native element the provider is dropped silently.
    if (record != nullptr && record->native) menus_.tk_set_drag_source(record->native_handle, std::move(provider));
}

void NativeMenus::set_drop_target(NodeId node, DropTargetSpec spec) {
    const TreeNode* record = table_.live(node);
    // As with drag sources, the spec is not kept for later if the node has no native element.
    if (record != nullptr && record->native) menus_.tk_set_drop_target(record->native_handle, std::move(spec));
}

}  // namespace vuro
