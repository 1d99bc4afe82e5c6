// The tree host's toolkit backend over the native layer, its menus facet: the
// menu bar, context menus and their providers, toolbars, and drag and drop.

#include "vuro/toolkit/xaml_backend.hpp"

#include <cstdint>
#include <utility>

#include "vuro/toolkit/drop_target.hpp"
#include "vuro/toolkit/window_services.hpp"

namespace vuro {

void XamlBackend::tk_set_menu_bar(std::vector<MenuItem> items) { vuro::tk_set_menu_bar(items); }

void XamlBackend::tk_set_context_menu(VuroXamlHandle element, NodeId, std::vector<MenuItem> items) {
    vuro::tk_set_context_menu(element, items);
}

void XamlBackend::tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key,
                                            SharedMenuProvider provider) {
    // The replaced entry is released here, outside the table.
    if (auto previous = tk_menu_provider_set(node_key, element, std::move(provider))) previous->provider.reset();
}

void XamlBackend::tk_enable_context_request(VuroXamlHandle element, NodeId node) {
    vuro_xaml_enable_context_request(element, node.pack(), &tk_on_context_request);
}

std::uint32_t XamlBackend::tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarEntry> entries) {
    return tk_set_toolbar(element, entries);
}

void XamlBackend::tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) {
    vuro::tk_update_toolbar_item(element, update);
}

void XamlBackend::tk_set_drag_source(VuroXamlHandle element, DragDataProvider provider) {
    tk_drag_source_set(element, std::move(provider));
}

void XamlBackend::tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) {
    tk_drop_target_set(element, std::move(spec));
}

}  // namespace vuro
