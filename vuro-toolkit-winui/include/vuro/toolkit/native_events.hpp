// The bodies of native callbacks: each turns one report of the native layer
// into a node event for `tk_emit_event`, or acts at once (posted closures,
// window layers, the loaded-node flush, launch targets, insets).
//
// Every callback below is a trampoline the native layer may call directly:
// it copies its arguments and runs its body inside the native event guard,
// so a stop inside never crosses into the native layer; the callback then
// answers its default. Per-element callbacks get the element's packed node
// as their context. All of this runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "vuro/base/callables.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

inline constexpr std::string_view kToolkitLogTarget = "vuro_toolkit_winui";

namespace detail {
void run_failure_hook() noexcept;
}

// Runs `body`; a stop inside is logged under "vuro_process::ffi_guard" as
// "panic contained at an FFI boundary: <message>", the process's failure hook
// runs, and `fallback` is answered.
template <class T, class F>
T native_event_guard(T fallback, F&& body) noexcept {
    T result = fallback;
    bool completed = contain_void("vuro_process::ffi_guard", "panic contained at an FFI boundary",
                                  [&] { result = std::forward<F>(body)(); });
    if (!completed) detail::run_failure_hook();
    return completed ? result : fallback;
}

template <class F>
void native_event_guard_void(F&& body) noexcept {
    if (!contain_void("vuro_process::ffi_guard", "panic contained at an FFI boundary", std::forward<F>(body))) {
        detail::run_failure_hook();
    }
}

// Hands the event to the installed sink, called outside every cell; without
// a sink the event is dropped.
void tk_emit_event(PackedNode node, PieceEvent event);

// Runs `closure` once on a later pass of the message loop, under the guard.
void tk_post(OnceFn<void()> closure);

// A native text as an owned, repaired UTF-8 text; null reads as empty.
std::string tk_native_text(const char* text);

// The event a native gesture code and its four numbers stand for.
PieceEvent tk_gesture_event(std::int32_t code, double x, double y, double a, double b);

// Registers the process-wide callbacks with the native shell; called once,
// around the creation of the main window, before its loop starts.
void tk_register_process_callbacks();

// Per-element trampolines, handed to the native constructors.
// A button with a menu provider shows the provider's menu below itself and
// reports no press; any other button reports `Pressed`.
void tk_on_button_click(VuroCtx node) noexcept;
void tk_on_toggle(VuroCtx node, std::int32_t on) noexcept;
// The menu text of the menu the tree host keeps for the node, built now;
// empty when it has none or the menu is empty. Valid until the next call.
const char* tk_on_context_request(VuroCtx node) noexcept;
void tk_on_slider(VuroCtx node, double value, std::int32_t final_value) noexcept;
void tk_on_field_text(VuroCtx node, const char* text) noexcept;
void tk_on_textarea_text(VuroCtx node, const char* text) noexcept;
void tk_on_focus(VuroCtx node, std::int32_t state) noexcept;
std::int32_t tk_on_key(VuroCtx node, const char* key, std::int32_t modifiers) noexcept;
void tk_on_gesture(VuroCtx node, std::int32_t code, double x, double y, double a, double b) noexcept;
std::int32_t tk_on_canvas_key_query(VuroCtx node) noexcept;
std::int32_t tk_on_canvas_text_query(VuroCtx node) noexcept;
void tk_on_canvas_input(VuroCtx node, const char* kind, const char* text, std::int32_t value) noexcept;
void tk_on_control_loaded(VuroCtx node) noexcept;
void tk_on_cover_escape(VuroCtx node) noexcept;
// Nav lists and pickers: `Selected` with the index (-1 for none).
void tk_on_index_selected(VuroCtx node, std::int32_t index) noexcept;
void tk_on_label_link(VuroCtx node, const char* url) noexcept;
// Area 1 is the side pane, any other value the main area.
void tk_on_inspector_size(VuroCtx inspector, std::int32_t area, std::int32_t width, std::int32_t height) noexcept;

// Process-wide trampolines (registered by tk_register_process_callbacks).
void tk_on_main_close() noexcept;
void tk_on_main_size(std::int32_t width, std::int32_t height) noexcept;
void tk_on_activate(std::int32_t code) noexcept;
void tk_on_window_size(VuroCtx root, std::int32_t width, std::int32_t height) noexcept;
void tk_on_window_close(VuroCtx root) noexcept;
void tk_on_window_activate(VuroCtx root, std::int32_t active) noexcept;
void tk_on_window_state(VuroCtx root, std::int32_t state) noexcept;
void tk_on_inset(VuroCtx root, double inset) noexcept;
void tk_on_command(std::uint64_t command) noexcept;
void tk_on_tray(std::int32_t kind, std::uint64_t action) noexcept;
void tk_on_toolbar_item(VuroCtx item, std::int32_t kind, std::int32_t value, const char* text) noexcept;
void tk_on_present(std::uint64_t request, std::int32_t kind, std::int32_t data, const char* text) noexcept;
void tk_on_instance(const std::uint8_t* bytes, std::uint32_t length) noexcept;
void tk_on_theme_changed() noexcept;
void tk_on_reduce_motion() noexcept;

// Places every window layer in a window of the given size and reports each
// layer's size to its node; a half-height layer takes the lower half.
void tk_layers_layout(double width, double height);

// Empties the loaded-node set; run by the posted flush. The layout pass
// itself is the tree driver's, reached through `flush` with the nodes in
// ascending order when a tree is installed and free.
void tk_loaded_flush_hook_set(SharedFn<void(std::vector<PackedNode>)> flush);

}  // namespace vuro
