/*
 * Compares the desktop number held on the root window with the one held on the given window and,
 * where they differ, sends the root a client message asking for the move. Both numbers come from
 * cardinal(), which waits for the X server's reply. If the connection, an atom or either property
 * is missing, the call ends with nothing sent.
 */
#include "desktop_move.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>
#include <QWidget>

#include "x11.hpp"

namespace vuro::xaml::qt {

namespace {

// A window on this desktop number is on every desktop.
constexpr std::uint32_t every_desktop = 0xFFFFFFFF;
constexpr std::uint32_t source_application = 1;

struct Free {
    void operator()(void* reply) const { std::free(reply); }
};

// The length of 1 counts 32-bit units, so at most four bytes come back. An absent property has
// type none and fails the type test.
std::optional<std::uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1);
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

}  // namespace

void move_to_shown_desktop(QWidget* window) {
    xcb_connection_t* connection = x11_connection();
    // This test comes before winId(), which would otherwise create a native window for a widget
    // that has none.
    if (connection == nullptr || !window->testAttribute(Qt::WA_WState_Created)) return;
    const xcb_atom_t shown_atom = x11_atom(connection, "_NET_CURRENT_DESKTOP");
    const xcb_atom_t desktop_atom = x11_atom(connection, "_NET_WM_DESKTOP");
    if (shown_atom == XCB_ATOM_NONE || desktop_atom == XCB_ATOM_NONE) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Without a window manager that keeps desktops neither is set.
    const auto shown = cardinal(connection, root, shown_atom);
    const auto own = cardinal(connection, id, desktop_atom);
    // With 2 shown, a window on 0 gets a request for 2.
    if (!shown || !own || *own == *shown || *own == every_desktop) return;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = desktop_atom;
    request.data.data32[0] = *shown;
    request.data.data32[1] = source_application;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    // No reply is awaited here, so without the flush the event could stay in xcb's output buffer.
    xcb_flush(connection);
}

}  // namespace vuro::xaml::qt
