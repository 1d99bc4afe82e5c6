#include "vuro/settings/sidebar_symbols.hpp"

#include "vuro/core/tree_access.hpp"
#include "vuro/settings/card_renderer.hpp"
#include "vuro/settings/section_list.hpp"
#include "vuro/xaml/settings_cards.h"
#include "vuro/toolkit/native_element.hpp"

namespace vuro::settings {

namespace {

// A sidebar split into columns keeps its menu at the head of its first
// column, reached by first children from the navigation node.
std::optional<NodeId> menu_below(NodeId nav) {
    std::optional<NodeId> node = tree_first_child(nav);
    while (node && tree_node_kind(*node) != std::optional<std::string_view>("vuro.nav_menu")) node = tree_first_child(*node);
    return node;
}

class SymbolWrapper final : public pieces::Piece {
public:
    SymbolWrapper(std::string symbols, BoxedPiece inner) : symbols_(std::move(symbols)), inner_(std::move(inner)) {}

    NodeId build(NodeId parent) override {
        const NodeId node = pieces::build_boxed(std::move(inner_), parent);
        if (const std::optional<NativeElement> native = tk_native_element(menu_below(node).value_or(node)))
            vuro_settings_xaml_sidebar_symbols(native->object, native_text(symbols_).c_str());
        return node;
    }

private:
    std::string symbols_;
    BoxedPiece inner_;
};

}  // namespace

std::string join_symbols(const std::vector<std::string>& entries) {
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) joined += kSymbolSeparator;
        joined += entries[i];
    }
    return joined;
}

BoxedPiece sidebar_with_symbols(BoxedPiece sidebar, const std::vector<const SettingsSection*>& sections) {
    return std::make_unique<SymbolWrapper>(join_symbols(render_settings_section_symbols(sections)), std::move(sidebar));
}

}  // namespace vuro::settings
