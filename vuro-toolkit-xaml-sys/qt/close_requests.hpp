// A window manager's close request (WM_DELETE_WINDOW, its close button)
// reaches a top-level window even while a window-modal dialog is over it:
// Qt drops such a request for a blocked window, so a person's close button,
// or a session that closes its windows, did nothing while a page's alert or
// the download question was up. The request takes the window's own close
// path, where the framework decides. Off X11 there is nothing to install.
#pragma once

namespace vuro::xaml::qt {

// Once, after the application exists.
void install_close_request_filter();

}  // namespace vuro::xaml::qt
