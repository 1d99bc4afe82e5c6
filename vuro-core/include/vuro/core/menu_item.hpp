// Menu entries and what the tree host collects from them. The records live
// in vuro/spec/menu_item.hpp, below the core, because toolbar items carry menus.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "vuro/spec/menu_item.hpp"

namespace vuro {

// Inserts the base of every command's element id, submenus included, depth
// first, into `ids`.
void tree_collect_menu_element_ids(const std::vector<MenuItem>& items, std::set<std::string>& ids);

}  // namespace vuro
