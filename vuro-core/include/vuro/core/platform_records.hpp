// Records of the platform services the tree host passes between its callers
// and the toolkit: taskbar, notification icon, jump list, sharing, text
// metrics, offscreen drawings and monitors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/core/geometry.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/spec/canvas.hpp"

namespace vuro {

struct TaskbarProgress {
    std::uint8_t state = 0;  // 0 none, 1 indeterminate, 2 normal, 3 paused, 4 error
    double fraction = 0;     // read in states 2 to 4
};

// A named symbol, told apart from an image name.
struct StatusSymbol {
    std::string name;
    friend bool operator==(const StatusSymbol&, const StatusSymbol&) = default;
};

// One notification-area icon; icons are told apart by their id.
struct StatusIcon {
    // Nothing (the application's own icon), a named symbol, or an image name.
    std::variant<std::monostate, StatusSymbol, std::string> icon;
    std::string tooltip;  // empty shows the title
    std::vector<MenuItem> menu;
    std::string id = "main";
    std::string title;
    std::uint64_t action = 0;         // reported on activation; 0 opens the menu instead
    std::uint8_t template_image = 0;  // non-zero tints the image to the panel's text colour
};

struct JumpListTask {
    std::vector<std::string> fields;  // joined by newlines for the native layer
};

struct ShareRequest {
    std::string title;
    std::string text;
};

// Four pairs of 64-bit floats as the native text measurement fills them.
struct TextMetrics {
    double values[8] = {};
};

// A drawing to rasterise offscreen and the size to render it at.
struct CanvasDrawing {
    std::vector<CanvasCommand> commands;
    double width = 0;
    double height = 0;
};

struct VectorBitmapRequest {
    std::uint64_t token = 0;
    std::uint64_t image_id = 0;
    std::string commands;  // the drawing-command text
    double width = 0;
    double height = 0;
    double scale = 1;
};

struct MonitorInfo {
    Rect bounds;
    Rect work_area;
    double scale = 1.0;
    std::string name;
};

}  // namespace vuro
