// The window-chrome record read into settings: unknown modes and positions
// fall back to their defaults, the material is chosen only when explicitly
// enabled, and a null record means the standard resizable frame at the
// system's default position.
#pragma once

#include <cstdint>

#include "vuro/xaml/types.h"

namespace vuro::xaml {

enum class Material { None, MainWindow, Transient, Tabbed };

struct ChromeSettings {
    std::int32_t mode = 0;  // 0 standard, 1 content-drawn title bar, 2 frameless
    Material material = Material::None;
    bool keep_frame = true;
    bool resizable = true;
    std::int32_t position = 0;  // 0 default, 1 centred, 2 at (x, y)
    double x = 0;
    double y = 0;
};

ChromeSettings resolve_chrome(const VuroXamlChrome* chrome);

// Whether a new main window's given size is its outer size (frame
// included) rather than its client size: when VURO_CAPTURE_SCALE holds a
// value (captures need exact outer sizes) and for frameless windows.
bool given_size_is_outer(const char* capture_scale, std::int32_t mode);

// The system backdrop type a material stands for: main 2, transient 3, tabbed 4; none 0.
std::int32_t backdrop_type(Material material);

struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowBox&, const WindowBox&) = default;
};

// Where a secondary window at the default position opens: never larger than
// the screen's free area, centred over its owner (the main window) when one
// is shown, else over that area, and kept inside the area. Placed here, not
// by a window manager, which a bare X server does not have.
WindowBox secondary_window_box(int width, int height, const WindowBox* owner, const WindowBox& area);

}  // namespace vuro::xaml
