/*
 * Holds the role texts in one switch and reads them backwards by searching that same switch, so
 * both directions stay in step.
 */
#include "common/accessibility_roles.hpp"

#include <algorithm>

namespace vuro::xaml {

std::string_view role_control_type(std::int32_t role) {
    switch (role) {
        case 1: return "button";
        case 2: return "toggle switch";
        case 3: return "slider";
        case 4: return "text box";
        case 6: return "image";
        case 7: return "progress bar";
        case 8: return "group";
        case 9: return "tree";
        case 10: return "tree item";
        case 11: return "tab";
        case 12: return "tab list";
        case 13: return "radio button";
        case 14: return "list";
        case 15: return "list item";
        default: return {};
    }
}

std::int32_t role_from_control_type(std::string_view type) {
    // Roles without a text, such as heading_role, return an empty view, so the loop would answer 5
    // for an empty type.
    if (type.empty()) return 0;
    // A role above last_role is not found until that constant is raised too.
    for (std::int32_t role = 1; role <= last_role; ++role) {
        if (role_control_type(role) == type) return role;
    }
    return 0;
}

std::int32_t clamp_heading_level(std::int32_t level) { return std::clamp(level, 1, 9); }

}  // namespace vuro::xaml
