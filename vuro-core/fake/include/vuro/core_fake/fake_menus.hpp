// The recording backend's menus, toolbars, and drag and drop.
#pragma once

#include <cstdint>

#include "vuro/core/backend/menus.hpp"
#include "vuro/core_fake/recorder.hpp"

namespace vuro {

class FakeMenus : public virtual TkMenus, public virtual FakeRecorder {
public:
    std::uint32_t toolbar_answer = 0;
    // The last drag source and drop target registered, for tests to call.
    DragDataProvider last_drag_source;
    DropTargetSpec last_drop_target;

    void tk_set_menu_bar(std::vector<MenuItem> items) override;
    void tk_set_context_menu(VuroXamlHandle element, NodeId node, std::vector<MenuItem> items) override;
    void tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key,
                                   SharedMenuProvider provider) override;
    void tk_enable_context_request(VuroXamlHandle element, NodeId node) override;
    std::uint32_t tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarEntry> entries) override;
    void tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) override;
    void tk_set_drag_source(VuroXamlHandle element, DragDataProvider provider) override;
    void tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) override;
};

}  // namespace vuro
