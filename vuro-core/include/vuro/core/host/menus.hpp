// Tree host facet: menus, toolbars, and drag and drop. The application menu,
// context menus (fixed items, builders and providers), toolbar items, drag
// sources and drop targets.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vuro/core/context_menu.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro {

class TreeMenus {
public:
    virtual void set_app_menu(std::vector<MenuItem> items) = 0;
    // The launcher's shortcut menu; a platform without one ignores it.
    virtual void set_shortcut_menu(std::vector<MenuItem> items) = 0;
    virtual void context_menu(NodeId node, std::vector<MenuItem> items) = 0;
    virtual void context_menu_fn(NodeId node, MenuBuilder builder) = 0;
    virtual void set_menu_provider(NodeId node, SharedMenuProvider provider) = 0;
    virtual std::optional<MenuSource> context_menu_for(NodeId node) = 0;
    // The entries of the node's bar that are new, reshaped or moved, each
    // with its position in the bar; nonzero when the node's bar took them.
    virtual std::uint32_t set_toolbar_items(NodeId node, std::vector<ToolbarEntry> entries) = 0;
    virtual bool update_toolbar_item(NodeId node, ToolbarItemUpdate update) = 0;
    virtual void set_drag_source(NodeId node, DragDataProvider provider) = 0;
    virtual void set_drop_target(NodeId node, DropTargetSpec spec) = 0;

protected:
    ~TreeMenus() = default;
};

}  // namespace vuro
