// The shell's entry points in the recording layer: the main window, the
// loop, delayed posts, frames, theme and the platform events a test raises.

#include <atomic>
#include <cstdlib>
#include <memory>

#include "common/accelerators.hpp"
#include "common/callback_registry.hpp"
#include "common/chrome.hpp"
#include "common/frame_requests.hpp"
#include "common/post_queue.hpp"
#include "common/theme_state.hpp"
#include "common/window_frame_state.hpp"
#include "fake_state.hpp"
#include "fake_windows_state.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::xaml::fake {

namespace {

// vuro_xaml_window_new hands this to the post queue; each increment is one unit that run_posted
// takes off again before it takes a call from the queue.
void announce() { ++announced_posts(); }

// Bounds one run_posted pass, so a posted call that keeps posting itself ends the pass after a
// million calls instead of hanging the test.
constexpr std::size_t run_limit = 1'000'000;

// Timers are keyed by absolute due time in nanoseconds: with the clock at 30 ms, a delay of 100
// gives the key 130,000,000. The delay is widened to 64 bits before it is multiplied, so even the
// largest 32-bit delay does not overflow. The multimap lets several timers share one due time.
void schedule_timer(std::uint64_t id, std::uint32_t delay_ms) {
    state().timers.emplace(clock_ns().load() + static_cast<std::int64_t>(delay_ms) * 1'000'000, id);
}

// Second half of vuro_xaml_post_delayed, run as an ordinary posted call. It takes over the heap
// record that function released and frees it on return. The timer starts from the clock at this
// moment, not from the moment of posting.
void arm_delayed_call(void* data) {
    std::unique_ptr<DelayedCall> call(static_cast<DelayedCall*>(data));
    const std::uint64_t id = state().next_timer++;
    state().delayed.insert(id, *call);
    schedule_timer(id, call->delay_ms);
}

// Called by advance_ms once the timer's entry has left the map, so a rearm adds a new entry under
// the same id. An outcome that is neither Rearm nor Run leaves nothing to do.
void fire_timer(std::uint64_t id) {
    TimerOutcome outcome = state().delayed.on_timer(id, clock_ns().load());
    if (outcome.kind == TimerOutcome::Kind::Rearm) schedule_timer(id, outcome.rearm_ms);
    if (outcome.kind == TimerOutcome::Kind::Run) run_posted_call({outcome.call.function, outcome.call.data});
}

}  // namespace

const MainWindow& main_window() { return state().window; }
bool quit_requested() { return state().quit; }
bool shell_window_exists() { return state().shell_window; }

// Drains posts on the calling thread and returns how many ran. The count is read afresh on each
// turn, so a call that raises it while running gets its own work picked up in the same pass.
std::size_t run_posted() {
    std::size_t ran = 0;
    while (ran < run_limit) {
        std::size_t expected = announced_posts().load();
        if (expected == 0) break;
        // The weak exchange may fail because another thread changed the count, or for no reason at
        // all. Either way the loop reads the count again and nothing is counted as run.
        if (!announced_posts().compare_exchange_weak(expected, expected - 1)) continue;
        auto call = post_queue().take();
        if (!call) break;
        run_posted_call(*call);
        ++ran;
    }
    return ran;
}

// Reads the queue itself, not the announced count that run_posted draws on.
std::size_t queued_posts() { return post_queue().size(); }

// Fires due timers in time order, then leaves the clock exactly at the target. It does not run
// posted calls, so a delayed call must first be armed by run_posted. With timers at 10 and 30 ms
// and an advance of 50, a rearm of 15 at the first falls due at 25 and fires before the second.
void advance_ms(std::uint32_t ms) {
    const std::int64_t target = clock_ns().load() + static_cast<std::int64_t>(ms) * 1'000'000;
    while (!state().timers.empty() && state().timers.begin()->first <= target) {
        auto next = state().timers.begin();
        const std::uint64_t id = next->second;
        // The clock steps to the timer's own due time before it fires, so a rearm counts from
        // there and not from the target.
        clock_ns() = next->first;
        // Id and due time are read before this erase, which invalidates the iterator. Erasing
        // before the fire also keeps a rearm from being mistaken for the old entry.
        state().timers.erase(next);
        fire_timer(id);
    }
    clock_ns() = target;
}

// Counts armed calls only; one still waiting for run_posted to arm it is not included.
std::size_t pending_delayed() { return state().delayed.size(); }

std::size_t tick_frame(double seconds) { return frame_requests().tick(seconds); }
bool frame_pending(VuroCtx ctx) { return frame_requests().pending(ctx); }

