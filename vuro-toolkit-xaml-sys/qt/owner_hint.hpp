// An owned window's owner, told to the window manager: on X11 the window's
// WM_TRANSIENT_FOR names the owner, so the window manager keeps it above
// the owner and minimises and restores it with the owner. Qt is not told
// (its transient parent stays empty, so a dialog over the owner blocks only
// the owner), and Qt removes the property whenever it shows a window that
// has none, so it is set again after every show. Other platforms (Wayland,
// offscreen) have no such hint.
#pragma once

class QWidget;

namespace vuro::xaml::qt {

void apply_owner_hint(QWidget* window, QWidget* owner);

}  // namespace vuro::xaml::qt
