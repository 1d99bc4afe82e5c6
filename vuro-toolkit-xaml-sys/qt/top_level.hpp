// What every top-level window of the layer shares: the widget that turns
// the desktop's close, activation, state and size events into the layer's
// callbacks, the frame state it is made with, the stacking of its bars, and
// the theme of its root. Secondary windows are kept in a registry, in the
// order they were made, so theme changes and dialogs can find them.
#pragma once

#include <cstdint>
#include <vector>

#include <QIcon>
#include <QWidget>

#include "common/window_frame_state.hpp"
#include "host_window.hpp"

namespace vuro::xaml::qt {

class TopLevelWidget : public QWidget {
public:
    explicit TopLevelWidget(QWidget* owner = nullptr);

    // 0 normal, 1 minimised, 2 maximised, 3 full screen.
    std::int32_t window_state_code() const;

protected:
    virtual void on_close_request() = 0;
    virtual void on_activation(bool active) = 0;
    virtual void on_resized() = 0;

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Qt hands Tab up to the window, whose walk would land on a control the
    // framework keeps out of sight; the layer's walk passes over it.
    bool focusNextPrevChild(bool next) override;
};

// The dialog that holds a window, the last shown if several do, through any
// dialog over it; the window itself when none does.
QWidget* dialog_holding(QWidget* window);

// Shows the window in front with the keyboard, or the dialog holding it:
// asked to take the keyboard under its question, the window held it a
// moment before the question took it back, and a reader heard both.
void show_in_front(QWidget* window);

// The frame state of a window, or null.
WindowFrameState* frame_state_of(const QWidget* window);

// Places the menu bar, toolbar and content on the root; answers the content
// size in whole DIPs and reports a mode-1 window's title-bar inset.
QSize layout_window_bars(VuroXamlWindow& record);

// The strip a mode-1 window's content draws its title bar in, in DIPs: the
// caption strip, none in full screen and for other windows.
double title_bar_height(const QWidget* window);

// Reports a mode-1 window's title-bar inset when it moved.
void report_title_bar_inset(const QWidget* window, double inset);

// Gives the window the palette of its theme; its root paints the page colour.
void apply_root_background(VuroXamlWindow& record);

// Resizes a top-level window, and holds it at that size when fixed, so
// that the window manager keeps the size asked for at any scale.
void resize_top_level(QWidget* window, QSize size, bool fixed = false);

// Size limits: the frame state's when it has any, else the fallback; the
// bars' height is added to the height limits.
void apply_size_limits(QWidget* window, const WindowFrameState& state, QSize fallback_minimum);

// Pumps events, posted calls held back, until the window is on screen or the
// time is up. Only before the loop runs (the main window at start): inside an
// event handler the events it runs could delete what the handler still uses.
void wait_until_exposed(QWidget* window, int limit_ms);

// Moves a new window to its chrome position.
void place_window(QWidget* window, const ChromeSettings& chrome);

// The frame of a new secondary window at the default position: its size
// within the screen, over the main window (see secondary_window_box).
QRect default_secondary_frame(QSize requested);

// Live secondary windows, oldest first.
const std::vector<SecondaryWindow*>& secondary_windows();
void add_secondary_window(SecondaryWindow* record);
void remove_secondary_window(SecondaryWindow* record);

// Every live window record: the main window first.
std::vector<VuroXamlWindow*> window_records();

// Lays a secondary window out and reports its content size to the window size callback.
void relayout_secondary_window(SecondaryWindow& record);

// Takes the window off the registry, destroys it and frees the record.
void destroy_secondary_window(SecondaryWindow* record);

// The primary screen's pixels to a device-independent one (1 without a
// screen): what the constructors' sizes and the program's own icons are
// measured against, as the system's DPI is.
double primary_screen_scale();

// The icon of the last window icon that loaded; the notification area falls back to it.
const QIcon& app_small_icon();
void set_app_small_icon(const QIcon& icon);

// Live drag regions.
std::size_t drag_region_count();

// Lets left presses move and resize windows: on drag regions, on the title
// strip of a mode-1 window, on the edges of frameless windows. Installed once.
void install_window_press_filter();

// What a left press at `global` (screen coordinates) on `pressed` does to
// its window: moves it, resizes it by the edges, or nothing.
struct WindowPress {
    bool move = false;
    Qt::Edges resize;
};
WindowPress window_press(QWidget* pressed, QPointF global);

}  // namespace vuro::xaml::qt
