// The toolkit backend's menus, toolbars, and drag and drop.
#pragma once

#include <cstdint>
#include <vector>

#include "vuro/core/context_menu.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro {

class TkMenus {
public:
    virtual void tk_set_menu_bar(std::vector<MenuItem> items) = 0;
    virtual void tk_set_context_menu(VuroXamlHandle element, NodeId node, std::vector<MenuItem> items) = 0;
    virtual void tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key,
                                           SharedMenuProvider provider) = 0;
    // A context-menu request on the element (a right click, the menu key)
    // opens the menu that the tree host keeps for the node, built then.
    virtual void tk_enable_context_request(VuroXamlHandle element, NodeId node) = 0;
    virtual std::uint32_t tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarEntry> entries) = 0;
    virtual void tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) = 0;
    virtual void tk_set_drag_source(VuroXamlHandle element, DragDataProvider provider) = 0;
    virtual void tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) = 0;

protected:
    ~TkMenus() = default;
};

}  // namespace vuro
