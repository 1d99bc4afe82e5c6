// The process-wide registry of window-level callbacks. Each slot holds one
// plain function pointer; a setter replaces it and null switches the event
// off. Written and read on the user-interface thread only, so a raiser reads
// the slot and calls it with no lock held.
#pragma once

#include <cstdint>

#include "vuro/xaml/types.h"

namespace vuro::xaml {

struct WindowCallbacks {
    VuroXamlVoidCallback close = nullptr;
    VuroXamlStateCallback activate = nullptr;
    VuroXamlVoidCallback theme_changed = nullptr;
    VuroXamlInsetCallback inset = nullptr;
    VuroXamlWindowStateCallback window_state = nullptr;
    VuroXamlMainSizeCallback main_size = nullptr;
    VuroXamlWindowSizeCallback window_size = nullptr;
    VuroXamlWindowCloseCallback window_close = nullptr;
    VuroXamlWindowActivateCallback window_activate = nullptr;
    VuroXamlVoidCallback reduce_motion = nullptr;
    VuroXamlInstanceCallback instance = nullptr;
    VuroXamlTrayCallback tray = nullptr;
    VuroXamlPresentCallback present = nullptr;
    VuroXamlCommandCallback command = nullptr;
    VuroXamlToolbarSearchCallback toolbar_search = nullptr;
    VuroXamlKeyCallback key = nullptr;
};

WindowCallbacks& window_callbacks();

// Hands a menu's or a toolbar's command to the command callback, if one is set.
void report_command(std::uint64_t command);

// Forgets every callback (a fresh process, for tests).
void reset_window_callbacks();

// The system's animation setting changed (any thread): hands a step to the
// user-interface thread that calls the most recently registered watcher.
void reduce_motion_changed();

}  // namespace vuro::xaml
