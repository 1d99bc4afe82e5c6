/*
 * Turns a menu source into a list of items and gathers the element ids its commands carry. A
 * source holds a provider, a builder or a shared list, and an unset one gives no items. The id
 * walk covers nested submenus without recursion and puts the base form of each id in a set, so
 * repeats merge.
 */
#include "vuro/core/menu_item.hpp"

#include <utility>

#include "vuro/base/overloaded.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/element_id.hpp"

namespace vuro {

std::vector<MenuItem> menu_items_of(const MenuSource& source) {
    return std::visit(
        Overloaded{[](const SharedMenuProvider& provider) {
                       return provider ? provider->menu_items() : std::vector<MenuItem>{};
                   },
                   [](const MenuBuilder& builder) { return builder ? builder() : std::vector<MenuItem>{}; },
                   [](const std::shared_ptr<const std::vector<MenuItem>>& list) {
                       return list ? *list : std::vector<MenuItem>{};
                   }},
        source.value);
}

void tree_collect_menu_element_ids(const std::vector<MenuItem>& items, std::set<std::string>& ids) {
    // Depth first, in order, with an explicit stack of pending item ranges.
    std::vector<std::pair<const std::vector<MenuItem>*, std::size_t>> stack{{&items, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next == list->size()) {
            stack.pop_back();
            continue;
        }
        // The index advances before a submenu is pushed, since growing the stack can invalidate
        // both references.
        const MenuItem& item = (*list)[next++];
        if (const auto* command = std::get_if<MenuItem::Command>(&item.value)) {
            if (command->element_id) ids.emplace(element_id_base(*command->element_id));
        } else if (const auto* submenu = std::get_if<MenuItem::Submenu>(&item.value)) {
            stack.emplace_back(&submenu->children, 0);
        }
    }
}

}  // namespace vuro