void raise_close() { raise(window_callbacks().close); }
void raise_activate(std::int32_t state_code) { raise(window_callbacks().activate, state_code); }
void raise_theme_changed() { raise(window_callbacks().theme_changed); }
void raise_inset(VuroCtx window, double inset) { raise(window_callbacks().inset, window, inset); }
void raise_window_state(VuroCtx window, std::int32_t code) { raise(window_callbacks().window_state, window, code); }
void raise_main_size(std::int32_t width, std::int32_t height) { raise(window_callbacks().main_size, width, height); }
void raise_window_size(VuroCtx window, std::int32_t width, std::int32_t height) {
    raise(window_callbacks().window_size, window, width, height);
}
void raise_window_close(VuroCtx window) { raise(window_callbacks().window_close, window); }
void raise_window_activate(VuroCtx window, std::int32_t active) {
    raise(window_callbacks().window_activate, window, active);
}
void raise_reduce_motion_changed() { reduce_motion_changed(); }
// The callback gets a pointer and a byte count with no promised terminator, so it must go by the
// length.
void raise_instance(std::string_view text) {
    raise(window_callbacks().instance, reinterpret_cast<const std::uint8_t*>(text.data()),
          static_cast<std::uint32_t>(text.size()));
}
void raise_tray(std::int32_t kind, std::uint64_t action) { raise(window_callbacks().tray, kind, action); }
void raise_present(std::uint64_t request, std::int32_t kind, std::int32_t index, const char* text) {
    raise(window_callbacks().present, request, kind, index, text);
}
void raise_command(std::uint64_t command) { raise(window_callbacks().command, command); }
void raise_toolbar_search(VuroCtx ctx, std::int32_t kind, std::int32_t value, const char* text) {
    raise(window_callbacks().toolbar_search, ctx, kind, value, text);
}
// Calls the callback directly because the caller needs its result. With no callback set the answer
// is 0.
std::int32_t raise_key(VuroCtx ctx, const char* key, std::int32_t modifiers) {
    auto callback = window_callbacks().key;
    if (callback == nullptr) return 0;
    return vuro::contain(log_target, "key callback", 0, [&] { return callback(ctx, key, modifiers); });
}

