// The settings surface's pages by route, for the navigation pieces that show
// them. The surface sits above the pieces, so it hands its page builders down
// when it is installed; a later install replaces them, and none are held
// before the first or after the surface is forgotten. Without them every page
// is empty. One source per thread: the user-interface thread's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

struct SettingsPageSource {
    // The settings root for none, else the page the route names.
    SharedFn<BoxedPiece(const std::optional<std::string>&)> route_page;
    // The page of the section whose id is the route; none when there is no
    // such section or it is not available now.
    SharedFn<std::optional<BoxedPiece>(std::string_view)> section_page;
};

void nav_settings_pages_install(std::optional<SettingsPageSource> source);

BoxedPiece nav_settings_page_for(const std::optional<std::string>& route);
BoxedPiece nav_settings_route_page(std::string_view route);

}  // namespace vuro::pieces
