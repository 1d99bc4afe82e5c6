/*
 * Sets or clears the skip-taskbar state of one window over XCB, by one of two routes. Both start
 * by looking up the two atoms; a mapped window then leads to a client message sent to the root
 * window, while an unmapped one has its state property read, edited and written back whole. The
 * test query reads the property through the same helper, so it sees what the server holds rather
 * than what was last asked for. Without an X11 connection nothing is sent and the query has no
 * answer.
 */
#include "taskbar_hint.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>

#include "x11.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr std::uint32_t remove_state = 0;
constexpr std::uint32_t add_state = 1;
constexpr std::uint32_t source_application = 1;

// XCB allocates replies with malloc, so the unique_ptr needs free here instead of its default
// delete.
struct Free {
    void operator()(void* reply) const { std::free(reply); }
};

struct StateAtoms {
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skip_taskbar = XCB_ATOM_NONE;
};

StateAtoms state_atoms(xcb_connection_t* connection) {
    return {x11_atom(connection, "_NET_WM_STATE"), x11_atom(connection, "_NET_WM_STATE_SKIP_TASKBAR")};
}

std::vector<xcb_atom_t> window_states(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    // The length limit counts 32-bit units, so at most 1024 atoms are read.
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // A failed request, an unset property and one of another type all count as no states.
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return {};
    const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 12 bytes make three atoms.
    return {states, states + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t)};
}

xcb_window_t screen_root_of(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

}  // namespace

void apply_skip_taskbar_hint(QWidget* window, bool skip, bool mapped) {
    xcb_connection_t* connection = x11_connection();
    if (connection == nullptr) return;
    // winId() creates the native window if there is none yet, so the property can be set before
    // the first show.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const StateAtoms atoms = state_atoms(connection);
    if (atoms.state == XCB_ATOM_NONE || atoms.skip_taskbar == XCB_ATOM_NONE) return;
    if (mapped) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = id;
        request.type = atoms.state;
        request.data.data32[0] = skip ? add_state : remove_state;
        request.data.data32[1] = atoms.skip_taskbar;
        request.data.data32[3] = source_application;
        // The window manager listens on the root with these masks; data32[2] stays zero because
        // only one state is changed.
        xcb_send_event(connection, 0, screen_root_of(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
    } else {
        std::vector<xcb_atom_t> states = window_states(connection, id, atoms.state);
        // Replacing the property overwrites the whole list, so the other states are carried over;
        // erasing before adding keeps the atom from appearing twice.
        std::erase(states, atoms.skip_taskbar);
        if (skip) states.push_back(atoms.skip_taskbar);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    }
    // XCB buffers requests, and nothing here waits for a reply that would push them out.
    xcb_flush(connection);
}

std::optional<bool> skip_taskbar_hint_for_tests(QWidget* window) {
    xcb_connection_t* connection = x11_connection();
    if (connection == nullptr) return std::nullopt;
    const StateAtoms atoms = state_atoms(connection);
    const std::vector<xcb_atom_t> states =
        window_states(connection, static_cast<xcb_window_t>(window->winId()), atoms.state);
    return std::find(states.begin(), states.end(), atoms.skip_taskbar) != states.end();
}

}  // namespace vuro::xaml::qt
