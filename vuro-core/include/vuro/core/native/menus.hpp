// The native tree host's menu facet. Its state: the context menu and the
// menu provider of each node. Element ids named by menu and toolbar items are
// added to the id set the semantics facet keeps.
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "vuro/core/backend/menus.hpp"
#include "vuro/core/host/menus.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

struct MenuState {
    std::unordered_map<NodeId, ContextMenu> context_menus;
    std::unordered_map<NodeId, SharedMenuProvider> menu_providers;
};

class NativeMenus : public virtual TreeMenus, private NodeRecordKeeper {
public:
    NativeMenus(NodeTable& table, TkMenus& menus, std::set<std::string>& element_ids);

    void set_app_menu(std::vector<MenuItem> items) override;
    void set_shortcut_menu(std::vector<MenuItem> items) override;
    void context_menu(NodeId node, std::vector<MenuItem> items) override;
    void context_menu_fn(NodeId node, MenuBuilder builder) override;
    void set_menu_provider(NodeId node, SharedMenuProvider provider) override;
    std::optional<MenuSource> context_menu_for(NodeId node) override;
    std::uint32_t set_toolbar_items(NodeId node, std::vector<ToolbarEntry> entries) override;
    bool update_toolbar_item(NodeId node, ToolbarItemUpdate update) override;
    void set_drag_source(NodeId node, DragDataProvider provider) override;
    void set_drop_target(NodeId node, DropTargetSpec spec) override;

private:
    void forget_node(NodeId node, std::vector<NodeId>& more) override;
    void record_menu_ids(const std::vector<MenuItem>& items);

    NodeTable& table_;
    TkMenus& menus_;
    std::set<std::string>& element_ids_;
    MenuState state_;
};

}  // namespace vuro
