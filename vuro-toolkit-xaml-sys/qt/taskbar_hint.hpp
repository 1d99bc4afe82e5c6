// Keeping a window off the taskbar: on X11 the window-manager state
// _NET_WM_STATE_SKIP_TASKBAR. A window not yet mapped carries it in its
// state property, which the window manager reads when it maps the window
// (Qt keeps what it finds there); a mapped one asks the window manager. The
// window manager drops the state when a window is withdrawn, so it is set
// again each time the window is shown. Other platforms (Wayland, offscreen)
// have no such hint and the request only stays in the frame state.
#pragma once

#include <optional>

class QWidget;

namespace vuro::xaml::qt {

// `mapped`: the window is on screen now; otherwise it is about to be.
void apply_skip_taskbar_hint(QWidget* window, bool skip, bool mapped);

// Whether the window's state property carries the hint on the X server;
// none off X11 (tests).
std::optional<bool> skip_taskbar_hint_for_tests(QWidget* window);

}  // namespace vuro::xaml::qt
