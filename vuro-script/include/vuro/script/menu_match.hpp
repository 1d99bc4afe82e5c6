// Which items of a menu a menu step addresses: by element id, else by title
// or standard command id, optionally under a path of submenu titles.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/menu_item.hpp"

namespace vuro::script {

// "vuro_cut" ... for a standard menu role.
std::string_view menu_role_command_id(MenuRole role);

struct MenuMatch {
    std::optional<std::uint64_t> action;  // none: the item runs a native command
    bool enabled = true;
    std::vector<std::string> titles;  // enclosing submenu titles, outermost first
};

struct MenuCriteria {
    std::optional<std::string> item_id;
    std::optional<std::string> title;
    std::optional<std::string> command_id;
    std::vector<std::string> path;
};

// Depth first, in item order.
std::vector<MenuMatch> menu_collect_matches(std::span<const MenuItem> items, const MenuCriteria& criteria);

}  // namespace vuro::script
