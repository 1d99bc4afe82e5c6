/*
 * Qt's close, state and activation events enter through the widget's overrides, which look up the
 * window's frame state by its pointer and then call the subclass's hooks or the shared state
 * reports. Layout goes from the window's rectangle through layout_bars to the children's geometry
 * and writes content_offset back into the frame state. The size limits read that offset, so a
 * layout has to run before limits that should count the bars. Window records come from the main
 * window and a static list of secondary ones, and live_record checks a pointer against both.
 */
#include "top_level.hpp"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "caption_buttons.hpp"
#include "common/bar_layout.hpp"
#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "dispatcher.hpp"
#include "first_focus.hpp"
#include "key_filter.hpp"
#include "taskbar_hint.hpp"
#include "theme.hpp"

namespace vuro::xaml::qt {

namespace {

QWidget* widget_or_null(const std::shared_ptr<ElementRef>& ref) { return ref ? ref->widget() : nullptr; }

// The list does not own its records: one must be removed before it is freed, or live_record would
// go on accepting its address.
std::vector<SecondaryWindow*>& secondary_list() {
    static std::vector<SecondaryWindow*> list;
    return list;
}

}  // namespace

TopLevelWidget::TopLevelWidget(QWidget* owner) : QWidget(owner, Qt::Window) {}

// The order of the tests matters, because Qt's window states are flags that combine: a minimised
// full-screen window answers 1, and one that went to full screen from maximised answers 3, not 2.
std::int32_t TopLevelWidget::window_state_code() const {
    if (isMinimized()) return 1;
    if (isFullScreen()) return 3;
    if (isMaximized()) return 2;
    return 0;
}

void TopLevelWidget::closeEvent(QCloseEvent* event) {
    // The layer never closes a window on a close request; the framework decides.
    event->ignore();
    // A window that may not be closed swallows the request here; a window without a frame state
    // still reports it.
    const WindowFrameState* state = frame_state_of(this);
    if (state != nullptr && !state->closable) return;
    on_close_request();
}

void TopLevelWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // As on the desktop the layer stands for, a window a dialog holds
        // hands its activation on to the dialog, whether the program or the
        // window manager (for a click on it) activated it: Qt would drop its
        // keys while the dialog stayed up, unanswered by Escape or Enter.
        QWidget* holder = isActiveWindow() ? dialog_holding(this) : this;
        // When the window has just lost its activation, holder is the window itself, so both
        // branches are passed over and the loss is simply reported below.
        if (holder != this) {
            // Delayed until control is back in the event loop, so the activation does not change
            // again inside this event. With the dialog as the timer's context, Qt drops the call
            // if the dialog is destroyed first.
            QTimer::singleShot(0, holder, [holder] {
                holder->raise();
                holder->activateWindow();
            });
        } else if (isActiveWindow()) {
            give_first_focus_once_active(this);
        }
        on_activation(isActiveWindow());
    }
    // set_state brackets its own changes with begin_change and end_change on this same object.
    if (event->type() == QEvent::WindowStateChange) window_state_reports().report(this, window_state_code());
}

void TopLevelWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sent before the window is mapped: the hint goes in with it.
    const WindowFrameState* state = frame_state_of(this);
    // This runs on each show, so a window that set_window_flag hid and showed again gets its hint
    // again.
    if (state != nullptr && state->hidden_from_taskbar) apply_skip_taskbar_hint(this, true, false);
}

void TopLevelWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    on_resized();
}

bool TopLevelWidget::focusNextPrevChild(bool next) { return focus_next_in_window(this, next); }

// Goes down one level of ownership per pass, the last matching child winning. With a visible modal
// A over the window and a visible modal B owned by A, the passes find A, then B, then nothing, and
// B is the answer. The window must not be null.
QWidget* dialog_holding(QWidget* window) {
    for (;;) {
        QWidget* holder = nullptr;
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() && child->isVisible() && child->isModal()) holder = child;
        }
        if (holder == nullptr) return window;
        window = holder;
    }
}

void show_in_front(QWidget* window) {
    window->show();
    window->raise();
    QWidget* front = dialog_holding(window);
    // Raised after the window, so that the dialog ends up above it; the activation is then asked
    // for once, for whichever is in front.
    if (front != window) front->raise();
    front->activateWindow();
}

WindowFrameState* frame_state_of(const QWidget* window) { return window_frame_states().find(window); }

