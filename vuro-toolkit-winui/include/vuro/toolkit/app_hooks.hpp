// The application services that native events reach without producing a
// node event: queued launch targets, bringing a window forward, the tray's
// quit and menu actions, theme and motion changes, window safe areas. The
// application may install them to override the core's own services, which
// an unset hook falls back to: the launch queue (document dispatch),
// activating the main window, closing every window for the tray's Quit,
// menu actions, theme and motion, and the windows' ambient safe areas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/safe_area.hpp"

namespace vuro {

struct ToolkitAppHooks {
    SharedFn<void(std::vector<std::string>)> queue_launch_urls;
    SharedFn<void()> window_activate;
    SharedFn<void()> quit_from_status;
    SharedFn<void(std::uint64_t)> menu_action_invoke;
    SharedFn<void()> sync_system_dark_mode;
    SharedFn<void()> sync_reduce_motion;
    // Secondary window: applied at once to its root.
    SharedFn<void(std::uint64_t, SafeAreaInsets)> apply_window_safe_area;
    // Main window, before its tree exists: kept until the root is built.
    SharedFn<void(SafeAreaInsets)> store_pending_safe_area;
    SharedFn<void(SafeAreaInsets)> apply_main_safe_area;
    // Whether the thread's tree is installed, for the main-window inset.
    SharedFn<bool()> tree_installed;
};

// Replaces the thread's hooks.
void tk_app_hooks_set(ToolkitAppHooks hooks);
const ToolkitAppHooks& tk_app_hooks();

}  // namespace vuro
