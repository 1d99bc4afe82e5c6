/*
 * Passes this process's copied text and HTML to the X11 clipboard manager, so that the copy can
 * outlive the process. hand_clipboard_to_manager takes the contents out of Qt, opens a second
 * connection with a window of its own and gets a server time for it. Handover then takes the
 * clipboard with that window, asks the manager to save, and serves the manager's requests until it
 * reports back or the deadline passes. The two waiting loops read the same event queue, so the
 * time must be fetched before the clipboard is taken. Each loop has a deadline of its own.
 */
#include "clipboard_handover.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "x11.hpp"

namespace vuro::xaml::qt {

namespace {

// As long as Qt itself waits for a manager at its end.
constexpr std::chrono::milliseconds kHandoverDeadline{5000};

// XCB allocates replies and events with malloc, so they must go back through free and not delete.
struct Free {
    void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using Reply = std::unique_ptr<T, Free>;

// xcb_connect returns an object even when it fails, and that one has to be disconnected too; the
// owning pointer covers the early returns.
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// atoms_of fills this by position, so a new atom must go in the same place in both.
struct Atoms {
    xcb_atom_t clipboard, manager, save_targets, targets, multiple, atom_pair, utf8, text, plain_utf8, plain, html,
        saved, stamp;
};

Atoms atoms_of(xcb_connection_t* connection) {
    return {x11_atom(connection, "CLIPBOARD"),
            x11_atom(connection, "CLIPBOARD_MANAGER"),
            x11_atom(connection, "SAVE_TARGETS"),
            x11_atom(connection, "TARGETS"),
            x11_atom(connection, "MULTIPLE"),
            x11_atom(connection, "ATOM_PAIR"),
            x11_atom(connection, "UTF8_STRING"),
            x11_atom(connection, "TEXT"),
            x11_atom(connection, "text/plain;charset=utf-8"),
            x11_atom(connection, "text/plain"),
            x11_atom(connection, "text/html"),
            x11_atom(connection, "_VURO_CLIPBOARD_SAVED"),
            x11_atom(connection, "_VURO_CLIPBOARD_TIME")};
}

// A failed request reads the same as a selection without an owner.
xcb_window_t selection_owner(xcb_connection_t* connection, xcb_atom_t selection) {
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_NONE);
}

// The copy as this process holds it: what the manager is given.
struct Copied {
    std::string text;
    std::string html;
};

class Handover {
public:
    // The server gives its limit in units of four bytes, and 64 bytes are kept back for the
    // request's header. A limit of 65,535 units allows 262,140 - 64 = 262,076 bytes of contents.
    Handover(xcb_connection_t* connection, const Atoms& atoms, Copied copied)
        : connection_(connection), atoms_(atoms), copied_(std::move(copied)) {
        // Larger contents would have to go in pieces (INCR); those are not handed over.
        limit_ = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4 - 64;
    }

    // Whether the manager answered before the deadline.
    bool run(xcb_window_t window, xcb_timestamp_t time) {
        window_ = window;
        // The request has no reply, and the server ignores it if the time is older than the last
        // change of owner. Asking for the owner afterwards is how a refusal shows.
        xcb_set_selection_owner(connection_, window, atoms_.clipboard, time);
        if (selection_owner(connection_, atoms_.clipboard) != window) return false;
        // A manager reads the targets to keep from the property, and keeps all the owner offers without one.
        xcb_delete_property(connection_, window, atoms_.saved);
        // The manager first asks for the clipboard's contents through requests to this window, and
        // sends the notification for this conversion when it is done.
        xcb_convert_selection(connection_, window, atoms_.manager, atoms_.save_targets, atoms_.saved, time);
        // XCB buffers requests; unsent, they would leave the loop waiting for an answer to
        // nothing.
        xcb_flush(connection_);
        const auto deadline = std::chrono::steady_clock::now() + kHandoverDeadline;
        while (true) {
            // The queue is emptied before sleeping: events XCB has already read no longer make the
            // socket readable, so poll would sleep past them.
            while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
                const Reply<xcb_generic_event_t> event(raw);
                // The top bit marks events sent by another client, as a selection's notification
                // is: 159 becomes 31, XCB_SELECTION_NOTIFY.
                const std::uint8_t kind = event->response_type & 0x7f;
                if (kind == XCB_SELECTION_REQUEST) {
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
                } else if (kind == XCB_SELECTION_NOTIFY) {
                    const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
                    // The property is not looked at, so a manager that declines also ends the wait
                    // with true.
                    if (notify->selection == atoms_.manager) return true;
                }
            }
            if (xcb_connection_has_error(connection_) != 0) return false;
            // Worked out anew each round, so a stream of events cannot stretch the wait.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
            (void)::poll(&ready, 1, static_cast<int>(left.count()));
        }
    }

private:
    // Contents over the limit are left out here, and since put checks against this list they are
    // refused as well. The text is never empty, as the caller returns early without one.
    std::vector<xcb_atom_t> offered() const {
        std::vector<xcb_atom_t> list{atoms_.targets, atoms_.multiple};
        if (copied_.text.size() <= limit_)
            list.insert(list.end(), {atoms_.utf8, atoms_.plain_utf8, atoms_.text, atoms_.plain});
        if (!copied_.html.empty() && copied_.html.size() <= limit_) list.push_back(atoms_.html);
        return list;
    }

