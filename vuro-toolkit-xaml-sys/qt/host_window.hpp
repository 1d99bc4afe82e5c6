// Top-level window records on Qt. Every window the layer makes, the main
// window and each secondary window, is a top-level widget whose whole client
// area is the root canvas (the overlay layer that hosts covers and the
// bars); the content canvas, where the framework mounts its tree, is the
// root's child below the menu bar and toolbar. The main record lives until
// the process ends; destroying the main window leaves the record and its
// canvases. A secondary record lives until vuro_xaml_window_destroy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include "common/chrome.hpp"
#include "elements.hpp"
#include "vuro/xaml/types.h"

struct VuroXamlWindow {
    virtual ~VuroXamlWindow() = default;
    // The native window; null once destroyed.
    QPointer<QWidget> window;
    VuroCtx ctx = VURO_XAML_MAIN_WINDOW_CTX;
    std::shared_ptr<vuro::xaml::qt::ElementRef> root;
    std::shared_ptr<vuro::xaml::qt::ElementRef> content;
    QPointer<QMenuBar> menu_bar;
    // The window's toolbar, owned by the toolbar control; null without one.
    QPointer<QWidget> toolbar;
    // The last snapshot kept in memory, and the view of it that vuro_xaml_bytes_view hands out.
    std::string snapshot_png;
    VuroXamlBytes bytes{};
    // Drawings of the root canvas counted since a caller first asked; the
    // counter object lives on the root canvas.
    std::uint64_t drawn_frames = 0;
    QPointer<QObject> draw_counter;
};

namespace vuro::xaml::qt {

struct HostWindow final : VuroXamlWindow {
    ChromeSettings chrome;
    // Minimum client size from the constructor, used while the window has no limits of its own.
    QSize constructor_minimum;
    QPointer<QWidget> focus_sink;
    // The control the program took the keyboard from when it went to the sink.
    QPointer<QWidget> keyboard_left;
    double capture_offset_x = 0;
    double capture_offset_y = 0;
};

struct SecondaryWindow final : VuroXamlWindow {};

// The published main window record, or null.
HostWindow* main_window();

// The main window's keyboard goes to no control: its sink, which nothing
// reads and no key presses anything through. Given the control that gives
// the keyboard up, Tab and Shift+Tab step on from that control's place, as
// from the address field Escape leaves on a tab with no page to take it.
void focus_nowhere(HostWindow& window, QWidget* given_up = nullptr);

// Where Tab steps from while `focused` has the keyboard: the control the
// keyboard left for the sink, while it is still there to step from, else
// `focused` itself.
QWidget* tab_origin(QWidget* focused);

// The record behind a window pointer the caller passed, or null.
VuroXamlWindow* live_record(VuroXamlWindow* window);

// Reports the main window's content size to the main-size callback.
void report_main_size();

// Forgets the main window and its record (tests that need a fresh process state).
void forget_main_window_for_tests();

}  // namespace vuro::xaml::qt
