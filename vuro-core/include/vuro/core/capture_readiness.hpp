// Whether a capture of a window would show what the program changed before
// it asked. A backend that can tell installs a frame counter for the main
// window: how often its captured area has been drawn, with a way to ask for
// one more drawing. A capture revision first asked about is pinned to the
// count at that moment and asks for a drawing; it counts as rendered once
// the count has moved past the pin. A window that draws nothing within the
// wait is no longer waited for (answered as not tracked), so a window that
// cannot paint never holds a script until its deadline. User-interface
// thread only; each thread keeps its own pins.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

inline constexpr std::uint64_t kRenderCheckpointWaitMs = 2000;

// Points between a capture's edge and the window's content.
struct CaptureInset {
    double left = 0;
    double top = 0;
    friend bool operator==(const CaptureInset&, const CaptureInset&) = default;
};

struct CaptureServices {
    // Drawings of the main window so far, asking for one more when told to;
    // none while there is no window to count.
    SharedFn<std::optional<std::uint64_t>(bool request)> drawn_frames;
    // Where the content starts inside a capture of the main window; none
    // when the backend cannot tell.
    SharedFn<std::optional<CaptureInset>()> content_offset;
    // Milliseconds of a monotonic clock; empty reads the steady clock.
    SharedFn<std::uint64_t()> now_ms;
};

// Replaces this thread's services and forgets its pins.
void tree_set_capture_services(CaptureServices services);

enum class CaptureReadiness : std::uint8_t { NotYetRendered = 0, Rendered = 1, NotTracked = 2 };

// `window` none: the main window. A named window that is gone is blocked
// with "window is gone"; other windows are not tracked.
std::expected<CaptureReadiness, std::string> tree_capture_readiness(std::optional<NodeId> window,
                                                                    std::uint32_t revision);

// The main window's (left, top) inset of its content within a capture.
std::optional<CaptureInset> tree_window_chrome();

}  // namespace vuro
