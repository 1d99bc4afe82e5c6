// The desktop's appearance settings: its colour scheme and whether it
// wants animations, read through the desktop settings portal over the
// session bus. They are read when first asked and read again whenever the
// portal says a setting changed or starts, or Qt says the palette changed; a change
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

// Whether the session bus may be there to connect to: D-Bus finds it by the
// address in the environment, the user's bus in the runtime folder, or by
// starting one for the X display. With none of them, asking Qt for the bus
// only starts its connection thread to fail.
bool session_bus_may_exist();

}  // namespace vuro::xaml::qt