// Two units meet here. The client size goes in as physical pixels, so a window 800 DIPs wide goes
// in as 1200 at 150%, while the bars' heights stay in DIPs as their size hints give them. The
// content size is turned back into DIPs before it is used.
QSize layout_window_bars(VuroXamlWindow& record) {
    QWidget* window = record.window.data();
    QWidget* root = widget_or_null(record.root);
    QWidget* content = widget_or_null(record.content);
    // Without a window or a root the answer is Qt's invalid size (-1, -1). A missing content
    // widget does not stop the layout: the bars are still placed and the size answered.
    if (window == nullptr || root == nullptr) return {};
    root->setGeometry(window->rect());
    WindowFrameState* state = frame_state_of(window);
    const double scale = window->devicePixelRatioF();
    BarLayoutInput input;
    input.mode = state != nullptr ? state->mode : 0;
    input.client_width = window->width() * scale;
    input.client_height = window->height() * scale;
    input.scale = scale;
    input.title_bar = title_bar_height(window);
    QMenuBar* menu_bar = record.menu_bar.data();
    QWidget* toolbar = record.toolbar.data();
    // The heights stay unset for a missing bar; the dereferences further down stand behind the
    // same null tests.
    if (menu_bar != nullptr) input.menu_height = menu_bar->sizeHint().height();
    if (toolbar != nullptr) input.toolbar_height = toolbar->sizeHint().height();
    const BarLayout layout = layout_bars(input);
    const int bar_width = static_cast<int>(std::lround(layout.bar_width));
    if (menu_bar != nullptr)
        menu_bar->setGeometry(0, static_cast<int>(layout.menu_top), bar_width, static_cast<int>(*input.menu_height));
    if (toolbar != nullptr)
        toolbar->setGeometry(0, static_cast<int>(layout.toolbar_top), bar_width,
                             static_cast<int>(*input.toolbar_height));
    // Kept in physical pixels: readers divide it by the device pixel ratio, so 48 at 150% counts
    // as 32 DIPs.
    if (state != nullptr) state->content_offset = layout.content_offset;
    const QSize size(report_dips(layout.content_width, scale), report_dips(layout.content_height, scale));
    if (content != nullptr) content->setGeometry(0, static_cast<int>(layout.content_top), size.width(), size.height());
    place_caption_buttons(record, input.title_bar);
    // Reported last, so a callback that looks at the window finds the bars, content and caption
    // buttons already placed.
    if (layout.inset) report_title_bar_inset(window, *layout.inset);
    return size;
}

double title_bar_height(const QWidget* window) {
    const WindowFrameState* state = frame_state_of(window);
    if (state == nullptr || state->mode != 1 || window->isFullScreen()) return 0;
    return caption_strip_height;
}

void report_title_bar_inset(const QWidget* window, double inset) {
    WindowFrameState* state = frame_state_of(window);
    auto callback = window_callbacks().inset;
    if (state == nullptr || state->mode != 1 || callback == nullptr) return;
    // Asked after the callback test, so an inset is not taken as reported while there is nobody to
    // tell.
    if (!take_title_bar_inset(*state, inset)) return;
    // Copied out first, so that making the call does not depend on the frame state.
    const VuroCtx ctx = state->ctx;
    run_callback("inset callback", [&] { callback(ctx, inset); });
}

void apply_root_background(VuroXamlWindow& record) {
    QWidget* root = widget_or_null(record.root);
    if (root == nullptr || record.window.isNull()) return;
    const bool dark = window_is_dark(frame_state_of(record.window.data()), shell_effective_dark());
    apply_window_palette(record.window.data(), dark);
    // Has Qt fill the root from its palette before it paints; the update schedules that repaint
    // for the new colours.
    root->setAutoFillBackground(true);
    root->update();
}

void resize_top_level(QWidget* window, QSize size, bool fixed) {
    // Scaled, Qt asks the window manager for sizes in steps of one DIP
    // counted from no base, and rounds that step to whole pixels: two at
    // 150%, where a window of an odd number of pixels lost one and content
    // fitted to it showed a scroll bar. Counted from the size asked for,
    // the steps keep it.
    window->setBaseSize(size);
    // A fixed size sets the minimum and the maximum together, and both stay until
    // apply_size_limits replaces them. A plain resize is bounded by whatever limits are in force.
    if (fixed) {
        window->setFixedSize(size);
    } else {
        window->resize(size);
    }
}

void apply_size_limits(QWidget* window, const WindowFrameState& state, QSize fallback_minimum) {
    // The present size becomes both limits and the stored ones are left alone. Once the window is
    // resizable again, the calls below replace both and so lift the hold.
    if (!state.resizable) {
        window->setFixedSize(window->size());
        return;
    }
    const double offset = state.content_offset / window->devicePixelRatioF();
    // Zero or less means no limit, and then the bars are not added either. A minimum height of 300
    // with an offset of 48 pixels at 150% gives 332.
    auto limit = [](double value, double extra, int none) {
        return value > 0 ? static_cast<int>(std::lround(value + extra)) : none;
    };
    // An empty fallback is Qt's (-1, -1), which Qt refuses with a warning.
    QSize minimum = fallback_minimum.expandedTo(QSize(0, 0));
    // One limit of the state's own is enough to drop the whole fallback: a minimum left at zero
    // then becomes 0, not the fallback's value.
    if (state.has_limits()) minimum = QSize(limit(state.min_width, 0, 0), limit(state.min_height, offset, 0));
    window->setMinimumSize(minimum);
    window->setMaximumSize(limit(state.max_width, 0, QWIDGETSIZE_MAX),
                           limit(state.max_height, offset, QWIDGETSIZE_MAX));
}

