// The X connection the application uses and its atoms, for the few things
// Qt leaves to a program on X11 (window hints, close requests, input marks,
// the clipboard manager).
#pragma once

#include <xcb/xcb.h>

namespace vuro::xaml::qt {

// The application's X connection; null off X11 or before the application.
xcb_connection_t* x11_connection();

// The atom of the name on the connection's server; XCB_ATOM_NONE when the
// server does not answer.
xcb_atom_t x11_atom(xcb_connection_t* connection, const char* name);

}  // namespace vuro::xaml::qt
