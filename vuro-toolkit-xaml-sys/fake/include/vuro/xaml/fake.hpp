// The recording native layer: the same flat C entry points as the Qt layer
// with no platform behind them, for the tests of the code above the
// boundary. Every entry point appends one line to the call log
// ("vuro_xaml_set_frame(#3, 0, 0, 120, 40)", elements as #id, null as
// "null"), keeps the state a test can read back, and answers from that
// state. Nothing happens on its own: the test runs posted calls, moves the
// clock, ticks frames and raises the platform's events.
//
// The ownership rule is the real layer's: an element lives while a handle
// or a parent holds it; releasing the last hold takes out the held
// descendants and marks the rest gone. Single-threaded except
// vuro_xaml_post and vuro_xaml_post_delayed, which any thread may call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/xaml/types.h"

namespace vuro::xaml::fake {

struct Frame {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Frame&) const = default;
};

struct Transform {
    double translate_x = 0;
    double translate_y = 0;
    double scale_x = 1;
    double scale_y = 1;
    double rotation = 0;
    bool operator==(const Transform&) const = default;
};

struct Element {
    int id = 0;
    std::string kind;           // "canvas", "background" (a container's "vuro_bg"), or a control kind
    std::string name;           // "vuro_bg" for a background
    bool control = false;       // raises Loaded
    int parent = 0;             // 0: none
    std::vector<int> children;  // index 0 is drawn first
    Frame frame;
    bool visible = true;
    double opacity = 1;
    Transform transform;
    // A background's fill: "" none, "solid" (fill_argb), or "theme:" and a resource key.
    std::string fill;
    std::uint32_t fill_argb = 0;
    double radius = 0;                  // a background's corner radius
    std::optional<double> clip_radius;  // a container's rounded clip
    bool holds_keyboard = false;        // a cover that holds the keyboard while shown
    bool reads_as_dialog = false;       // a cover a screen reader reads as a dialog
    int handles = 0;                    // live handle records
    bool alive = true;
};

struct Animation {
    int element = 0;
    std::string property;  // "Opacity", "TranslateX", ..., "BgColor"
    double target = 0;
    std::uint32_t target_argb = 0;  // for "BgColor"
    std::int32_t duration_ms = 0;
    std::int32_t easing = 0;
};

struct MainWindow {
    bool created = false;
    bool destroyed = false;
    std::string title;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t min_width = 0;
    std::int32_t min_height = 0;
    std::int32_t mode = 0;
    std::int32_t backdrop_type = 0;  // the material asked for: 0 none, 2 main, 3 transient, 4 tabbed
    bool resizable = true;
    std::int32_t position = 0;
    int root = 0;     // the root canvas (overlay layer)
    int content = 0;  // the content canvas
};

// Back to a fresh process: no elements, window, calls, callbacks, posts,
// timers, frame requests, accelerators or theme values. Handles still held
// are freed: none given out before may be used after.
void reset();

const std::vector<std::string>& calls();
void clear_calls();

// Elements, by handle or by id; a null handle or unknown id stops.
const Element& element(VuroXamlHandle handle);
const Element& element_by_id(int id);
int element_id(VuroXamlHandle handle);
std::size_t live_handles();
// A control element of the given kind, as the controls' constructors make them.
VuroXamlHandle make_control(std::string kind);

const MainWindow& main_window();
bool quit_requested();
bool shell_window_exists();
const std::vector<Animation>& animations();
const std::vector<std::uint64_t>& dismissed();

// Runs the posted calls announced so far, and those they post, in order;
// answers how many ran. Before a main window exists nothing is announced.
std::size_t run_posted();
std::size_t queued_posts();
// Moves the monotonic clock; due delayed calls (armed by run_posted) fire in order.
void advance_ms(std::uint32_t ms);
std::size_t pending_delayed();
// One frame tick: answers how many frame callbacks ran.
std::size_t tick_frame(double seconds);
bool frame_pending(VuroCtx ctx);

// Platform events, raised through the callback registry when a callback is set.
void raise_close();
void raise_activate(std::int32_t state);
void raise_theme_changed();
void raise_inset(VuroCtx window, double inset);
void raise_window_state(VuroCtx window, std::int32_t state);
void raise_main_size(std::int32_t width, std::int32_t height);
void raise_window_size(VuroCtx window, std::int32_t width, std::int32_t height);
void raise_window_close(VuroCtx window);
void raise_window_activate(VuroCtx window, std::int32_t active);
// The system's animation setting changed: the watcher runs on the next run_posted.
void raise_reduce_motion_changed();
void raise_instance(std::string_view text);
void raise_tray(std::int32_t kind, std::uint64_t action);
void raise_present(std::uint64_t request, std::int32_t kind, std::int32_t index, const char* text);
void raise_command(std::uint64_t command);
void raise_toolbar_search(VuroCtx ctx, std::int32_t kind, std::int32_t value, const char* text);
// The key callback's answer, 0 without one.
std::int32_t raise_key(VuroCtx ctx, const char* key, std::int32_t modifiers);
// Loaded of a control element.
void raise_loaded(VuroXamlHandle handle);
// Escape pressed with focus in the element: the closest cover around it
// takes it; answers whether one did.
bool press_escape(VuroXamlHandle focused);
// A key press through the accelerator table; answers whether it was consumed.
bool press_accelerator(std::int32_t virtual_key, std::int32_t modifiers);

// Configured answers.
void set_system_dark(std::optional<bool> dark);
void set_baseline(VuroXamlHandle handle, double baseline);
// The named entry point's next body fails inside, as a failing platform call would.
void fail_next(std::string_view entry);

}  // namespace vuro::xaml::fake
