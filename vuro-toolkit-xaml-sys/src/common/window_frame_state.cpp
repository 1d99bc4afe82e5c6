/*
 * Keeps one frame record per window and decides from it which state and inset changes are passed
 * on. apply_chrome has to come first: both report functions look the record up and do nothing
 * without one.
 */
#include "common/window_frame_state.hpp"

#include <cmath>

#include "common/callback_registry.hpp"
#include "common/contain.hpp"

namespace vuro::xaml {

WindowFrameState& WindowFrameStates::apply_chrome(const void* window, VuroCtx ctx, const ChromeSettings& chrome) {
    WindowFrameState fresh;
    fresh.mode = chrome.mode;
    fresh.resizable = chrome.resizable;
    fresh.keep_frame = chrome.keep_frame;
    fresh.material = chrome.material;
    fresh.ctx = ctx;
    // Assigning a fresh record also resets the limits, the theme override and the last reported
    // state. The reference stays valid until the window is erased or the map is cleared.
    return states_[window] = fresh;
}

WindowFrameState* WindowFrameStates::find(const void* window) {
    auto it = states_.find(window);
    return it == states_.end() ? nullptr : &it->second;
}

WindowFrameStates& window_frame_states() {
    static WindowFrameStates states;
    return states;
}

std::int32_t window_theme_from(std::int32_t theme) { return theme == 0 || theme == 1 ? theme : -1; }

bool window_is_dark(const WindowFrameState* state, bool application_dark) {
    if (state == nullptr || state->window_theme < 0) return application_dark;
    return state->window_theme == 1;
}

namespace {

void call_window_state(VuroCtx ctx, std::int32_t state) {
    auto callback = window_callbacks().window_state;
    if (callback == nullptr) return;
    run_callback("window-state callback", [&] { callback(ctx, state); });
}

}  // namespace

void WindowStateReports::report(const void* window, std::int32_t state) {
    if (changing_ || state < 0 || state > 3) return;
    WindowFrameState* record = window_frame_states().find(window);
    if (record == nullptr || record->last_reported_state == state) return;
    // Stored before the call, so a callback that leads to another report of the same state is not
    // called again.
    record->last_reported_state = state;
    call_window_state(record->ctx, state);
}

void WindowStateReports::report_after_change(const void* window, std::int32_t state, bool force) {
    WindowFrameState* record = window_frame_states().find(window);
    if (record == nullptr) return;
    // Does not look at `changing_`, so the outcome is delivered even before end_change().
    if (record->last_reported_state == state && !force) return;
    record->last_reported_state = state;
    call_window_state(record->ctx, state);
}

WindowStateReports& window_state_reports() {
    static WindowStateReports reports;
    return reports;
}

bool take_title_bar_inset(WindowFrameState& state, double inset) {
    // Compared with the last accepted inset, so small steps add up: after 32.0, 32.2 is dropped
    // but 32.3 passes. The initial -1 lets a first inset of 0 through.
    if (std::abs(inset - state.last_title_bar_inset) < 0.25) return false;
    state.last_title_bar_inset = inset;
    return true;
}

}  // namespace vuro::xaml
