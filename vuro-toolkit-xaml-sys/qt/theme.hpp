// The effective theme on Qt and the layer's light/dark resource table. The
// system's own setting is the desktop portal's colour scheme, else the
// application palette's lightness; that palette stays the desktop's, and
// each window (with what it pops up) carries the whole palette of its own
// effective theme, so every control inside follows that theme.
#pragma once

#include <optional>
#include <string_view>

#include <QColor>
#include <QPalette>

class QWidget;

namespace vuro::xaml::qt {

// Whether the system asks for a dark look; none without an application.
std::optional<bool> system_prefers_dark();

// Forced theme, then requested theme, then the system.
bool shell_effective_dark();

// A named theme resource in the light or dark table; none for an unknown name.
std::optional<QColor> theme_resource_color(std::string_view key, bool dark);

// The page background: opaque #202020 when dark, else #F3F3F3.
QColor page_background_color(bool dark);

// Every colour role in the light or dark theme: the page background as
// Window, the theme's primary text, its secondary text as PlaceholderText
// (which secondary labels draw with), the accent as Highlight, and greyed
// text for disabled controls.
QPalette theme_palette(bool dark);

// Whether the widget is drawn dark: the theme of the window it is in (a
// popup counts as its owner's), else the application's.
bool widget_is_dark(const QWidget* widget);

// A theme resource for the theme the widget is drawn in.
std::optional<QColor> widget_theme_color(const QWidget* widget, std::string_view key);

// Gives a window the palette of its theme; popups and dialogs it owns take
// it when they are shown, and those open at once.
void apply_window_palette(QWidget* window, bool dark);

// Gives every window its theme again after the requested or system theme changed.
void refresh_theme_of_windows();

}  // namespace vuro::xaml::qt
