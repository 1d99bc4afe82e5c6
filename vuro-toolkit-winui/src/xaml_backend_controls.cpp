// The tree host's toolkit backend: what controls take beyond their props
// (selectable labels, secure fields, gestures, focus), menus and toolbars.

#include "vuro/toolkit/xaml_backend.hpp"

#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

// Passes control settings, gestures, focus, menus and toolbars on to the toolkit. The setters that
// return a NativeRebuild tell the caller whether the native element was replaced. Making a label
// selectable changes it in place, so that method returns the default value.
NativeRebuild XamlBackend::tk_set_selectable(VuroXamlHandle element, bool on) {
    vuro_xaml_label_set_selectable(element, on ? 1 : 0);
    return {};
}

NativeRebuild XamlBackend::tk_set_secure(VuroXamlHandle element, bool on) {
    auto fresh = vuro::tk_set_secure(element, on);
    // An empty result means the element stays. Otherwise the new handle is returned with true, and
    // the caller has to go on with that handle instead of the one it passed in.
    if (!fresh) return {};
    return {true, *fresh};
}

void XamlBackend::tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) {
    vuro::tk_enable_gesture(element, node.pack(), kind);
}

void XamlBackend::tk_set_focused(VuroXamlHandle element, NodeId, bool focused) {
    vuro_xaml_set_focused(element, focused ? 1 : 0);
}

void XamlBackend::tk_set_menu_bar(std::vector<MenuItem> items) { vuro::tk_set_menu_bar(items); }

// The node id is unused here; the menu is tied to the element handle alone.
void XamlBackend::tk_set_context_menu(VuroXamlHandle element, NodeId, std::vector<MenuItem> items) {
    vuro::tk_set_context_menu(element, items);
}

// Entries are keyed by node_key, with the element stored beside the provider. Setting a key again
// hands back the entry it had, if there was one.
void XamlBackend::tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key,
                                            SharedMenuProvider provider) {
    // The replaced entry is released here, outside the table.
    if (auto previous = tk_menu_provider_set(node_key, element, std::move(provider))) previous->provider.reset();
}

std::uint32_t XamlBackend::tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarEntry> entries) {
    return tk_set_toolbar(element, entries);
}

void XamlBackend::tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) {
    vuro::tk_update_toolbar_item(element, update);
}

}  // namespace vuro
