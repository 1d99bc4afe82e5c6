// Per-window frame state: one record for every top-level window the layer
// made (the main window and each secondary window), keyed by the window,
// made from the window's chrome at creation and erased when the window is
// destroyed. It carries what the window operations change after creation:
// size limits, the close and taskbar flags, the theme override and the
// content offset the bars take. What the desktop cannot show on Linux (a
// backdrop material, capture exclusion, the taskbar flag) is kept here and
// answered from here. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>

#include "common/chrome.hpp"
#include "vuro/xaml/types.h"

namespace vuro::xaml {

struct WindowFrameState {
    std::int32_t mode = 0;
    bool resizable = true;
    bool keep_frame = true;
    Material material = Material::None;  // asked for; never drawn here
    VuroCtx ctx = VURO_XAML_MAIN_WINDOW_CTX;
    double last_title_bar_inset = -1.0;
    std::int32_t content_offset = 0;  // what the menu bar and toolbar take above the content
    bool closable = true;
    bool hidden_from_taskbar = false;
    bool always_on_top = false;
    bool minimize_box = true;
    bool maximize_box = true;
    bool capture_excluded = false;
    std::int32_t window_theme = -1;  // -1 follows the application, 0 light, 1 dark
    double min_width = 0;            // DIPs; 0 or less is no limit
    double min_height = 0;
    double max_width = 0;
    double max_height = 0;
    std::int32_t last_reported_state = 0;
    bool has_limits() const { return min_width > 0 || min_height > 0 || max_width > 0 || max_height > 0; }
};

class WindowFrameStates {
public:
    // Makes (or resets) the window's record from its chrome.
    WindowFrameState& apply_chrome(const void* window, VuroCtx ctx, const ChromeSettings& chrome);
    WindowFrameState* find(const void* window);
    void erase(const void* window) { states_.erase(window); }
    void clear() { states_.clear(); }
    const std::map<const void*, WindowFrameState>& all() const { return states_; }

private:
    std::map<const void*, WindowFrameState> states_;
};

WindowFrameStates& window_frame_states();

// A window theme argument: 0 and 1 are kept, anything else follows the application.
std::int32_t window_theme_from(std::int32_t theme);

// Whether a window is drawn dark: its own override, else the application's answer.
bool window_is_dark(const WindowFrameState* state, bool application_dark);

// Window state reports: a window's state (0 normal, 1 minimised, 2 maximised,
// 3 full screen) reaches the window-state callback only when it differs from
// the last one reported for that window. While a state change asked for by
// the framework is in progress the platform's own reports stay quiet; the
// change then reports its outcome, forced when it differs from the request,
// so a refused request is heard.
class WindowStateReports {
public:
    void begin_change() { changing_ = true; }
    void end_change() { changing_ = false; }
    bool changing() const { return changing_; }
    void report(const void* window, std::int32_t state);
    void report_after_change(const void* window, std::int32_t state, bool force);

private:
    bool changing_ = false;
};

WindowStateReports& window_state_reports();

// A title-bar inset is reported when it differs from the last reported one
// by 0.25 or more (the first always passes); answers whether to report and
// then remembers it.
bool take_title_bar_inset(WindowFrameState& state, double inset);

}  // namespace vuro::xaml
