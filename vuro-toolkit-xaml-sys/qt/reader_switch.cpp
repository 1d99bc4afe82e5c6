// The desktop's switch for screen readers (org.a11y.Status on the session
// bus). Qt 6.4's bridge reads it once, as the accessibility bus appears, and
// never again: a reader turned on after the program started found no
// program to read until it was restarted. The layer listens for the switch
// and, when it turns on while Qt's bridge is still off, has the bridge read
// it again as it did at the start; the bridge then connects and registers
// as it would have. While the switch is off nothing is registered, as Qt
// decides.

#include <dlfcn.h>

#include <cstddef>
#include <cstring>

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

#include "accessibility.hpp"
#include "common/contain.hpp"
#include "desktop_settings.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr const char* status_service = "org.a11y.Bus";
constexpr const char* status_path = "/org/a11y/bus";
constexpr const char* status_interface = "org.a11y.Status";
constexpr int status_timeout_ms = 250;

bool switch_property(QDBusConnection& bus, const char* name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        status_service, status_path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(status_interface) << QString::fromLatin1(name);
    const QDBusMessage reply = bus.call(call, QDBus::Block, status_timeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().front().value<QDBusVariant>().variant().toBool();
}

// Qt's bridge keeps its bus watch in an object of its own that only the
// bridge holds. Both are Qt's private classes: the bridge is found through
// its exported accessor and the watch where Qt 6.4 keeps it in the bridge,
// each checked by its class name, so another Qt leaves the bridge as it is.
QObject* qt_bridge_watch() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (qstrncmp(qVersion(), "6.4.", 4) != 0) return nullptr;
    using Instance = QObject* (*)();
    auto* instance = reinterpret_cast<Instance>(dlsym(RTLD_DEFAULT, "_ZN20QSpiAccessibleBridge8instanceEv"));
    QObject* bridge = instance != nullptr ? instance() : nullptr;
    if (bridge == nullptr || qstrcmp(bridge->metaObject()->className(), "QSpiAccessibleBridge") != 0) return nullptr;
    constexpr std::size_t watch_offset = 0x38;
    QObject* watch = nullptr;
    std::memcpy(&watch, reinterpret_cast<const char*>(bridge) + watch_offset, sizeof watch);
    if (watch == nullptr || qstrcmp(watch->metaObject()->className(), "DBusConnection") != 0) return nullptr;
    return watch;
#else
    return nullptr;
#endif
}

bool reader_switch_on() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return switch_property(bus, "IsEnabled") || switch_property(bus, "ScreenReaderEnabled");
}

// The watch reads the switch again and, finding it on, connects the bridge.
void switch_changed() {
    if (QAccessible::isActive() || !reader_switch_on()) return;
    if (QObject* watch = qt_bridge_watch()) QMetaObject::invokeMethod(watch, "serviceRegistered", Qt::QueuedConnection);
}

}  // namespace

void follow_reader_switch() {
    static bool following = false;
    if (following || QCoreApplication::instance() == nullptr || !session_bus_may_exist()) return;
    following = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // The bus signal starts a zero timer, whose timeout reads the switch on
    // the user-interface thread.
    auto* reread = new QTimer(QCoreApplication::instance());
    reread->setSingleShot(true);
    reread->setInterval(0);
    QObject::connect(reread, &QTimer::timeout, [] { entry_void("reader switch", switch_changed); });
    bus.connect(status_service, status_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), reread, SLOT(start()));
}

}  // namespace vuro::xaml::qt