bool press_accelerator(std::int32_t virtual_key, std::int32_t modifiers) {
    return accelerators().dispatch(virtual_key, modifiers);
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

// Replaces the main window outright, so a second call starts from new canvases and clears the
// destroyed flag. The call is logged before anything can fail, and an injected failure strikes
// before any state changes, which leaves the earlier window as it was.
VuroXamlWindow* vuro_xaml_window_new(const char* title, int32_t width, int32_t height, int32_t min_width,
                                     int32_t min_height, const VuroXamlChrome* chrome) {
    record("vuro_xaml_window_new", "\"{}\", {}, {}, {}, {}, {}", title == nullptr ? "" : title, width, height,
           min_width, min_height, chrome == nullptr ? "null" : "chrome");
    return entry<VuroXamlWindow*>("vuro_xaml_window_new", nullptr, [&] {
        fail_if_injected("vuro_xaml_window_new");
        theme_state().forced = forced_theme_from(std::getenv("VURO_THEME"));
        const ChromeSettings settings = resolve_chrome(chrome);
        MainWindow& window = state().window;
        // The values are positional and must follow the field order of MainWindow. The root canvas
        // is made here; the last 0 holds the content's place until the next statement. In a fresh
        // state the root becomes #1 and the content #2.
        window = MainWindow{true,
                            false,
                            title == nullptr ? "" : title,
                            width,
                            height,
                            min_width,
                            min_height,
                            settings.mode,
                            backdrop_type(settings.material),
                            settings.resizable,
                            settings.position,
                            new_element("canvas"),
                            0};
        window.content = new_element("canvas");
        append_child(window.root, window.content);
        // Both canvases get the requested size here because vuro_xaml_window_metrics reads the
        // root's frame and vuro_xaml_window_set_main the content's.
        for (int id : {window.root, window.content}) element_at(id).frame = Frame{0, 0, width, height};
        // The record's own holds on its canvases.
        ++element_at(window.root).handles;
        // These holds have no handle record, so live_handles does not show them. They do count in
        // dispose: disposing the root would take the content out instead of marking it gone.
        ++element_at(window.content).handles;
        // The earlier record is freed, so pointers from a previous call dangle from here on. On
        // the first call the pointer is null and the delete does nothing.
        delete state().window_record;
        state().window_record = new VuroXamlWindow{window.root, window.content, {}};
        register_main_window(state().window_record, chrome, window.title, width, height);
        post_queue().publish(&announce);
        return state().window_record;
    });
}

// Gives a handle to the content canvas, not to the outer root, which vuro_xaml_window_layer
// returns. Every successful call makes a new handle record and raises the element's count.
VuroXamlHandle vuro_xaml_window_root(VuroXamlWindow* window) {
    record("vuro_xaml_window_root", "{}", window == nullptr ? "null" : "window");
    return entry<VuroXamlHandle>("vuro_xaml_window_root", nullptr, [&] {
        fail_if_injected("vuro_xaml_window_root");
        // Only the current record is accepted; null also panics, whereas vuro_xaml_window_layer
        // answers null with null.
        if (window == nullptr || window != state().window_record) vuro::panic("not the main window record");
        return new_handle(window->content);
    });
}

VuroXamlHandle vuro_xaml_window_layer(VuroXamlWindow* window) {
    record("vuro_xaml_window_layer", "{}", window == nullptr ? "null" : "window");
    return entry<VuroXamlHandle>("vuro_xaml_window_layer", nullptr, [&]() -> VuroXamlHandle {
        fail_if_injected("vuro_xaml_window_layer");
        if (window == nullptr) return nullptr;
        return new_handle(window->root);
    });
}

// A null window means the main one, and with no record at all a default Frame is reported. Either
// output pointer may be null.
void vuro_xaml_window_metrics(VuroXamlWindow* window, double* width, double* height) {
    record("vuro_xaml_window_metrics", "{}", window == nullptr ? "null" : "window");
    entry_void("vuro_xaml_window_metrics", [&] {
        VuroXamlWindow* record = window != nullptr ? window : state().window_record;
        const Frame frame = record != nullptr ? element_at(record->root).frame : Frame{};
        if (width != nullptr) *width = frame.width;
        if (height != nullptr) *height = frame.height;
    });
}

// The callback is stored first, so the size raised below already goes to the new one. Before
// creation or after destruction it is stored without being called.
void vuro_xaml_window_set_main(VuroXamlWindow*, VuroXamlMainSizeCallback callback) {
    record("vuro_xaml_window_set_main", "{}", callback == nullptr ? "null" : "callback");
    window_callbacks().main_size = callback;
    const MainWindow& window = state().window;
    if (!window.created || window.destroyed) return;
    const Frame frame = element_at(window.content).frame;
    raise_main_size(frame.width, frame.height);
}

// Only marks the window; the record stays allocated until the next vuro_xaml_window_new or reset.
// Host handle lookups and toolbar calls treat the window as gone from here on.
void vuro_xaml_destroy_window(void) {
    record("vuro_xaml_destroy_window", "");
    if (!state().window.created) return;
    state().window.destroyed = true;
    window_frame_states().erase(state().window_record);
}

// The record's address serves as an identity to compare, not as a real window handle for system
// calls.
void* vuro_xaml_host_hwnd(void) {
    const MainWindow& window = state().window;
    return window.created && !window.destroyed ? static_cast<void*>(state().window_record) : nullptr;
}

// Returns 1 and writes nothing when either pointer is null, otherwise copies the view and returns
// 0.
int32_t vuro_xaml_bytes_view(const VuroXamlWindow* window, VuroXamlBytes* out) {
    if (window == nullptr || out == nullptr) return 1;
    *out = window->bytes;
    return 0;
}

// Changes only the requested theme, apart from the forced one read at window creation. No theme
// event follows; a test raises that itself.
void vuro_xaml_set_theme(int32_t theme) {
    record("vuro_xaml_set_theme", "{}", theme);
    theme_state().requested = requested_theme_from(theme);
}

void vuro_xaml_prepare_environment(void) {}

void vuro_xaml_set_layout_direction(int32_t right_to_left) {
    record("vuro_xaml_set_layout_direction", "{}", right_to_left);
}

void vuro_xaml_set_language(const char* code) {
    record("vuro_xaml_set_language", "\"{}\"", code == nullptr ? "" : code);
}

int32_t vuro_xaml_is_dark(void) { return effective_dark(theme_state(), state().system_dark, false) ? 1 : 0; }

// Returns at once. Tests drive the loop themselves through run_posted, advance_ms and tick_frame.
int32_t vuro_xaml_run(VuroXamlWindow*) {
    record("vuro_xaml_run", "");
    return 0;
}

void vuro_xaml_quit(void) {
    record("vuro_xaml_quit", "");
    state().quit = true;
}

// Goes through the post queue first, so the timer map is touched by the thread that runs posts and
// not by the one that posts. A null function is dropped, and nothing is added to the call log.
void vuro_xaml_post_delayed(uint32_t delay_ms, VuroXamlPostedFn function, void* data) {
    entry_void("vuro_xaml_post_delayed", [&] {
        if (function == nullptr) return;
        auto call = std::make_unique<DelayedCall>(make_delayed_call(delay_ms, function, data, clock_ns().load()));
        // Ownership passes to arm_delayed_call, which frees the record when the post runs.
        vuro_xaml_post(&arm_delayed_call, call.release());
    });
}

void vuro_xaml_request_frame(VuroCtx ctx, VuroXamlFrameCallback callback) {
    record("vuro_xaml_request_frame", "{}", ctx);
    entry_void("vuro_xaml_request_frame", [&] {
        fail_if_injected("vuro_xaml_request_frame");
        frame_requests().request(ctx, callback);
    });
}

void vuro_xaml_cancel_frame(VuroCtx ctx) {
    record("vuro_xaml_cancel_frame", "{}", ctx);
    frame_requests().cancel(ctx);
}

// Zero is only logged and does not take back an earlier request; reset clears the flag.
void vuro_xaml_ensure_shell_window(int32_t create) {
    record("vuro_xaml_ensure_shell_window", "{}", create);
    if (create != 0) state().shell_window = true;
}

void vuro_xaml_dismiss(uint64_t request) {
    record("vuro_xaml_dismiss", "{}", request);
    // Requests are kept in call order, repeats included.
    state().dismissed.push_back(request);
    dismiss_presentation(request);
}

}  // extern "C"
