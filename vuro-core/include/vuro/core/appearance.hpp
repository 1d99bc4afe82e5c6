// The thread's appearance state that views read: the theme palette and the
// dark appearance, each a signal created on first read that lives as long as
// the thread, and whether appearance changes run without animation.
//
// Reduce motion: a process-wide override (VURO_TEST_FAST, then
// VURO_REDUCE_MOTION, each exactly "1"), computed once, else the platform's
// last reported setting.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "vuro/spec/color.hpp"

namespace vuro {

inline constexpr std::size_t kThemeRoles = 5;  // accent, label, secondary label, background, secondary background
using ThemePalette = std::array<Color, kThemeRoles>;

// This platform's colour of a theme role (0 for an unknown role) in the light
// or the dark appearance; the light ones are also the built-in palette.
Color app_system_color(std::uint8_t role, bool dark);

// Tracked reads: the running effect re-runs when they change.
Color app_theme_color(std::uint8_t role);
bool app_is_dark();

// The user's theme choice: 0 light, 1 dark, 2 follow the system. The dark
// signal and the palette then follow what the platform reports.
void app_set_theme_mode(std::uint8_t mode);
// The tree's colours of the five roles; none while the tree is busy or missing.
std::optional<ThemePalette> app_theme_read_palette();
// Rewrites an existing palette signal from the tree, else the built-in colours.
void app_theme_refresh_palette();
// After the platform reports a theme change (and when a tree is installed).
void app_sync_system_dark_mode();

bool app_reduce_motion();
// After the platform reports a reduce-motion change; no tree, no change.
void app_sync_reduce_motion();

}  // namespace vuro
