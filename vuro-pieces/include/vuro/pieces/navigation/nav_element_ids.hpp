// The element ids the navigation pieces declare, and the row id binding that
// keeps a sidebar row's keyed id on the row's key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vuro/core/element_id.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/pieces/navigation/list_row.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

extern const ElementIdDeclaration kSidebarRowId;  // keyed by the row key
extern const ElementIdDeclaration kNavSectionsId;
extern const ElementIdDeclaration kNavMenuId;
extern const ElementIdDeclaration kNavReorderListId;

// "sidebar:" and the escaped row key.
std::string nav_sidebar_row_element_id(std::string_view key);

// "sidebar:" and the escaped key of the row the signal holds, set again only
// when it changes.
template <class Id>
void nav_row_keyed_id_bind(NodeId node, Signal<std::optional<ListRow<Id>>> row) {
    effect_apply_on_change_new<std::string>(
        [row] {
            const std::optional<ListRow<Id>> shown = row.get();
            return tree_element_id_keyed_str(kSidebarRowId, shown ? std::string_view(shown->key) : "").text;
        },
        [node](const std::string& id) { tree_set_element_id_resolved(node, id); });
}

}  // namespace vuro::pieces
