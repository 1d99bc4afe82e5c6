// What the framework changes on a top-level window after creation. The
// desktop has no capture exclusion or window material to set through Qt,
// and the taskbar flag reaches only X11's window managers: all three are
// kept in the window's frame state and answered from there.

#include <cmath>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWindow>

#include "caption_buttons.hpp"
#include "common/contain.hpp"
#include "common/window_frame_state.hpp"
#include "taskbar_hint.hpp"
#include "text.hpp"
#include "theme.hpp"
#include "top_level.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/windows.h"

namespace vuro::xaml::qt {

namespace {

// The live top-level widget behind a window pointer, or null.
TopLevelWidget* top_level_of(VuroXamlWindow* window) {
    // A pointer to a destroyed window fails the registry check and is not read. A live record
    // whose widget is gone also ends as null, since the cast passes null through.
    VuroXamlWindow* record = live_record(window);
    if (record == nullptr) return nullptr;
    return dynamic_cast<TopLevelWidget*>(record->window.data());
}

// Only the main window's record carries a constructor minimum. Others answer Qt's (-1, -1), which
// apply_size_limits raises to zero.
QSize fallback_minimum_of(VuroXamlWindow* window) {
    auto* host = dynamic_cast<HostWindow*>(live_record(window));
    return host != nullptr ? host->constructor_minimum : QSize();
}

// Takes the codes window_state_code answers and ignores others. The change is bracketed so that
// the state events it sets off are told apart from the user's, and the state actually reached is
// read and reported afterwards.
void set_state(TopLevelWidget* window, std::int32_t state) {
    if (state < 0 || state > 3) return;
    auto& reports = window_state_reports();
    reports.begin_change();
    try {
        switch (state) {
            case 0: window->showNormal(); break;
            case 1:
                // A window already minimised is left as it is.
                if (!window->isMinimized()) window->showMinimized();
                break;
            case 2:
                // Passes through the normal state first, so that maximising does not start from
                // full screen or from a minimised window.
                if (window->isFullScreen() || window->isMinimized()) window->showNormal();
                window->showMaximized();
                break;
            case 3:
                if (window->isFullScreen()) {
                    // Clearing just the minimised flag brings the window back still in full
                    // screen; one that is already showing in full screen needs nothing.
                    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                    break;
                }
                window->showFullScreen();
                break;
        }
    } catch (...) {
        // The bracket has to be closed on a failure too, or the change would still count as under
        // way after this call.
        reports.end_change();
        throw;
    }
    reports.end_change();
    const std::int32_t now = window->window_state_code();
    // The window manager may refuse or delay a state: if 2 was asked for and the window still
    // answers 0, the last argument is true.
    reports.report_after_change(window, now, now != state);
}

// Changing a window's flags hides it; shown windows are shown again.
void set_window_flag(QWidget* window, Qt::WindowType flag, bool on) {
    // Leaving early when nothing changes spares a visible window from being hidden and shown
    // again.
    if (window->windowFlags().testFlag(flag) == on) return;
    // Has to be read before the flag is set, since setting it hides the window.
    const bool shown = window->isVisible();
    window->setWindowFlag(flag, on);
    if (shown) window->show();
}

// Cases 0 to 5 store the flag in the frame state before applying it, because other code reads it
// from there. Case 6 is plain visibility and is not stored; an unknown kind changes nothing,
// though the caption buttons are still placed again.
void set_style(VuroXamlWindow* record, TopLevelWidget* window, std::int32_t kind, bool flag) {
    WindowFrameState* state = frame_state_of(window);
    if (state == nullptr) return;
    switch (kind) {
        case 0:
            state->always_on_top = flag;
            set_window_flag(window, Qt::WindowStaysOnTopHint, flag);
            break;
        case 1:
            state->hidden_from_taskbar = flag;
            // The last argument tells whether the native window is already on show. If it is not,
            // showEvent sends the hint again from the stored flag when the window appears.
            apply_skip_taskbar_hint(window, flag,
                                    window->windowHandle() != nullptr && window->windowHandle()->isVisible());
            break;
        case 2:
            state->resizable = flag;
            // Off holds the window at its present size; on puts the stored limits back, or the
            // constructor's minimum when there are none.
            apply_size_limits(window, *state, fallback_minimum_of(record));
            break;
        case 3:
            state->minimize_box = flag;
            set_window_flag(window, Qt::WindowMinimizeButtonHint, flag);
            break;
        case 4:
            state->maximize_box = flag;
            set_window_flag(window, Qt::WindowMaximizeButtonHint, flag);
            break;
        case 5:
            // closeEvent reads this flag too, so turning it off also stops close requests that do
            // not come from the button.
            state->closable = flag;
            set_window_flag(window, Qt::WindowCloseButtonHint, flag);
            break;
        case 6: window->setVisible(flag); break;
        default: break;
    }
    // The title strip's buttons follow the flags.
    if (VuroXamlWindow* live = live_record(record)) place_caption_buttons(*live, title_bar_height(window));
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_window_set_state(VuroXamlWindow* window, int32_t state) {
    entry_void("vuro_xaml_window_set_state", [&] {
        if (TopLevelWidget* widget = top_level_of(window)) set_state(widget, state);
    });
}

void vuro_xaml_window_set_style(VuroXamlWindow* window, int32_t kind, int32_t flag) {
    entry_void("vuro_xaml_window_set_style", [&] {
        if (TopLevelWidget* widget = top_level_of(window)) set_style(window, widget, kind, flag != 0);
    });
}

void vuro_xaml_window_resize(VuroXamlWindow* window, int32_t move, double x, double y, int32_t size, double width,
                             double height) {
    entry_void("vuro_xaml_window_resize", [&] {
        TopLevelWidget* widget = top_level_of(window);
        if (widget == nullptr) return;
        // The move and the resize are independent: with size at zero just the position changes,
        // and with move at zero x and y are ignored.
        if (move != 0) widget->move(rounded(x), rounded(y));
        if (size == 0) return;
        const WindowFrameState* state = frame_state_of(widget);
        // The program asks for a content size, so the bars are added to the height. A height of
        // 600 with an offset of 48 pixels at 150% makes a window 632 DIPs high.
        const double bars = state != nullptr ? state->content_offset / widget->devicePixelRatioF() : 0;
        const QSize size(rounded(width), rounded(height + bars));
        // A window the user cannot resize is held at a fixed size; the program moves that size.
        resize_top_level(widget, size, state != nullptr && !state->resizable);
    });
}

void vuro_xaml_window_set_frame(VuroXamlWindow* window, double min_width, double min_height, double max_width,
                                double max_height) {
    entry_void("vuro_xaml_window_set_frame", [&] {
        TopLevelWidget* widget = top_level_of(window);
        WindowFrameState* state = widget != nullptr ? frame_state_of(widget) : nullptr;
        if (state == nullptr) return;
        // Stored even while the window is not resizable; the limits then take effect when
        // set_style makes it resizable again. Zero or less means no limit on that side.
        state->min_width = min_width;
        state->min_height = min_height;
        state->max_width = max_width;
        state->max_height = max_height;
        apply_size_limits(widget, *state, fallback_minimum_of(window));
    });
}

void vuro_xaml_window_set_capture_excluded(VuroXamlWindow* window, int32_t flag) {
    entry_void("vuro_xaml_window_set_capture_excluded", [&] {
        TopLevelWidget* widget = top_level_of(window);
        if (WindowFrameState* state = widget != nullptr ? frame_state_of(widget) : nullptr)
            state->capture_excluded = flag != 0;
    });
}

void vuro_xaml_window_flash(VuroXamlWindow* window, int32_t critical) {
    entry_void("vuro_xaml_window_flash", [&] {
        TopLevelWidget* widget = top_level_of(window);
        if (widget == nullptr) return;
        // 0 asks until the window is activated; otherwise a short request stands for three flashes.
        QApplication::alert(widget, critical != 0 ? 0 : 3000);
    });
}

void vuro_xaml_window_activate(VuroXamlWindow* window) {
    entry_void("vuro_xaml_window_activate", [&] {
        TopLevelWidget* widget = top_level_of(window);
        if (widget == nullptr) return;
        // Clears the minimised flag alone, so a maximised or full-screen window comes back as it
        // was, where showNormal would lose that state.
        if (widget->isMinimized()) widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        show_in_front(widget);
    });
}

void vuro_xaml_window_post_close(VuroXamlWindow* window) {
    entry_void("vuro_xaml_window_post_close", [&] {
        // Queued: the close event reaches the window from the event loop,
        // and not at all once the window is gone.
        if (TopLevelWidget* widget = top_level_of(window))
            QMetaObject::invokeMethod(widget, "close", Qt::QueuedConnection);
    });
}

int32_t vuro_xaml_window_frame(VuroXamlWindow* window, VuroXamlWindowRect* out) {
    return entry("vuro_xaml_window_frame", 0, [&]() -> int32_t {
        TopLevelWidget* widget = top_level_of(window);
        // When there is no window the caller's rectangle is left untouched and the answer is 0.
        if (widget == nullptr || out == nullptr) return 0;
        // Includes the window manager's borders and title bar, in screen coordinates, unlike the
        // content size vuro_xaml_window_resize takes.
        const QRect frame = widget->frameGeometry();
        *out = VuroXamlWindowRect{double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
        return 1;
    });
}

void vuro_xaml_window_set_theme(VuroXamlWindow* window, int32_t theme) {
    entry_void("vuro_xaml_window_set_theme", [&] {
        TopLevelWidget* widget = top_level_of(window);
        WindowFrameState* state = widget != nullptr ? frame_state_of(widget) : nullptr;
        if (state == nullptr) return;
        state->window_theme = window_theme_from(theme);
        // The dereference holds because a widget was found above, which means the record is in the
        // registry. The theme is stored first, as the palette is chosen from it.
        apply_root_background(*live_record(window));
    });
}

void vuro_xaml_window_set_title(VuroXamlWindow* window, const char* title) {
    entry_void("vuro_xaml_window_set_title", [&] {
        TopLevelWidget* widget = top_level_of(window);
        // Unlike most calls here, which ignore a window that is gone, a title for no window is
        // treated as a program error.
        if (widget == nullptr) vuro::panic("no window to title");
        widget->setWindowTitle(shell_utf8_to_qstring(title));
    });
}

void vuro_xaml_window_show(VuroXamlWindow* window) {
    entry_void("vuro_xaml_window_show", [&] {
        TopLevelWidget* widget = top_level_of(window);
        if (widget == nullptr) vuro::panic("no window to show");
        // Also takes the window out of a minimised, maximised or full-screen state.
        widget->showNormal();
    });
}

void vuro_xaml_set_icon(VuroXamlWindow* window, const char* path) {
    entry_void("vuro_xaml_set_icon", [&] {
        TopLevelWidget* widget = top_level_of(window);
        const QString file = shell_utf8_to_qstring(path);
        if (widget == nullptr || file.isEmpty()) return;
        QPixmap image(file);
        // A file that does not load leaves both the window's icon and the small icon as they were.
        if (image.isNull()) return;
        const QIcon icon(image);
        widget->setWindowIcon(icon);
        // Later tray images without a picture of their own fall back to this icon; those already
        // drawn keep theirs until their image changes.
        set_app_small_icon(icon);
    });
}

}  // extern "C"
