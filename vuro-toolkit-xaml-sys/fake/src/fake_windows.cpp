// Windows, window operations and element utilities in the recording layer.

#include <algorithm>
#include <cmath>

#include "common/callback_registry.hpp"
#include "common/chrome.hpp"
#include "common/theme_state.hpp"
#include "common/window_frame_state.hpp"
#include "fake_state.hpp"
#include "fake_windows_state.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/url/launchable.hpp"
#include "vuro/xaml/element_utilities.h"
#include "vuro/xaml/shell.h"
#include "vuro/xaml/windows.h"

namespace vuro::xaml::fake {

namespace {

// The live record behind a window pointer, or null.
WindowInfo* live_info(const VuroXamlWindow* window) {
    if (window == nullptr) return nullptr;
    // The record in window_record can outlast its window, so the destroyed flag is asked before
    // the map, which may still hold an entry for it.
    if (window == state().window_record && state().window.destroyed) return nullptr;
    auto it = windows_state().windows.find(window);
    return it == windows_state().windows.end() ? nullptr : &it->second;
}

// For callers that cannot go on without a window: it panics where live_info gives null. Calls that
// quietly ignore a dead window use live_info.
WindowInfo& require_info(const VuroXamlWindow* window) {
    WindowInfo* info = live_info(window);
    if (info == nullptr) vuro::panic("not a live window record");
    return *info;
}

void report_size(const VuroXamlWindow* window, const WindowInfo& info) {
    const auto width = static_cast<std::int32_t>(std::lround(info.width));
    const auto height = static_cast<std::int32_t>(std::lround(info.height));
    if (info.secondary) {
        raise(window_callbacks().window_size, info.ctx, width, height);
        return;
    }
    (void)window;
    raise(window_callbacks().main_size, width, height);
}

void set_window_state(VuroXamlWindow* window, WindowInfo& info, std::int32_t wanted) {
    // States run from 0 to 3; anything else is dropped without a change or a report.
    if (wanted < 0 || wanted > 3) return;
    auto& reports = window_state_reports();
    // The assignment stands between begin_change and end_change, and the report follows once the
    // change is closed. As the new state takes hold at once here, the last argument is false.
    reports.begin_change();
    info.state = wanted;
    reports.end_change();
    reports.report_after_change(window, info.state, info.state != wanted);
}

}  // namespace

WindowsState& windows_state() {
    // Made at first use and shared by all users of the layer's window state; a reset assigns a
    // fresh value to this same object.
    static WindowsState current;
    return current;
}

void reset_windows_state() {
    // The secondary records are owned through this list, so they are deleted before the assignment
    // below empties it. The main window's record is not in the list and is not deleted here.
    for (VuroXamlWindow* record : windows_state().secondaries) delete record;
    windows_state() = WindowsState{};
    window_frame_states().clear();
    reset_services_state();
    window_state_reports().end_change();
}

// Files the main window, leaving secondary and ctx at their defaults; its frame state goes under
// VURO_XAML_MAIN_WINDOW_CTX. Unlike vuro_xaml_window_new2, no size is reported.
void register_main_window(VuroXamlWindow* record, const VuroXamlChrome* chrome, std::string title, double width,
                          double height) {
    WindowInfo info;
    info.title = std::move(title);
    info.width = width;
    info.height = height;
    info.root = record->root;
    info.content = record->content;
    windows_state().windows[record] = std::move(info);
    window_frame_states().apply_chrome(record, VURO_XAML_MAIN_WINDOW_CTX, resolve_chrome(chrome));
}

// Reads the map directly, without live_info, because log lines are written before a window is
// checked: a dead or unknown pointer must still give a text and not a panic.
std::string window_ref(const VuroXamlWindow* window) {
    if (window == nullptr) return "null";
    auto it = windows_state().windows.find(window);
    if (it == windows_state().windows.end()) return "unknown";
    return it->second.secondary ? fmt::format("win:{}", it->second.ctx) : std::string("main");
}

// Extras belong to the element, not the handle, and come into being with default values the first
// time they are asked for, even by a read.
ElementExtras& extras_of(VuroXamlHandle handle) { return windows_state().extras[element_of(handle).id]; }

const WindowInfo& window_info(const VuroXamlWindow* window) { return require_info(window); }

const WindowFrameState& window_frame(const VuroXamlWindow* window) {
    require_info(window);
    WindowFrameState* frame = window_frame_states().find(window);
    if (frame == nullptr) vuro::panic("window without frame state");
    return *frame;
}

// The list is a copy, so a test may destroy windows while it walks through it.
std::vector<VuroXamlWindow*> secondary_windows() { return windows_state().secondaries; }

void raise_window_close_request(VuroXamlWindow* window) {
    WindowInfo& info = require_info(window);
    const WindowFrameState* frame = window_frame_states().find(window);
    // A window whose frame is not closable ignores the request, and no callback hears of it. This
    // also holds for requests that come through vuro_xaml_window_post_close.
    if (frame != nullptr && !frame->closable) return;
    if (!info.secondary) {
        // For the main window the callback is all that happens; its visibility is left as it is.
        raise(window_callbacks().close);
        return;
    }
    raise(window_callbacks().window_close, info.ctx);
    info.visible = false;
}

void raise_window_activation(VuroXamlWindow* window, bool active) {
    const WindowInfo& info = require_info(window);
    if (info.secondary) {
        raise(window_callbacks().window_activate, info.ctx, active ? 1 : 0);
        return;
    }
    // The main window's callback takes 2 for active and 3 for inactive, not the 1 and 0 that
    // secondary windows report.
    raise(window_callbacks().activate, active ? 2 : 3);
}

// Plays a state change made by the user, so it is reported directly and not inside begin_change
// and end_change. The code is not held to 0 to 3 as in set_window_state.
void raise_user_state(VuroXamlWindow* window, std::int32_t state_code) {
    WindowInfo& info = require_info(window);
    info.state = state_code;
    window_state_reports().report(window, state_code);
}

void set_monitors(std::vector<VuroXamlMonitor> monitors) { windows_state().monitors = std::move(monitors); }
std::vector<int> drag_regions() { return windows_state().drag_regions; }

const ElementExtras& element_extras(VuroXamlHandle handle) { return extras_of(handle); }

// Sets what vuro_xaml_measure will answer for the element; without it the element measures 0 by 0.
void set_natural_size(VuroXamlHandle handle, double width, double height) {
    windows_state().natural_sizes[element_of(handle).id] = {width, height};
}

// The length runs along the viewer's own axis and decides when reveal_along_axis has to scroll.
void set_viewport(VuroXamlHandle scroll, double length) { extras_of(scroll).viewport = length; }

namespace {

// The offset and viewport of a fake viewer run along its one axis; a reveal
// along the other axis leaves it alone.
void reveal_along_axis(VuroXamlHandle scroll, bool horizontal, int32_t start, int32_t length) {
    ElementExtras& extras = extras_of(scroll);
    if (!extras.scroll_viewer || extras.horizontal != horizontal) return;
    // A start before the offset is brought to the leading edge; a span already in view moves
    // nothing.
    if (start < extras.scroll_offset) {
        extras.scroll_offset = start;
    } else if (start + length > extras.scroll_offset + extras.viewport) {
        // Scrolls just far enough to show the end: with offset 0 and viewport 100, a start of 120
        // and length of 30 end at 150, so the offset becomes 50.
        extras.scroll_offset = start + length - extras.viewport;
    }
}

}  // namespace

const std::vector<std::string>& opened_urls() { return windows_state().opened_urls; }

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

VuroXamlWindow* vuro_xaml_window_new2(const char* title, int32_t width, int32_t height, VuroCtx ctx, int32_t owned,
                                      const VuroXamlChrome* chrome) {
    record("vuro_xaml_window_new2", "\"{}\", {}, {}, {}, {}, {}", text_or_empty(title), width, height, ctx, owned,
           chrome == nullptr ? "null" : "chrome");
    return entry<VuroXamlWindow*>("vuro_xaml_window_new2", nullptr, [&] {
        // Comes before the first allocation, so an injected failure leaves no window or canvas
        // behind.
        fail_if_injected("vuro_xaml_window_new2");
        auto* window = new VuroXamlWindow{new_element("canvas"), new_element("canvas"), {}};
        append_child(window->root, window->content);
        // The record names its canvases by number and has no VuroXamlHandle for them, so their
        // handle counts are raised by hand.
        ++element_at(window->root).handles;
        ++element_at(window->content).handles;
        WindowInfo info;
        info.secondary = true;
        info.ctx = ctx;
        info.owned = owned != 0;
        info.title = text_or_empty(title);
        info.width = width;
        info.height = height;
        info.root = window->root;
        info.content = window->content;
        windows_state().windows[window] = info;
        windows_state().secondaries.push_back(window);
        ChromeSettings settings = resolve_chrome(chrome);
        // Has to come before apply_chrome, which builds the frame state from these settings: an
        // owned window is not resizable, whatever its chrome asks for.
        if (owned != 0) settings.resizable = false;
        WindowFrameState& frame = window_frame_states().apply_chrome(window, ctx, settings);
        // An owned window gets neither box. One that is not owned gets a minimize box, and a
        // maximize box only if it is resizable.
        frame.minimize_box = owned == 0;
        frame.maximize_box = owned == 0 && settings.resizable;
        // This report goes out before the caller holds the returned pointer, so the callback can
        // know the window only by its ctx. The window is already filed by then.
        report_size(window, info);
        return window;
    });
}

// Gives a new handle to the content canvas, not the root. The main window is refused with a panic.
VuroXamlHandle vuro_xaml_window_lookup(VuroXamlWindow* window) {
    record("vuro_xaml_window_lookup", "{}", window_ref(window));
    return entry<VuroXamlHandle>("vuro_xaml_window_lookup", nullptr, [&] {
        const WindowInfo& info = require_info(window);
        if (!info.secondary) vuro::panic("not a secondary window record");
        return new_handle(info.content);
    });
}

void vuro_xaml_window_destroy(VuroXamlWindow* window) {
    record("vuro_xaml_window_destroy", "{}", window_ref(window));
    entry_void("vuro_xaml_window_destroy", [&] {
        if (!require_info(window).secondary) vuro::panic("not a secondary window record");
        // Every store that knows the window by its pointer is cleared before the delete; a later
        // window may get the same address and would otherwise inherit the old entries.
        std::erase(windows_state().secondaries, window);
        windows_state().toolbars.erase(window);
        windows_state().windows.erase(window);
        window_frame_states().erase(window);
        delete window;
    });
}

void vuro_xaml_set_menu_bar(VuroXamlWindow* window, const char* menu) {
    record("vuro_xaml_set_menu_bar", "{}, \"{}\"", window_ref(window), text_or_empty(menu));
    entry_void("vuro_xaml_set_menu_bar", [&] {
        WindowInfo& info = require_info(window);
        // Serves the main window only, while vuro_xaml_window_set_menu serves only secondary ones;
        // each ignores the other kind. A dead window panics here but is passed over there.
        if (info.secondary) return;
        info.menu = text_or_empty(menu);
        // The size is reported again after a menu change, although the stored width and height
        // stay the same.
        report_size(window, info);
    });
}

void vuro_xaml_window_set_menu(VuroXamlWindow* window, const char* menu) {
    record("vuro_xaml_window_set_menu", "{}, \"{}\"", window_ref(window), text_or_empty(menu));
    entry_void("vuro_xaml_window_set_menu", [&] {
        WindowInfo* info = live_info(window);
        if (info == nullptr || !info->secondary) return;
        info->menu = text_or_empty(menu);
        report_size(window, *info);
    });
}

void vuro_xaml_window_set_state(VuroXamlWindow* window, int32_t state_code) {
    record("vuro_xaml_window_set_state", "{}, {}", window_ref(window), state_code);
    if (WindowInfo* info = live_info(window)) set_window_state(window, *info, state_code);
}

// Kinds 0 to 5 set the frame state and 6 the window's visibility; others do nothing. Even kind 6
// needs a frame state, as the check below comes first.
void vuro_xaml_window_set_style(VuroXamlWindow* window, int32_t kind, int32_t flag) {
    record("vuro_xaml_window_set_style", "{}, {}, {}", window_ref(window), kind, flag);
    WindowInfo* info = live_info(window);
    WindowFrameState* frame = info != nullptr ? window_frame_states().find(window) : nullptr;
    if (frame == nullptr) return;
    const bool on = flag != 0;
    switch (kind) {
        case 0: frame->always_on_top = on; break;
        case 1: frame->hidden_from_taskbar = on; break;
        case 2: frame->resizable = on; break;
        case 3: frame->minimize_box = on; break;
        case 4: frame->maximize_box = on; break;
        case 5: frame->closable = on; break;
        case 6: info->visible = on; break;
        default: break;
    }
}

// The move and size arguments are flags saying which pair of values counts. A move alone is stored
// without a report. The limits from vuro_xaml_window_set_frame are not applied here.
void vuro_xaml_window_resize(VuroXamlWindow* window, int32_t move, double x, double y, int32_t size, double width,
                             double height) {
    record("vuro_xaml_window_resize", "{}, {}, {}, {}, {}, {}, {}", window_ref(window), move, x, y, size, width,
           height);
    WindowInfo* info = live_info(window);
    if (info == nullptr) return;
    if (move != 0) {
        info->x = std::round(x);
        info->y = std::round(y);
    }
    if (size == 0) return;
    info->width = std::round(width);
    info->height = std::round(height);
    report_size(window, *info);
}

void vuro_xaml_window_set_frame(VuroXamlWindow* window, double min_width, double min_height, double max_width,
                                double max_height) {
    record("vuro_xaml_window_set_frame", "{}, {}, {}, {}, {}", window_ref(window), min_width, min_height, max_width,
           max_height);
    WindowInfo* info = live_info(window);
    WindowFrameState* frame = info != nullptr ? window_frame_states().find(window) : nullptr;
    if (frame == nullptr) return;
    frame->min_width = min_width;
    frame->min_height = min_height;
    frame->max_width = max_width;
    frame->max_height = max_height;
    // A minimum of 0 or less sets no limit. A 300 by 200 window given a minimum of 400 by 0 grows
    // to 400 by 200. The maximum is only stored and does not shrink the window.
    const double grown_width = min_width > 0 ? std::max(info->width, min_width) : info->width;
    const double grown_height = min_height > 0 ? std::max(info->height, min_height) : info->height;
    // New limits that leave the size alone cause no size report.
    if (grown_width == info->width && grown_height == info->height) return;
    info->width = grown_width;
    info->height = grown_height;
    report_size(window, *info);
}

void vuro_xaml_window_set_capture_excluded(VuroXamlWindow* window, int32_t flag) {
    record("vuro_xaml_window_set_capture_excluded", "{}, {}", window_ref(window), flag);
    // The window is checked before its frame is looked up, so that a frame state left over from a
    // destroyed main window is not changed.
    if (WindowFrameState* frame = live_info(window) != nullptr ? window_frame_states().find(window) : nullptr)
        frame->capture_excluded = flag != 0;
}

void vuro_xaml_window_flash(VuroXamlWindow* window, int32_t critical) {
    record("vuro_xaml_window_flash", "{}, {}", window_ref(window), critical);
    if (WindowInfo* info = live_info(window)) {
        // Flashes add up, while the critical flag tells only of the latest one.
        ++info->flashes;
        info->last_flash_critical = critical != 0;
    }
}

void vuro_xaml_window_activate(VuroXamlWindow* window) {
    record("vuro_xaml_window_activate", "{}", window_ref(window));
    WindowInfo* info = live_info(window);
    if (info == nullptr) return;
    info->visible = true;
    // Only state 1 is brought back to 0; a window in state 2 or 3 keeps it. vuro_xaml_window_show
    // resets every state other than 0.
    if (info->state == 1) set_window_state(window, *info, 0);
}

void vuro_xaml_window_post_close(VuroXamlWindow* window) {
    record("vuro_xaml_window_post_close", "{}", window_ref(window));
    if (live_info(window) == nullptr) return;
    vuro_xaml_post(
        [](void* data) {
            auto* posted = static_cast<VuroXamlWindow*>(data);
            // The window may be destroyed between posting and running, so it is looked up again; a
            // pointer that is no longer live is dropped without being read.
            if (live_info(posted) != nullptr) raise_window_close_request(posted);
        },
        window);
}

int32_t vuro_xaml_window_frame(VuroXamlWindow* window, VuroXamlWindowRect* out) {
    record("vuro_xaml_window_frame", "{}", window_ref(window));
    const WindowInfo* info = live_info(window);
    // On 0 the caller's rectangle is left as it was.
    if (info == nullptr || out == nullptr) return 0;
    *out = VuroXamlWindowRect{info->x, info->y, info->width, info->height};
    return 1;
}

void vuro_xaml_window_set_theme(VuroXamlWindow* window, int32_t theme) {
    record("vuro_xaml_window_set_theme", "{}, {}", window_ref(window), theme);
    if (WindowFrameState* frame = live_info(window) != nullptr ? window_frame_states().find(window) : nullptr)
        frame->window_theme = window_theme_from(theme);
}

// The labels and the direction are only logged; no window state follows them.
void vuro_xaml_set_caption_buttons(int32_t right_to_left, const char* minimize, const char* maximize,
                                   const char* close) {
    record("vuro_xaml_set_caption_buttons", "{}, \"{}\", \"{}\", \"{}\"", right_to_left, text_or_empty(minimize),
           text_or_empty(maximize), text_or_empty(close));
}

void vuro_xaml_window_set_title(VuroXamlWindow* window, const char* title) {
    record("vuro_xaml_window_set_title", "{}, \"{}\"", window_ref(window), text_or_empty(title));
    entry_void("vuro_xaml_window_set_title", [&] { require_info(window).title = text_or_empty(title); });
}

void vuro_xaml_window_show(VuroXamlWindow* window) {
    record("vuro_xaml_window_show", "{}", window_ref(window));
    entry_void("vuro_xaml_window_show", [&] {
        WindowInfo& info = require_info(window);
        info.visible = true;
        // A window already in state 0 is just made visible, which spares a state report that says
        // nothing new.
        if (info.state != 0) set_window_state(window, info, 0);
    });
}

void vuro_xaml_set_icon(VuroXamlWindow* window, const char* path) {
    record("vuro_xaml_set_icon", "{}, \"{}\"", window_ref(window), text_or_empty(path));
    WindowInfo* info = live_info(window);
    // A null or empty path keeps the icon set before, so this call cannot clear one.
    if (info == nullptr || path == nullptr || path[0] == '\0') return;
    info->icon = path;
}

void vuro_xaml_track_element(VuroXamlHandle handle, int32_t flag) {
    record("vuro_xaml_track_element", "{}, {}", ref(handle), flag);
    entry_void("vuro_xaml_track_element", [&] {
        const int id = element_of(handle).id;
        auto& regions = windows_state().drag_regions;
        // Removing the element first keeps it from being listed twice. Tracking it again moves it
        // to the end, and a flag of 0 stops here with it gone.
        std::erase(regions, id);
        if (flag != 0) regions.push_back(id);
    });
}

// Returns how many monitors are known, not how many were copied: with three known and a capacity
// of 2, two are filled in and 3 is returned. A null array just asks for the count, and a negative
// capacity counts as 0.
int32_t vuro_xaml_monitors(VuroXamlMonitor* monitors, int32_t capacity) {
    record("vuro_xaml_monitors", "{}, {}", monitors == nullptr ? "null" : "array", capacity);
    const auto& known = windows_state().monitors;
    if (monitors != nullptr) {
        const auto filled = std::min<std::size_t>(known.size(), static_cast<std::size_t>(std::max(capacity, 0)));
        std::copy_n(known.begin(), filled, monitors);
    }
    return static_cast<int32_t>(known.size());
}

int32_t vuro_xaml_os_build_is_recent(void) {
    record("vuro_xaml_os_build_is_recent", "");
    // A fixed answer, so tests do not depend on the system they run on.
    return 0;
}

void vuro_xaml_set_size(VuroXamlHandle handle, int32_t width, int32_t height) {
    record("vuro_xaml_set_size", "{}, {}, {}", ref(handle), width, height);
    entry_void("vuro_xaml_set_size", [&] {
        Element& element = element_of(handle);
        // Negative sizes are stored as 0.
        element.frame.width = std::max(width, 0);
        element.frame.height = std::max(height, 0);
    });
}

// Both out pointers must be valid, as they are written without a check, unlike those of
// vuro_xaml_measure. The zeros go in first, so a handle that fails the lookup still leaves a
// defined size.
void vuro_xaml_element_size(VuroXamlHandle handle, double* width, double* height) {
    record("vuro_xaml_element_size", "{}", ref(handle));
    *width = 0;
    *height = 0;
    entry_void("vuro_xaml_element_size", [&] {
        const Element& element = element_of(handle);
        *width = element.frame.width;
        *height = element.frame.height;
    });
}

void vuro_xaml_measure(VuroXamlHandle handle, double available_width, double available_height, double* width,
                       double* height) {
    record("vuro_xaml_measure", "{}, {}, {}", ref(handle), available_width, available_height);
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    entry_void("vuro_xaml_measure", [&] {
        auto it = windows_state().natural_sizes.find(element_of(handle).id);
        if (it == windows_state().natural_sizes.end()) return;
        auto [natural_width, natural_height] = it->second;
        // A negative available length means no limit on that side. A natural size of 120 by 40
        // measured with 100 and -1 gives 100 by 40.
        if (available_width >= 0) natural_width = std::min(natural_width, available_width);
        if (available_height >= 0) natural_height = std::min(natural_height, available_height);
        if (width != nullptr) *width = natural_width;
        if (height != nullptr) *height = natural_height;
    });
}

int32_t vuro_xaml_probe_interface(VuroXamlHandle handle) {
    record("vuro_xaml_probe_interface", "{}", ref(handle));
    return entry("vuro_xaml_probe_interface", 0, [&]() -> int32_t {
        // A null handle is answered with 0 here, before extras_of would reject it.
        if (handle == nullptr) return 0;
        return extras_of(handle).progress_ring ? 1 : 0;
    });
}

VuroXamlHandle vuro_xaml_scroll_new(VuroXamlHandle* content, int32_t horizontal) {
    record("vuro_xaml_scroll_new", "{}, {}", content == nullptr ? "null" : "out", horizontal);
    return entry<VuroXamlHandle>("vuro_xaml_scroll_new", nullptr, [&] {
        fail_if_injected("vuro_xaml_scroll_new");
        VuroXamlHandle viewer = make_control("scroll");
        ElementExtras& extras = extras_of(viewer);
        extras.scroll_viewer = true;
        extras.horizontal = horizontal != 0;
        const int canvas = new_element("canvas");
        append_child(element_of(viewer).id, canvas);
        // The caller may pass null if it does not want the canvas; the canvas is made and attached
        // to the viewer either way.
        if (content != nullptr) *content = new_handle(canvas);
        return viewer;
    });
}

void vuro_xaml_scroll_to(VuroXamlHandle scroll, int32_t top, int32_t height, int32_t animated) {
    record("vuro_xaml_scroll_to", "{}, {}, {}, {}", ref(scroll), top, height, animated);
    // The animated flag is only logged, so the new offset can be read as soon as the call returns.
    // A horizontal viewer is left alone.
    entry_void("vuro_xaml_scroll_to", [&] { reveal_along_axis(scroll, false, top, height); });
}

void vuro_xaml_scroll_to_horizontal(VuroXamlHandle scroll, int32_t left, int32_t width, int32_t animated) {
    record("vuro_xaml_scroll_to_horizontal", "{}, {}, {}, {}", ref(scroll), left, width, animated);
    entry_void("vuro_xaml_scroll_to_horizontal", [&] { reveal_along_axis(scroll, true, left, width); });
}

void vuro_xaml_set_enabled(VuroXamlHandle handle, int32_t enabled) {
    record("vuro_xaml_set_enabled", "{}, {}", ref(handle), enabled);
    entry_void("vuro_xaml_set_enabled", [&] {
        // Elements that are not controls are passed over, and get no extras record from this call.
        if (element_of(handle).control) extras_of(handle).enabled = enabled != 0;
    });
}

void vuro_xaml_set_cursor(VuroXamlHandle handle, int32_t kind) {
    record("vuro_xaml_set_cursor", "{}, {}", ref(handle), kind);
    // Kinds outside 0 to 17 are stored as 1, so the recorded cursor can differ from the kind in
    // the log.
    entry_void("vuro_xaml_set_cursor", [&] { extras_of(handle).cursor = kind >= 0 && kind <= 17 ? kind : 1; });
}

void vuro_xaml_set_automation_id(VuroXamlHandle handle, const char* id) {
    record("vuro_xaml_set_automation_id", "{}, \"{}\"", ref(handle), text_or_empty(id));
    entry_void("vuro_xaml_set_automation_id", [&] { extras_of(handle).automation_id = text_or_empty(id); });
}

void vuro_xaml_set_page_background(VuroXamlHandle container) {
    record("vuro_xaml_set_page_background", "{}", ref(container));
    entry_void("vuro_xaml_set_page_background", [&] {
        Element& element = element_of(container);
        if (!is_panel(element)) return;
        Element& background = container_background(element);
        // With no theme in force the fill names a theme brush. Otherwise a solid colour is picked
        // for dark or light at the time of the call, and this function must run again to follow a
        // later change.
        if (!theme_state().theme_in_force()) {
            background.fill = "theme:ApplicationPageBackgroundThemeBrush";
            return;
        }
        const bool dark = effective_dark(theme_state(), state().system_dark, false);
        background.fill = "solid";
        background.fill_argb = dark ? 0xFF202020 : 0xFFF3F3F3;
    });
}

void vuro_xaml_open_url(const char* url) {
    record("vuro_xaml_open_url", "\"{}\"", text_or_empty(url));
    // Nothing is launched. Each request is logged, but only an address that passes the check joins
    // opened_urls, in the form the check returned.
    if (auto checked = vuro::url::launchable_program_url(text_or_empty(url)))
        windows_state().opened_urls.push_back(*checked);
}

}  // extern "C"
