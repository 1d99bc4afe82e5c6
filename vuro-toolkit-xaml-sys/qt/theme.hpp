// The effective theme on Qt and the layer's light/dark resource table. The
// system's own setting is the desktop portal's colour scheme, else the
// application palette's lightness.
#pragma once

#include <optional>
#include <string_view>

#include <QColor>

namespace vuro::xaml::qt {

// Whether the system asks for a dark look; none without an application.
std::optional<bool> system_prefers_dark();

// Forced theme, then requested theme, then the system.
bool shell_effective_dark();

// A named theme resource in the light or dark table; none for an unknown name.
std::optional<QColor> theme_resource_color(std::string_view key, bool dark);

// The page background: opaque #202020 when dark, else #F3F3F3.
QColor page_background_color(bool dark);

// Repaints every window after the requested theme changed.
void refresh_theme_of_windows();

}  // namespace vuro::xaml::qt
