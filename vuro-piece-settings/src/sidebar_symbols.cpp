#include "vuro/settings/sidebar_symbols.hpp"

#include "vuro/core/tree_access.hpp"
#include "vuro/settings/card_renderer.hpp"
#include "vuro/settings/section_list.hpp"
#include "vuro/xaml/settings_cards.h"
#include "vuro/toolkit/native_element.hpp"

namespace vuro::settings {

namespace {

// The sidebar's menu sits at the head of its column, so it is reached by
// first children from the navigation node.
std::optional<NodeId> menu_below(NodeId nav) {
    std::optional<NodeId> node = tree_first_child(nav);
    while (node && tree_node_kind(*node) != std::optional<std::string_view>("vuro.nav_menu")) node = tree_first_child(*node);
    return node;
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

void sidebar_symbols_apply(NodeId nav, const std::vector<const SettingsSection*>& sections) {
    const std::optional<NodeId> menu = menu_below(nav);
    if (!menu) return;
    if (const std::optional<NativeElement> native = tk_native_element(*menu))
        vuro_settings_xaml_sidebar_symbols(native->object,
                                           native_text(join_symbols(render_settings_section_symbols(sections))).c_str());
}

}  // namespace vuro::settings