void wait_until_exposed(QWidget* window, int limit_ms) {
    Dispatcher* dispatcher = Dispatcher::instance();
    if (dispatcher == nullptr) return;
    // Holds the posted calls back until the function returns, by whichever path.
    Dispatcher::Wait hold_posted_calls;
    QElapsedTimer clock;
    clock.start();
    // The time is looked at between steps, so a long step can overrun the limit.
    while (clock.elapsed() < limit_ms) {
        // Fetched anew on each pass, because the native window may not exist yet and the events
        // just run can change it.
        QWindow* handle = window->windowHandle();
        if (handle != nullptr && handle->isExposed()) return;
        dispatcher->pump_step();
    }
}

// Position 2 takes the given coordinates and 1 centres the window; other values leave its place
// alone. Centring uses the screen of another active window, then the main window's, then the
// primary one, and gives up without a screen.
void place_window(QWidget* window, const ChromeSettings& chrome) {
    if (chrome.position == 2) {
        window->move(static_cast<int>(std::lround(chrome.x)), static_cast<int>(std::lround(chrome.y)));
        return;
    }
    if (chrome.position != 1) return;
    QScreen* screen = nullptr;
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != window)
        screen = active->screen();
    if (screen == nullptr && main_window() != nullptr && main_window()->window && main_window()->window != window)
        screen = main_window()->window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize outer = window->frameGeometry().size();
    // Centres the outer frame, borders included, in the area the desktop leaves free. An 800 by
    // 600 frame in a 1920 by 1040 area at the origin goes to (560, 220).
    window->move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

QRect default_secondary_frame(QSize requested) {
    const QWidget* owner = main_window() != nullptr ? main_window()->window.data() : nullptr;
    // A hidden main window counts as none: the primary screen is used and there is no box to place
    // the new window over.
    if (owner != nullptr && !owner->isVisible()) owner = nullptr;
    QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return {QPoint(), requested};
    const auto box_of = [](const QRect& rect) { return WindowBox{rect.x(), rect.y(), rect.width(), rect.height()}; };
    WindowBox owner_box;
    // The window's own frame, as the window system last told it: the widget's
    // copy of the frame is taken at its last move or resize, and a window
    // manager that changes the frame's borders after the resize (as openbox
    // does on maximising) leaves that copy with the old borders.
    if (owner != nullptr) {
        const QWindow* handle = owner->windowHandle();
        owner_box = box_of(handle != nullptr ? handle->frameGeometry() : owner->frameGeometry());
    }
    const WindowBox box =
        secondary_window_box(requested.width(), requested.height(), owner != nullptr ? &owner_box : nullptr,
                             box_of(screen->availableGeometry()));
    return {box.x, box.y, box.width, box.height};
}

const std::vector<SecondaryWindow*>& secondary_windows() { return secondary_list(); }

void add_secondary_window(SecondaryWindow* record) { secondary_list().push_back(record); }

void remove_secondary_window(SecondaryWindow* record) { std::erase(secondary_list(), record); }

// Answers a copy, so windows can be added or removed while a caller walks it, though a pointer in
// it can then go stale.
std::vector<VuroXamlWindow*> window_records() {
    std::vector<VuroXamlWindow*> records;
    if (HostWindow* host = main_window()) records.push_back(host);
    for (SecondaryWindow* record : secondary_list()) records.push_back(record);
    return records;
}

// Compares addresses without reading through the pointer, so a record that has already been freed
// can be asked about.
VuroXamlWindow* live_record(VuroXamlWindow* window) {
    if (window == nullptr) return nullptr;
    if (window == main_window()) return window;
    const auto& list = secondary_list();
    return std::find(list.begin(), list.end(), window) != list.end() ? window : nullptr;
}

}  // namespace vuro::xaml::qt

namespace vuro::xaml::qt {

namespace {

QIcon& small_icon() {
    static QIcon icon;
    return icon;
}

}  // namespace

// A ratio of zero or less also becomes 1, so callers can scale by the answer without a test.
double primary_screen_scale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
}

const QIcon& app_small_icon() { return small_icon(); }
void set_app_small_icon(const QIcon& icon) { small_icon() = icon; }

}  // namespace vuro::xaml::qt
