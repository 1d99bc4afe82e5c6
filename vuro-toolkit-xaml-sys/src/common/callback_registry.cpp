/*
 * Stores the window-level callbacks in one static record that the C setters write and the code
 * raising an event reads. A command is reported straight away on the calling thread, whereas a
 * change of the animation setting is first posted and looks up its watcher when the posted step
 * runs. Both calls go through the containment wrapper and do nothing when their slot is null.
 */
#include "common/callback_registry.hpp"

#include "common/contain.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::xaml {

WindowCallbacks& window_callbacks() {
    static WindowCallbacks callbacks;
    return callbacks;
}

// Assigning a fresh record nulls the slots together, so a field added to the struct is reset
// without a change here.
void reset_window_callbacks() { window_callbacks() = WindowCallbacks{}; }

void report_command(std::uint64_t command) {
    auto callback = window_callbacks().command;
    if (callback == nullptr) return;
    run_callback("command callback", [&] { callback(command); });
}

namespace {

void call_reduce_motion_watcher(void*) {
    // The slot is read when the step runs, not when it was posted, so a watcher replaced in
    // between gets the call under its new pointer and a cleared one gets none.
    auto watcher = window_callbacks().reduce_motion;
    if (watcher == nullptr) return;
    run_callback("reduce-motion callback", watcher);
}

}  // namespace

// May run off the user-interface thread, so it must not touch the registry itself. Each change
// posts its own step; nothing merges them.
void reduce_motion_changed() { vuro_xaml_post(&call_reduce_motion_watcher, nullptr); }

}  // namespace vuro::xaml

using vuro::xaml::window_callbacks;

extern "C" {

void vuro_xaml_set_close_callback(VuroXamlVoidCallback callback) { window_callbacks().close = callback; }
void vuro_xaml_set_activate_callback(VuroXamlStateCallback callback) { window_callbacks().activate = callback; }
void vuro_xaml_set_theme_changed_callback(VuroXamlVoidCallback callback) {
    window_callbacks().theme_changed = callback;
}
void vuro_xaml_set_inset_callback(VuroXamlInsetCallback callback) { window_callbacks().inset = callback; }
void vuro_xaml_set_window_state_callback(VuroXamlWindowStateCallback callback) {
    window_callbacks().window_state = callback;
}
void vuro_xaml_set_window_callbacks(VuroXamlWindowSizeCallback size, VuroXamlWindowCloseCallback close,
                                    VuroXamlWindowActivateCallback activate) {
    // The three slots are written together: passing null for one switches that event off, so a
    // caller changing a single callback has to pass the other two again.
    auto& callbacks = window_callbacks();
    callbacks.window_size = size;
    callbacks.window_close = close;
    callbacks.window_activate = activate;
}
// Registering does not call the watcher, so it hears of the next change but not of the current
// setting.
void vuro_xaml_watch_reduce_motion(VuroXamlVoidCallback callback) { window_callbacks().reduce_motion = callback; }
void vuro_xaml_set_instance_callback(VuroXamlInstanceCallback callback) { window_callbacks().instance = callback; }
void vuro_xaml_set_tray_callback(VuroXamlTrayCallback callback) { window_callbacks().tray = callback; }
void vuro_xaml_set_present_callback(VuroXamlPresentCallback callback) { window_callbacks().present = callback; }
void vuro_xaml_set_command_callback(VuroXamlCommandCallback callback) { window_callbacks().command = callback; }
void vuro_xaml_set_toolbar_search_callback(VuroXamlToolbarSearchCallback callback) {
    window_callbacks().toolbar_search = callback;
}
void vuro_xaml_set_key_callback(VuroXamlKeyCallback callback) { window_callbacks().key = callback; }

}  // extern "C"
