// Resize edges of a frameless window: which edge or corner a point of the
// window's outer rectangle falls on, with the desktop's codes (10 left,
// 11 right, 12 top, 13 top-left, 14 top-right, 15 bottom, 16 bottom-left,
// 17 bottom-right), or 0 inside. Only a resizable window that is neither
// maximised nor in full screen has edges.
#pragma once

#include <cstdint>

namespace vuro::xaml {

struct EdgeProbe {
    double left = 0, top = 0, right = 0, bottom = 0;  // the outer rectangle, right and bottom excluded
    double x = 0, y = 0;
    double side_band = 0;  // width of the left and right bands
    double top_band = 0;   // height of the top and bottom bands
    bool resizable = true;
    bool maximized = false;
};

std::int32_t frameless_edge(const EdgeProbe& probe);

}  // namespace vuro::xaml
