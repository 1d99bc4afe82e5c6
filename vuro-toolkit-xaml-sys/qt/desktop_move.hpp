// Bringing a window to the desktop (workspace) the person is looking at. A
// window manager grants a program's own activation request only to a
// window on the shown desktop (openbox marks one elsewhere as wanting
// attention, and nothing comes), so a window asked forward from another
// desktop is first asked onto the shown one, as a pager moves it. Off X11
// (Wayland, offscreen) nothing is done.
#pragma once

class QWidget;

namespace vuro::xaml::qt {

void move_to_shown_desktop(QWidget* window);

}  // namespace vuro::xaml::qt