    // Writes the target's contents to the property; false for a target not offered.
    bool put(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
        if (target == atoms_.targets) {
            const std::vector<xcb_atom_t> list = offered();
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(list.size()), list.data());
            return true;
        }
        const std::vector<xcb_atom_t> list = offered();
        // MULTIPLE is listed but handled by put_each, so one nested inside another is refused.
        if (target == atoms_.multiple || std::find(list.begin(), list.end(), target) == list.end()) return false;
        const std::string& data = target == atoms_.html ? copied_.html : copied_.text;
        // The text as UTF-8 throughout: TEXT leaves the encoding to the owner.
        const xcb_atom_t type =
            target == atoms_.html || target == atoms_.plain_utf8 || target == atoms_.plain ? target : atoms_.utf8;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                            static_cast<std::uint32_t>(data.size()), data.data());
        return true;
    }

    // The property lists pairs of a target and the property to put it in. A target that cannot be
    // given is replaced by none and the list is written back: of (UTF8_STRING, A) and (image/png,
    // B) the second becomes (none, B). The length of 1024 counts four-byte units, so at most 512
    // pairs are read.
    bool put_each(xcb_window_t requestor, xcb_atom_t property) {
        const auto cookie = xcb_get_property(connection_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
        if (!reply || reply->format != 32) return false;
        const auto* begin = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        std::vector<xcb_atom_t> pairs(begin, begin + xcb_get_property_value_length(reply.get()) / 4);
        // An odd atom at the end has no property to go with it and is passed over.
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            if (!put(requestor, pairs[i], pairs[i + 1])) pairs[i] = XCB_ATOM_NONE;
        }
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_.atom_pair, 32,
                            static_cast<std::uint32_t>(pairs.size()), pairs.data());
        return true;
    }

    // Each request gets a notification, refused ones with no property, since the requestor would
    // otherwise keep waiting. The contents are written first, so they are in place when the
    // notification arrives.
    void answer(const xcb_selection_request_event_t& request) {
        // A requestor of the old kind names no property: the target stands in for it.
        const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
        bool given = false;
        if (request.owner == window_ && request.selection == atoms_.clipboard) {
            given = request.target == atoms_.multiple ? put_each(request.requestor, property)
                                                      : put(request.requestor, request.target, property);
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = given ? property : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    Atoms atoms_;
    Copied copied_;
    std::size_t limit_ = 0;
    xcb_window_t window_ = XCB_NONE;
};

// A server time for taking the selection, as the protocol wants rather than "now": the one of a property
// change of the window's own.
bool server_time(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_timestamp_t& time) {
    // Appending nothing leaves the property's contents alone, yet the server reports the change
    // with its time. The window must have been created with the property-change mask or no event
    // comes.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    const auto deadline = std::chrono::steady_clock::now() + kHandoverDeadline;
    while (true) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection)) {
            const Reply<xcb_generic_event_t> event(raw);
            // Other events can be dropped here, because the window owns no selection yet and owes
            // nobody an answer.
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
            time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (xcb_connection_has_error(connection) != 0 || left.count() <= 0) return false;
        pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
        (void)::poll(&ready, 1, static_cast<int>(left.count()));
    }
}

}  // namespace

void hand_clipboard_to_manager() {
    xcb_connection_t* application = x11_connection();
    if (application == nullptr) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only a copy made by this process is read; another program's contents are not fetched.
    const QMimeData* data = clipboard->ownsClipboard() ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (data == nullptr || !data->hasText() || data->text().isEmpty()) return;
    // Copied into plain strings now, because run takes the clipboard away from Qt's own window.
    Copied copied{data->text().toStdString(), data->hasHtml() ? data->html().toStdString() : std::string()};

    // A connection of its own: Qt's events are read by its own thread, and its loop no longer runs to answer
    // the manager.
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) return;
    const Atoms atoms = atoms_of(connection.get());
    // Without a running manager nobody would take the copy, so the clipboard is left as it is.
    if (atoms.manager == XCB_ATOM_NONE || selection_owner(connection.get(), atoms.manager) == XCB_NONE) return;
    // Only while the clipboard still holds this process's copy: a later one of another program's stays.
    const xcb_setup_t* own = xcb_get_setup(application);
    const xcb_window_t owner = selection_owner(connection.get(), atoms.clipboard);
    // The server gives each connection a range of ids. With a base of 0x4000000 and a mask of
    // 0x1fffff, owner 0x4000007 without its mask bits equals the base, so the window is Qt's. The
    // base must come from the application's connection, not the new one.
    if (owner == XCB_NONE || (owner & ~own->resource_id_mask) != own->resource_id_base) return;

    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const xcb_window_t window = xcb_generate_id(connection.get());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never shown; it only owns the selection and receives events.
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (!server_time(connection.get(), window, atoms.stamp, time)) return;
    // The outcome changes nothing: on return the connection closes, and the window and its hold on
    // the clipboard go with it.
    Handover(connection.get(), atoms, std::move(copied)).run(window, time);
}

}  // namespace vuro::xaml::qt
