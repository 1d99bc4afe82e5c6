/*
 * Gathers the element ids of the pieces into one list: some come from constants in the menu,
 * navigation and tab headers, the rest are declared here by name. The list is built on the first
 * call, and later calls return a view of the same array.
 */
#include "vuro/pieces/pieces_element_ids.hpp"

#include <array>

#include "vuro/pieces/menus/menu_popover.hpp"
#include "vuro/pieces/navigation/nav_element_ids.hpp"
#include "vuro/pieces/navigation/sidebar_search.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"

namespace vuro::pieces {
namespace {

constexpr std::string_view kPackage = "vuro-pieces";
// kNavSearchId in sidebar_search.cpp spells out the same package and version itself, so a change
// here does not reach it.
constexpr std::string_view kVersion = "0.7.8";

constexpr ElementIdDeclaration declared(std::string_view id, bool keyed = false) {
    return {id, kPackage, kVersion, {}, 0, keyed};
}

}  // namespace

std::span<const ElementIdDeclaration> pieces_element_id_declarations() {
    // Static storage keeps the returned span valid after the function returns. The array's length
    // is deduced from its entries.
    static const std::array declarations{
        kSidebarRowId,
        kSidebarRowId,
        kNavReorderListId,
        kNavReorderListId,
        kNavMenuId,
        kNavSectionsId,
        kNavSearchId,
        kNavSearchId,
        kDocumentTabId,
        kDocumentCloseId,
        kDocumentNewId,
        kDocumentStripId,
        declared("number_field"),
        declared("stepper_decrement", true),
        declared("stepper_increment", true),
        declared("stepper"),
        kMenuItemId,
        declared("vuro_inspector_done"),
        declared("color_picker_presets"),
        declared("color_picker_shade"),
        declared("color_picker"),
        declared("color_picker_opacity"),
        declared("color_picker_cancel"),
        declared("color_picker_panel"),
        declared("color_picker_done"),
        declared("color_picker_value"),
        declared("color_picker_hue"),
        declared("vuro_split_divider"),
        declared("vuro::sidebar_toggle"),
    };
    return declarations;
}

}  // namespace vuro::pieces
