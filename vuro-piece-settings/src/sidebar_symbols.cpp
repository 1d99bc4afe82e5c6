#include "vuro/settings/sidebar_symbols.hpp"

#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/modifiers/sidebar_symbols.hpp"
#include "vuro/settings/card_renderer.hpp"
#include "vuro/settings/section_list.hpp"
#include "vuro/toolkit/native_element.hpp"
#include "vuro/xaml/settings_cards.h"

namespace vuro::settings {

namespace {

// A sidebar split into columns keeps its menu at the head of its first
// column, reached by first children from the navigation node.
std::optional<NodeId> menu_below(NodeId nav) {
    std::optional<NodeId> node = tree_first_child(nav);
    while (node && tree_node_kind(*node) != std::optional<std::string_view>("vuro.nav_menu"))
        node = tree_first_child(*node);
    return node;
}

// The native element of the sidebar's menu, when it has one.
void hand_symbols_to_native(NodeId node, const std::string& symbols) {
    if (const std::optional<NativeElement> native = tk_native_element(menu_below(node).value_or(node)))
        vuro_settings_xaml_sidebar_symbols(native->object, native_text(symbols).c_str());
}

}  // namespace

std::string join_symbols(const std::vector<std::string>& entries) {
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) joined += kSymbolSeparator;
        joined += entries[i];
    }
    return joined;
}

void sidebar_symbols_install() { pieces::sidebar_symbols_hand_off_set(&hand_symbols_to_native); }

}  // namespace vuro::settings
