// The desktop's appearance settings: its colour scheme and whether it
// wants animations, read through the desktop settings portal over the
// session bus. They are read when first asked and read again whenever the
// portal says a setting changed, or Qt says the palette changed; a change
// re-applies the theme to every window, then tells the framework. Without a
// portal the answers are none (the palette decides) and motion is not reduced.
#pragma once

#include <optional>

namespace vuro::xaml::qt {

// The portal's colour scheme: dark, light, or none when it has no preference or no portal answers.
std::optional<bool> portal_prefers_dark();

// Whether the desktop asks for reduced animation.
bool desktop_reduces_motion();

// Starts following the desktop's settings (once per process).
void watch_desktop_settings();

}  // namespace vuro::xaml::qt
