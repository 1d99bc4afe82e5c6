/*
 * Turns a window manager's WM_DELETE_WINDOW message into a QCloseEvent sent straight to the
 * top-level widget it names. One filter, installed on the application, sees each raw xcb event
 * before Qt handles it. Whatever it does not recognise returns false and goes on to Qt untouched;
 * a recognised request is swallowed, and the close event follows from a zero timer.
 */
#include "close_requests.hpp"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "top_level.hpp"
#include "x11.hpp"

namespace vuro::xaml::qt {

namespace {

TopLevelWidget* top_level_with_id(xcb_window_t id) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // internalWinId() gives 0 for a widget with no native window yet, where winId() would
        // create one during a mere search.
        if (static_cast<xcb_window_t>(widget->internalWinId()) != id) continue;
        return dynamic_cast<TopLevelWidget*>(widget);
    }
    return nullptr;
}

class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    CloseRequestFilter(xcb_atom_t protocols, xcb_atom_t delete_window)
        : protocols_(protocols), delete_window_(delete_window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event another client sent, as close requests are: 0xa1 & 0x7f is
        // 0x21, XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // Other protocols, such as _NET_WM_PING, share the WM_PROTOCOLS type and differ only in
        // the first data word; they must still reach Qt.
        if (client->type != protocols_ || client->format != 32 || client->data.data32[0] != delete_window_)
            return false;
        TopLevelWidget* window = top_level_with_id(client->window);
        if (window == nullptr) return false;
        // Sent from the loop's next turn, not from inside the X event's
        // dispatch: the framework may take the window down in answer.
        QTimer::singleShot(0, window, [target = QPointer<QWidget>(window)] {
            if (target.isNull()) return;
            QCloseEvent close;
            QCoreApplication::sendEvent(target.data(), &close);
        });
        return true;
    }

private:
    xcb_atom_t protocols_;
    xcb_atom_t delete_window_;
};

}  // namespace

void install_close_request_filter() {
    // Kept for the process: destroyed at exit, after the application, it
    // would reach for an event dispatcher that is gone.
    static CloseRequestFilter* installed = nullptr;
    // Set only on success, so a call that gave up below can be repeated.
    if (installed != nullptr) return;
    xcb_connection_t* connection = x11_connection();
    if (connection == nullptr) return;
    const xcb_atom_t protocols = x11_atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t delete_window = x11_atom(connection, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || delete_window == XCB_ATOM_NONE) return;
    installed = new CloseRequestFilter(protocols, delete_window);
    qApp->installNativeEventFilter(installed);
}

}  // namespace vuro::xaml::qt
