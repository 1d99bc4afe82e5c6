/*
 * Reaches the xcb connection through Qt's native interface and resolves atom names with one
 * blocking round trip per call, keeping no cache.
 */
#include "x11.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QGuiApplication>

namespace vuro::xaml::qt {

xcb_connection_t* x11_connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t x11_atom(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create a missing atom, so an unknown name still yields a usable value.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace vuro::xaml::qt
