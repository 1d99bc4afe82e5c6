// Windows as the tree host opens and commands them: the description of a
// window to open, the commands applied to an open one and the answer of an
// open request. Sizes and positions are in device-independent pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/spec/color.hpp"

namespace vuro {

struct WindowSpec {
    std::string title;
    double width = 0;
    double height = 0;
    std::optional<Rect> frame;
    std::optional<std::string> id;         // a second open with the same id activates the first window
    std::optional<std::string> frame_key;  // where the window's frame is remembered
    bool fit_to_content = false;           // after the first layout, shrink the root's height to the content
    std::uint8_t owned = 0;                // fixed size, owned by the main window, no menu bar; auxiliary
};

// Creation props of a "vuro.cover" node. The window registry sets `sheet`
// when the main window was wide enough for a sheet.
struct CoverProps {
    std::uint8_t sheet = 0;        // presented as a sheet: Escape dismisses it, it reads as a dialog
    std::uint8_t half_height = 0;  // the window's lower half, dismissed by its own piece
    std::uint8_t large = 0;        // a large sheet; Escape dismisses it too
    std::uint8_t animation = 0;    // of the full-window presentation; the native view's to read
};
// Props update of a "vuro.cover" node: show, show over a colour, nothing, hide.
// A show may name the rectangle, in window coordinates, that the content is
// anchored to; an all-zero one means the whole window, none the view's own choice.
struct CoverUpdate {
    struct ShowPage {
        std::optional<Rect> anchor;
    };
    struct ShowColor {
        Color color;
        std::optional<Rect> anchor;
    };
    struct Keep {};
    struct Hide {};
    std::variant<ShowPage, ShowColor, Keep, Hide> value;
};

struct WindowCommand {
    struct SetState {
        std::uint8_t state = 0;
    };  // 0 normal, 1 minimised, 2 maximised, 3 full screen
    struct ExcludeFromCapture {
        bool on = false;
    };
    struct MoveResize {
        std::optional<std::pair<double, double>> position;
        std::optional<Size> size;
    };
    struct SetSizeLimits {
        std::optional<Size> minimum;
        std::optional<Size> maximum;
    };
    struct KeepOnTop {
        bool on = false;
    };
    struct Reserved {};
    struct HideFromTaskbar {
        bool on = false;
    };
    struct Resizable {
        bool on = false;
    };
    struct Minimizable {
        bool on = false;
    };
    struct Maximizable {
        bool on = false;
    };
    struct Closable {
        bool on = false;
    };
    struct Visible {
        bool on = false;
    };
    struct SetTheme {
        std::uint8_t theme = 0;
    };  // 0 light, 1 dark, 2 follow the system
    struct Flash {
        bool until_foreground = false;
    };
    std::variant<SetState, ExcludeFromCapture, MoveResize, SetSizeLimits, KeepOnTop, Reserved, HideFromTaskbar,
                 Resizable, Minimizable, Maximizable, Closable, Visible, SetTheme, Flash>
        value;
};

struct OpenWindowResult {
    struct Opened {
        NodeId root;
    };
    struct Pending {
        NodeId root;
    };
    struct Failed {};
    std::variant<Opened, Pending, Failed> value;
};

}  // namespace vuro
