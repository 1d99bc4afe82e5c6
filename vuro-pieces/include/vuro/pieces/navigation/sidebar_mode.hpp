// How a sidebar chooses its display mode: from its declared preference and
// style, the platform's navigation capabilities and the window's width class.
#pragma once

#include <cstdint>
#include <optional>

#include "vuro/core/size_class.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"

namespace vuro::pieces {

// Capability codes a sidebar asks about.
namespace nav_caps {
inline constexpr std::uint8_t reorder = 20;
inline constexpr std::uint8_t split = 34;
inline constexpr std::uint8_t tabs = 35;
inline constexpr std::uint8_t tabs_adaptive = 36;
inline constexpr std::uint8_t represent = 37;
inline constexpr std::uint8_t content_list = 38;
inline constexpr std::uint8_t toolbar = 56;
inline constexpr std::uint8_t toolbar_search = 57;
}  // namespace nav_caps

struct NavModeLevels {
    std::uint8_t split = 0;
    std::uint8_t tabs = 0;
    std::uint8_t tabs_adaptive = 0;
    std::uint8_t represent = 0;
};
NavModeLevels nav_mode_levels_ask();

struct NavModeChoice {
    SidebarMode base = 0;       // what a later size class change recomputes
    SidebarMode effective = 0;  // what the nav node is told
    SidebarMode initial = 0;    // what the sidebar starts in
};

// `preference`: 0 automatic, 1 tabs, 2 and above sidebar; `style`: 0 split,
// 1 stack, 2 tabs, 3 adaptive tabs, 255 automatic.
SidebarMode nav_sidebar_base_mode(const NavModeLevels& levels, std::uint8_t preference, std::uint8_t style,
                                  std::optional<SizeClass> size);
NavModeChoice nav_sidebar_mode_decide(const NavModeLevels& levels, std::uint8_t preference, std::uint8_t style,
                                      std::optional<SizeClass> size);

}  // namespace vuro::pieces
