// The main host window on Qt: a top-level widget whose whole client area is
// the root canvas (the overlay layer that hosts covers); the content canvas,
// where the framework mounts its tree, is the root's first child at (0, 0)
// and follows the root's size. The record lives until the process ends;
// destroying the window leaves the record and its canvases.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "common/chrome.hpp"
#include "elements.hpp"
#include "vuro/xaml/types.h"

struct VuroXamlWindow {
    virtual ~VuroXamlWindow() = default;
    // The native window; null once destroyed.
    QPointer<QWidget> window;
};

namespace vuro::xaml::qt {

struct HostWindow final : VuroXamlWindow {
    ChromeSettings chrome;
    // Linux has no system backdrop: the material asked for is kept, never applied.
    bool backdrop_applied = false;
    std::shared_ptr<ElementRef> root;
    std::shared_ptr<ElementRef> content;
    QPointer<QWidget> focus_sink;
    double capture_offset_x = 0;
    double capture_offset_y = 0;
    VuroXamlBytes bytes{};
};

// The published main window record, or null.
HostWindow* main_window();

// Re-applies the page background of the main window's root canvas.
void refresh_root_background();

// Forgets the main window and its record (tests that need a fresh process state).
void forget_main_window_for_tests();

}  // namespace vuro::xaml::qt
