/*
 * Turns four capability levels, a preference, a style and an optional size class into a sidebar
 * mode. nav_mode_levels_ask reads the levels from the tree; the two deciding functions work only
 * on their arguments. nav_sidebar_mode_decide starts from the base mode and adjusts it only when
 * levels.represent is 1.
 */
#include "vuro/pieces/navigation/sidebar_mode.hpp"

#include "vuro/core/tree_access.hpp"

namespace vuro::pieces {
namespace {

// With tabs at 2, preference 0 counts as 2; preference 1 stays 1.
std::uint8_t effective_preference(const NavModeLevels& levels, std::uint8_t preference) {
    return preference == 0 && levels.tabs == 2 ? 2 : preference;
}

SidebarMode split_rule(const NavModeLevels& levels) { return levels.split != 0 ? 1 : 0; }

}  // namespace

NavModeLevels nav_mode_levels_ask() {
    return {tree_capability_level(nav_caps::split), tree_capability_level(nav_caps::tabs),
            tree_capability_level(nav_caps::tabs_adaptive), tree_capability_level(nav_caps::represent)};
}

SidebarMode nav_sidebar_base_mode(const NavModeLevels& levels, std::uint8_t preference, std::uint8_t style,
                                  std::optional<SizeClass> size) {
    const std::uint8_t req = effective_preference(levels, preference);
    // Styles 0 to 3 settle the mode here, whatever the preference or size; other values, such as
    // 255, fall through to the rules below.
    switch (style) {
        case 0: return split_rule(levels);
        case 1: return 1;
        case 2: return levels.tabs == 2 ? split_rule(levels) : 2;
        case 3: return levels.tabs == 2 ? split_rule(levels) : 3;
        default: break;
    }
    if (req == 1) return 2;
    const bool compact = size && size->width == WidthClass::Compact;
    if (req >= 2) {
        if (levels.split != 0) return 1;
        return compact && (levels.represent & 2) == 0 ? 1 : 0;
    }
    const SidebarMode b = levels.tabs_adaptive == 2 ? 1 : 2;
    // Past this line split is 0 and represent is below 2, so size alone decides: Compact gives b,
    // Medium 3, anything else 0.
    if (levels.represent >= 2 || levels.split != 0) return levels.split != 0 ? b : 0;
    if (!size) return 0;
    if (size->width == WidthClass::Compact) return b;
    if (size->width == WidthClass::Medium) return 3;
    return 0;
}

NavModeChoice nav_sidebar_mode_decide(const NavModeLevels& levels, std::uint8_t preference, std::uint8_t style,
                                      std::optional<SizeClass> size) {
    const std::uint8_t req = effective_preference(levels, preference);
    const SidebarMode base = nav_sidebar_base_mode(levels, preference, style, size);
    NavModeChoice choice{base, base, base};
    if (levels.represent != 1) return choice;
    // A req of 2 also arises from preference 0 with tabs at 2.
    if (levels.tabs_adaptive != 2 && style == 255 && levels.tabs != 2 && req != 2) {
        choice.effective = 2;
        choice.initial = 2;
    } else if (style == 255 && levels.split == 0) {
        choice.effective = req == 1 ? base : 0;
    }
    return choice;
}

}  // namespace vuro::pieces
