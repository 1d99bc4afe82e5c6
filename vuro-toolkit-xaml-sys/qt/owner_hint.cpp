/*
 * Writes the owner's native window id into a property of the owned window, and does nothing
 * without an X connection or either widget.
 */
#include "owner_hint.hpp"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>

#include "x11.hpp"

namespace vuro::xaml::qt {

void apply_owner_hint(QWidget* window, QWidget* owner) {
    xcb_connection_t* connection = x11_connection();
    if (connection == nullptr || window == nullptr || owner == nullptr) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto owner_id = static_cast<xcb_window_t>(owner->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &owner_id);
    // xcb buffers requests; without the flush the change could wait unsent.
    xcb_flush(connection);
}

}  // namespace vuro::xaml::qt
