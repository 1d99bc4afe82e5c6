/*
 * Receives callbacks from the native layer and turns them into PieceEvents, which tk_emit_event
 * hands to the installed sink. Handlers are noexcept and run their bodies inside a native event
 * guard, since an exception leaving one would end the process. Work that must wait goes through
 * tk_post, which queues a closure for run_posted. Where the app has installed a hook in
 * tk_app_hooks, the hook replaces the built-in app function. tk_register_process_callbacks
 * connects the handlers that belong to the process and its windows.
 */
#include "vuro/toolkit/native_events.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "posted_closures.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/text.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/documents.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_host.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/spec/key_capture.hpp"
#include "vuro/spec/pending_url.hpp"
#include "vuro/spec/presentation.hpp"
#include "vuro/toolkit/app_hooks.hpp"
#include "vuro/toolkit/launch_targets.hpp"
#include "vuro/toolkit/menu_text.hpp"
#include "vuro/toolkit/toolkit_operations.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/menus.h"
#include "vuro/xaml/shell.h"

namespace vuro {

namespace detail {
void run_failure_hook() noexcept {
    // The hook resets a reactive update cut short; a failure inside it has nowhere left to go.
    contain_void("vuro_process::ffi_guard", "failure hook", [] {
        if (const auto* hook = spec_failure_hook(); hook && *hook) (*hook)();
    });
}
}  // namespace detail

namespace {

// An empty tag that keeps this ThreadLocal a distinct type from others holding the same kind of
// function.
struct FlushHookTag {};
using FlushHook = ThreadLocal<SharedFn<void(std::vector<PackedNode>)>, FlushHookTag>;

// The pointer is what posted_keep returned in tk_post. The closure is moved out before it runs, so
// this call owns it and destroys it on return.
void run_posted(void* data) {
    std::optional<OnceFn<void()>> closure = detail::posted_take(data);
    if (!closure) return;  // dropped when the run ended
    native_event_guard_void([&] { (*closure)(); });
}

// Callers subtract the first code of a gesture's group, so the offset is 0, 1 or 2.
std::uint8_t phase_of(std::int32_t offset) { return static_cast<std::uint8_t>(offset); }

// Drops any fraction, so 600.7 gives 600. NaN is handled first because clamping would leave it as
// it is, and both limits are exact as doubles, which keeps the cast in range.
std::int32_t clamp_to_i32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

std::string_view window_state_name(std::int32_t state) {
    switch (state) {
        case 1: return "Minimized";
        case 2: return "Maximized";
        case 3: return "Fullscreen";
        default: return "Normal";
    }
}

}  // namespace

// With no sink installed the event is dropped, not queued.
void tk_emit_event(PackedNode node, PieceEvent event) {
    auto sink = tk_event_sink();
    if (!sink || !*sink) return;
    (*sink)(node, std::move(event));
}

void tk_post(OnceFn<void()> closure) { vuro_xaml_post(&run_posted, detail::posted_keep(std::move(closure))); }

// Null becomes an empty string. Callers for which null has its own meaning must test for it first,
// as tk_on_key and tk_on_canvas_input do.
std::string tk_native_text(const char* text) { return text ? utf8_lossy(text) : std::string(); }

// For drags the last field is the phase: code 1 gives 0, code 2 gives 1 and code 3 gives 2. Pinch,
// hover and rotate use three codes in a row, so code 6 is a pinch in phase 1. The meaning of a and
// b depends on the code: pinch and rotate use only a, while tap, long press and hover use neither.
PieceEvent tk_gesture_event(std::int32_t code, double x, double y, double a, double b) {
    switch (code) {
        case 0: return PieceEvent::Tap{x, y};
        case 1: return PieceEvent::Drag{x, y, 0, 0, 0};
        case 3: return PieceEvent::Drag{x, y, a, b, 2};
        case 4: return PieceEvent::LongPress{x, y};
        case 5:
        case 6:
        case 7: return PieceEvent::Pinch{a, x, y, phase_of(code - 5)};
        case 8: return PieceEvent::Pan{x, y, a, b, 1};
        case 10:
        case 11:
        case 12: return PieceEvent::Hover{x, y, phase_of(code - 10)};
        case 13:
        case 14:
        case 15: return PieceEvent::Rotate{a, x, y, phase_of(code - 13)};
        default: return PieceEvent::Drag{x, y, a, b, 1};  // 2, 9 and anything unknown
    }
}

void tk_on_toggle(VuroCtx node, std::int32_t on) noexcept {
    native_event_guard_void([&] { tk_emit_event(node, PieceEvent::ToggleChanged{on != 0}); });
}

// A button with a menu entry opens its menu and sends no Pressed event, even when the menu turns
// out to be empty.
void tk_on_button_click(VuroCtx node) noexcept {
    native_event_guard_void([&] {
        auto entry = tk_menu_provider(node);
        if (!entry) {
            tk_emit_event(node, PieceEvent::Pressed{});
            return;
        }
        std::vector<MenuItem> items = entry->provider ? entry->provider->menu_items() : std::vector<MenuItem>{};
        // The provider is program code: it may have replaced or removed the button meanwhile.
        if (items.empty() || !tk_menu_provider_unchanged(node, entry->handle)) return;
        // Built only after the check above, so entry->handle still belongs to this button when the
        // menu is shown on it.
        std::string text;
        tk_menu_text(items, text);
        vuro_xaml_show_context_menu(entry->handle, text.c_str());
    });
}

const char* tk_on_context_request(VuroCtx node) noexcept {
    // The returned pointer refers to this buffer, so it holds until the next request on the same
    // thread; the caller must be done with it by then. Clearing first means a request that finds
    // no menu answers with an empty string and not with the previous menu.
    static thread_local std::string text;
    text.clear();
    native_event_guard_void([&] {
        const std::optional<std::optional<MenuSource>> found =
            try_with_tree([&](TreeHost& tree) { return tree.context_menu_for(NodeId::unpack(node)); });
        // Both layers must hold a value: the outer one is the result of trying the tree, the inner
        // one the menu found for the node.
        if (!found || !*found) return;
        // Built outside the tree's borrow: a builder is program code.
        const std::vector<MenuItem> items = menu_items_of(**found);
        if (!items.empty()) tk_menu_text(items, text);
    });
    return text.c_str();
}

// The last value of a change is sent twice, first as SliderChanged and then as SliderFinal, so a
// listener to just one of them still gets it.
void tk_on_slider(VuroCtx node, double value, std::int32_t final_value) noexcept {
    native_event_guard_void([&] {
        tk_emit_event(node, PieceEvent::SliderChanged{value});
        if (final_value != 0) tk_emit_event(node, PieceEvent::SliderFinal{value});
    });
}

void tk_on_field_text(VuroCtx node, const char* text) noexcept {
    native_event_guard_void([&] {
        // Copied before the comparison, because the same string is then moved into the event.
        std::string owned = tk_native_text(text);
        // The program's own writes come back from the field; they are not user edits.
        if (tk_field_text_changed(node, owned)) return;
        tk_emit_event(node, PieceEvent::TextChanged{std::move(owned)});
    });
}

void tk_on_textarea_text(VuroCtx node, const char* text) noexcept {
    native_event_guard_void([&] { tk_emit_event(node, PieceEvent::TextChanged{tk_native_text(text)}); });
}

void tk_on_focus(VuroCtx node, std::int32_t state) noexcept {
    native_event_guard_void([&] {
        // 2 is Enter; 3, Enter with Shift, which a field may take to go back.
        if (state == 2 || state == 3) {
            // State 3 gives Submitted{true} and state 2 gives Submitted{false}. In the other
            // branch 0 means focus was lost and any other value that it was gained.
            tk_emit_event(node, PieceEvent::Submitted{state == 3});
        } else {
            tk_emit_event(node, PieceEvent::FocusChanged{state != 0});
        }
    });
}

// Returns 1 when the key was captured and sent as an event, and 0 when it was not, which is also
// the fallback value given to the guard.
std::int32_t tk_on_key(VuroCtx node, const char* key, std::int32_t modifiers) noexcept {
    return native_event_guard(std::int32_t{0}, [&]() -> std::int32_t {
        if (!key) return 0;
        std::string name = tk_native_text(key);
        // Checked before narrowing to eight bits; otherwise 0x100 would pass as no modifiers at
        // all.
        if (modifiers < 0 || modifiers > 0xFF) return 0;
        const auto bits = static_cast<std::uint8_t>(modifiers);
        if (!spec_key_capture_wants_key(node, name, bits)) return 0;
        tk_emit_event(node, PieceEvent::Key{std::move(name), std::nullopt, bits});
        return 1;
    });
}

void tk_on_gesture(VuroCtx node, std::int32_t code, double x, double y, double a, double b) noexcept {
    native_event_guard_void([&] { tk_emit_event(node, tk_gesture_event(code, x, y, a, b)); });
}

std::int32_t tk_on_canvas_key_query(VuroCtx node) noexcept {
    return native_event_guard(std::int32_t{0}, [&] { return std::int32_t{spec_key_capture_contains(node)}; });
}

std::int32_t tk_on_canvas_text_query(VuroCtx node) noexcept {
    return native_event_guard(std::int32_t{0}, [&] { return std::int32_t{spec_text_capture_contains(node)}; });
}

// A null text stays an absent value, distinct from an empty string. Only the low eight bits of
// value are kept, so 0x101 arrives as 1, whereas tk_on_key refuses such a number.
void tk_on_canvas_input(VuroCtx node, const char* kind, const char* text, std::int32_t value) noexcept {
    native_event_guard_void([&] {
        if (!kind) return;
        std::optional<std::string> owned_text;
        if (text) owned_text = tk_native_text(text);
        tk_emit_event(node, PieceEvent::Key{tk_native_text(kind), std::move(owned_text),
                                            static_cast<std::uint8_t>(value & 0xFF)});
    });
}

// The hook is stored per thread, so it must be set on the thread that later runs the posted flush.
void tk_loaded_flush_hook_set(SharedFn<void(std::vector<PackedNode>)> flush) { FlushHook::get() = std::move(flush); }

// Gathers controls that load close together into one flush. The first one posts the closure and
// later ones just join the list, until tk_loaded_take hands the list over. The hook is looked up
// when the flush runs; if none is set by then, the nodes taken are dropped.
void tk_on_control_loaded(VuroCtx node) noexcept {
    native_event_guard_void([&] {
        if (!tk_loaded_add(node)) return;  // a flush is already on its way
        tk_post([] {
            auto nodes = tk_loaded_take();
            auto flush = FlushHook::get();
            if (flush) flush(std::move(nodes));
        });
    });
}

void tk_on_cover_escape(VuroCtx node) noexcept {
    native_event_guard_void([&] {
        auto layers = tk_layers();
        // The last layer in the list gets the request; the node that reported the key is used only
        // when there are no layers.
        PackedNode target = layers.empty() ? node : layers.back().node;
        tk_emit_event(target, PieceEvent::DismissRequest{0});
    });
}

void tk_on_index_selected(VuroCtx node, std::int32_t index) noexcept {
    // Widening keeps the sign, so an index of -1 arrives as the largest 64-bit value and not as
    // 4294967295.
    native_event_guard_void(
        [&] { tk_emit_event(node, PieceEvent::ItemSelected{static_cast<std::uint64_t>(std::int64_t{index})}); });
}

void tk_on_label_link(VuroCtx node, const char* url) noexcept {
    native_event_guard_void([&] { tk_emit_event(node, PieceEvent::LinkActivated{tk_native_text(url)}); });
}

void tk_on_inspector_size(VuroCtx inspector, std::int32_t area, std::int32_t width, std::int32_t height) noexcept {
    native_event_guard_void([&] {
        // Sizes below 1 are ignored, so a pane is not told to lay itself out in no space.
        if (width < 1 || height < 1) return;
        auto pane = tk_pane_node(inspector, area);
        if (pane) tk_emit_event(*pane, PieceEvent::Resized{double(width), double(height)});
    });
}

void tk_on_main_close() noexcept {
    native_event_guard_void([] { tk_emit_event(APP_NODE, PieceEvent::CloseRequested{}); });
}

// The arguments are a fallback: the measured content size replaces them, but only when both of its
// sides are positive, so the two sources are never mixed.
void tk_layers_layout(double width, double height) {
    double content_width = 0;
    double content_height = 0;
    vuro_xaml_window_metrics(nullptr, &content_width, &content_height);
    if (content_width > 0 && content_height > 0) {
        width = content_width;
        height = content_height;
    }
    for (const WindowLayer& layer : tk_layers()) {
        double y = 0;
        double layer_height = height;
        if (tk_layer_is_half(layer.handle)) {
            // Rounding down here and placing the layer by what is left keeps its lower edge at the
            // bottom: with a height of 601 the layer is 300 high and starts at 301.
            layer_height = std::floor(0.5 * height);
            y = std::round(height - layer_height);
        }
        vuro_xaml_set_frame(layer.handle, 0, clamp_to_i32(y), clamp_to_i32(std::round(width)),
                            clamp_to_i32(layer_height));
        // Sent after the native frame is set, and with the unrounded size, so it can differ from
        // the frame by a fraction.
        tk_emit_event(layer.node, PieceEvent::Resized{width, layer_height});
    }
}

void tk_on_main_size(std::int32_t width, std::int32_t height) noexcept {
    native_event_guard_void([&] {
        // Stored before the event goes out, so a handler that asks for the main size gets the new
        // one. The layers follow last.
        tk_main_size_set(width, height);
        tk_emit_event(APP_NODE, PieceEvent::WindowResized{double(width), double(height)});
        tk_layers_layout(width, height);
    });
}

void tk_on_activate(std::int32_t code) noexcept {
    native_event_guard_void([&] {
        // Codes 2, 3 and 7 are passed on unchanged; others are ignored.
        if (code != 2 && code != 3 && code != 7) return;
        tk_emit_event(APP_NODE, PieceEvent::Lifecycle{static_cast<std::uint8_t>(code)});
    });
}

void tk_on_window_size(VuroCtx root, std::int32_t width, std::int32_t height) noexcept {
    native_event_guard_void([&] { tk_emit_event(root, PieceEvent::WindowResized{double(width), double(height)}); });
}

void tk_on_window_close(VuroCtx root) noexcept {
    native_event_guard_void([&] { tk_emit_event(root, PieceEvent::CloseRequested{}); });
}

void tk_on_window_activate(VuroCtx root, std::int32_t active) noexcept {
    native_event_guard_void([&] { tk_emit_event(root, PieceEvent::WindowActivation{active != 0}); });
}

void tk_on_window_state(VuroCtx root, std::int32_t state) noexcept {
    native_event_guard_void([&] {
        // An unknown state is treated as 0 before it is narrowed, so the log line and the event
        // agree.
        if (state < 0 || state > 3) state = 0;
        log_debug(kToolkitLogTarget, "xaml: window state now {}", window_state_name(state));
        tk_emit_event(root, PieceEvent::WindowStateChanged{static_cast<std::uint8_t>(state)});
    });
}

namespace {
// A tree in use is installed too.
bool tree_installed() {
    CoreThreadState* core = tree_core_state_get();
    if (core == nullptr) return false;
    auto slot = core->tree.try_borrow();
    // An empty slot means the borrow was refused because the tree is in use. Testing it first also
    // keeps the slot from being read when it holds nothing.
    return !slot || **slot != nullptr;
}
}  // namespace

// Takes one of three paths. Another window gets its inset at once. The main window's inset is
// stored while no tree is installed, since there is nothing to apply it to, and is otherwise
// applied from a posted closure.
void tk_on_inset(VuroCtx root, double inset) noexcept {
    native_event_guard_void([&] {
        log_debug(kToolkitLogTarget, "xaml: overlay title bar inset {}", inset);
        SafeAreaInsets insets{inset, 0, 0, 0};
        const auto& hooks = tk_app_hooks();
        if (root != VURO_XAML_MAIN_WINDOW_CTX) {
            if (hooks.apply_window_safe_area) return hooks.apply_window_safe_area(root, insets);
            app_ambient_set_safe_area(NodeId::unpack(root), insets);
            return;
        }
        if (hooks.tree_installed ? !hooks.tree_installed() : !tree_installed()) {
            if (hooks.store_pending_safe_area) return hooks.store_pending_safe_area(insets);
            app_ambient_stash_safe_area(insets);
            return;
        }
        tk_post([insets] {
            // The hooks are read again here, because they may have changed between the post and
            // this run.
            if (auto apply = tk_app_hooks().apply_main_safe_area) return apply(insets);
            app_ambient_set_root_safe_area(insets);
        });
    });
}

void tk_on_command(std::uint64_t command) noexcept {
    native_event_guard_void([&] { tk_emit_event(APP_NODE, PieceEvent::MenuAction{command}); });
}

void tk_on_tray(std::int32_t kind, std::uint64_t action) noexcept {
    native_event_guard_void([&] {
        const auto& hooks = tk_app_hooks();
        // Kind 1 asks to quit and ignores the action; other kinds run the action.
        if (kind == 1) {
            if (hooks.quit_from_status) return hooks.quit_from_status();
            app_window_close_all();
        } else if (hooks.menu_action_invoke) {
            hooks.menu_action_invoke(action);
        } else {
            app_menu_action_invoke(action);
        }
    });
}

void tk_on_toolbar_item(VuroCtx item, std::int32_t kind, std::int32_t value, const char* text) noexcept {
    native_event_guard_void([&] {
        PieceEvent::ToolbarItemEvent event;
        // The event is addressed to the app node, so this key is the only thing that tells which
        // toolbar item it came from.
        event.item_key = item;
        if (kind == 0) {
            event.value = value != 0;
        } else if (kind == 2) {
            // Negative numbers become 0; a direct cast would turn -1 into a huge value.
            event.value = static_cast<std::uint64_t>(value < 1 ? 0 : value);
        } else {
            // Text submitted (native 3) and text changed share the text payload.
            event.value = tk_native_text(text);
        }
        tk_emit_event(APP_NODE, std::move(event));
    });
}

// The request number goes back with the answer, so the result can be matched to the presentation
// that asked for it.
void tk_on_present(std::uint64_t request, std::int32_t kind, std::int32_t data, const char* text) noexcept {
    native_event_guard_void([&] {
        std::string owned = tk_native_text(text);
        auto answer = spec_present_answer(kind, static_cast<std::uint64_t>(std::int64_t{data}), owned.c_str());
        tk_emit_event(APP_NODE, PieceEvent::PresentationResult{std::move(answer), request});
    });
}

void tk_on_instance(const std::uint8_t* bytes, std::uint32_t length) noexcept {
    native_event_guard_void([&] {
        if (!bytes || length < 1) return;
        auto arguments = tk_nul_texts({reinterpret_cast<const char*>(bytes), length});
        // The list is moved into the closure, so the posted work does not depend on the native
        // buffer still being there.
        tk_post([arguments = std::move(arguments)] {
            auto targets = tk_launch_targets(arguments);
            const auto& hooks = tk_app_hooks();
            // Targets are handed over before a window is activated. The two hooks are independent,
            // so an app may replace one step and keep the built-in version of the other.
            if (hooks.queue_launch_urls) {
                hooks.queue_launch_urls(std::move(targets));
            } else {
                app_dispatch_arguments(std::move(targets));
            }
            if (hooks.window_activate) {
                hooks.window_activate();
            } else if (const std::optional<NodeId> root = app_window_main_root()) {
                app_window_activate(*root);
            }
        });
    });
}

void tk_on_theme_changed() noexcept {
    native_event_guard_void([] {
        if (auto sync = tk_app_hooks().sync_system_dark_mode) return sync();
        app_sync_system_dark_mode();
    });
}

void tk_on_reduce_motion() noexcept {
    native_event_guard_void([] {
        if (auto sync = tk_app_hooks().sync_reduce_motion) return sync();
        app_sync_reduce_motion();
    });
}

// The callbacks carry no context pointer of their own, so the handlers reach app state through the
// event sink and tk_app_hooks. A handler's signature must match what its setter expects, and
// toolbar items arrive through the search callback.
void tk_register_process_callbacks() {
    vuro_xaml_set_close_callback(&tk_on_main_close);
    vuro_xaml_set_activate_callback(&tk_on_activate);
    vuro_xaml_set_window_callbacks(&tk_on_window_size, &tk_on_window_close, &tk_on_window_activate);
    vuro_xaml_set_window_state_callback(&tk_on_window_state);
    vuro_xaml_set_inset_callback(&tk_on_inset);
    vuro_xaml_set_command_callback(&tk_on_command);
    vuro_xaml_set_tray_callback(&tk_on_tray);
    vuro_xaml_set_toolbar_search_callback(&tk_on_toolbar_item);
    vuro_xaml_set_present_callback(&tk_on_present);
    vuro_xaml_set_instance_callback(&tk_on_instance);
    vuro_xaml_set_theme_changed_callback(&tk_on_theme_changed);
    vuro_xaml_watch_reduce_motion(&tk_on_reduce_motion);
}

}  // namespace vuro
