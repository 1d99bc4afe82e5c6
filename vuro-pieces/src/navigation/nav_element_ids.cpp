/*
 * Declares the element ids used by the navigation pieces and derives the id text of a single
 * sidebar row by combining the shared row declaration with that row's key.
 */
#include "vuro/pieces/navigation/nav_element_ids.hpp"

namespace vuro::pieces {

const ElementIdDeclaration kSidebarRowId{"sidebar", "vuro-pieces", "0.7.8", {}, 0, true};
const ElementIdDeclaration kNavSectionsId{"nav_sections", "vuro-pieces", "0.7.8", {}, 0, false};
const ElementIdDeclaration kNavMenuId{"nav_menu", "vuro-pieces", "0.7.8", {}, 0, false};
const ElementIdDeclaration kNavReorderListId{"nav_reorder_list", "vuro-pieces", "0.7.8", {}, 0, false};

std::string nav_sidebar_row_element_id(std::string_view key) {
    return tree_element_id_keyed_str(kSidebarRowId, key).text;
}

}  // namespace vuro::pieces
