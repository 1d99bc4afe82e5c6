#include "vuro/pieces/navigation/nav_element_ids.hpp"

#include "vuro/pieces/navigation/sidebar_search.hpp"

namespace vuro::pieces {

const ElementIdDeclaration kSidebarRowId{"sidebar", "vuro-pieces", "0.7.8", __FILE__, __LINE__, true};
const ElementIdDeclaration kNavSectionsId{"nav_sections", "vuro-pieces", "0.7.8", __FILE__, __LINE__, false};
const ElementIdDeclaration kNavMenuId{"nav_menu", "vuro-pieces", "0.7.8", __FILE__, __LINE__, false};
const ElementIdDeclaration kNavReorderListId{"nav_reorder_list", "vuro-pieces", "0.7.8", __FILE__, __LINE__, false};

std::string nav_sidebar_row_element_id(std::string_view key) {
    return tree_element_id_keyed_str(kSidebarRowId, key).text;
}

std::span<const ElementIdDeclaration> nav_element_id_declarations() {
    static const std::array<ElementIdDeclaration, 5> declarations{kSidebarRowId, kNavSectionsId, kNavMenuId,
                                                                  kNavReorderListId, kNavSearchId};
    return declarations;
}

}  // namespace vuro::pieces
