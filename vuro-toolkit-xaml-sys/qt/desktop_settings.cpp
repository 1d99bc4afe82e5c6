/*
 * Keeps one process-wide copy of the portal's answers, filled by the first getter call and
 * replaced by reread_settings(). Portal signals only start a timer, whose timeout reads again,
 * compares with the previous copy and reports what differs. A palette change reads nothing and
 * goes straight to theme_changed().
 */
#include "desktop_settings.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QTimer>

#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "theme.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr const char* portal_service = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* portal_interface = "org.freedesktop.portal.Settings";
// Applies to each key, and the calls block: reading both keys can hold the calling thread for
// about 500 ms.
constexpr int portal_timeout_ms = 250;

struct Settings {
    // Set even when the portal gave no answer, so a failed read is kept too and the getters don't
    // block again on each call.
    bool read = false;
    std::optional<bool> dark;
    bool reduce_motion = false;
};

Settings& settings() {
    static Settings current;
    return current;
}

// The portal wraps values in variants, sometimes twice.
QVariant unwrap(QVariant value) {
    // Each pass removes one layer: a variant holding a variant holding 1 ends as plain 1.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QVariant> read_portal(const char* name_space, const char* key) {
    if (!session_bus_may_exist()) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portal_service, portal_path, portal_interface, "Read");
    call << QString::fromLatin1(name_space) << QString::fromLatin1(key);
    const QDBusMessage reply = bus.call(call, QDBus::Block, portal_timeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return unwrap(reply.arguments().front());
}

Settings read_settings() {
    Settings fresh;
    fresh.read = true;
    if (auto scheme = read_portal("org.freedesktop.appearance", "color-scheme")) {
        const uint value = scheme->toUInt();
        // Other values, 0 among them, leave dark empty, the same as no answer.
        if (value == 1) fresh.dark = true;
        if (value == 2) fresh.dark = false;
    }
    if (auto animations = read_portal("org.gnome.desktop.interface", "enable-animations"))
        fresh.reduce_motion = !animations->toBool();
    return fresh;
}

const Settings& current_settings() {
    if (!settings().read) settings() = read_settings();
    return settings();
}

void theme_changed() {
    refresh_theme_of_windows();
    if (auto callback = window_callbacks().theme_changed) run_callback("theme-changed callback", callback);
}

void reread_settings() {
    // This has to be a copy: current_settings() returns a reference to the very object the next
    // line overwrites, and both comparisons would then find no difference.
    const Settings before = current_settings();
    settings() = read_settings();
    // An empty dark differs from false, so going from no preference to light counts as a change.
    if (settings().dark != before.dark) theme_changed();
    if (settings().reduce_motion != before.reduce_motion) reduce_motion_changed();
}

class PaletteWatcher final : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        // A filter on the application object sees the events of other objects too, so the target
        // test keeps one palette change from being handled once per receiver.
        if (target == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            theme_changed();
        return false;
    }
};

}  // namespace

std::optional<bool> portal_prefers_dark() { return current_settings().dark; }

bool desktop_reduces_motion() { return current_settings().reduce_motion; }

void watch_desktop_settings() {
    static bool watching = false;
    if (watching || QCoreApplication::instance() == nullptr) return;
    // Set only once the application exists, so an earlier call can be repeated, but before the bus
    // checks, so a missing bus is not tried again.
    watching = true;
    QCoreApplication::instance()->installEventFilter(new PaletteWatcher());
    // The bus signal starts a zero timer, whose timeout reads the settings
    // again on the user-interface thread.
    auto* reread = new QTimer(QCoreApplication::instance());
    // Starting a running timer restarts it, so several signals arriving before the timeout lead to
    // one read.
    reread->setSingleShot(true);
    reread->setInterval(0);
    QObject::connect(reread, &QTimer::timeout, [] { entry_void("desktop settings", reread_settings); });
    if (!session_bus_may_exist()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // The signal's arguments are dropped, as start() takes none; the values come from the new
    // read.
    bus.connect(portal_service, portal_path, portal_interface, "SettingChanged", reread, SLOT(start()));
    // A portal that starts (again) tells nothing of settings changed while
    // there was none. Until one answers, the last answer holds, so a portal
    // restarting shows no other theme meanwhile.
    auto* portal_start =
        new QDBusServiceWatcher(portal_service, bus, QDBusServiceWatcher::WatchForRegistration, reread);
    QObject::connect(portal_start, &QDBusServiceWatcher::serviceRegistered, reread, [reread] { reread->start(); });
}

bool session_bus_may_exist() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr || std::getenv("DISPLAY") != nullptr) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code unreadable;
    // With the error code passed, a path that can't be examined counts as absent instead of
    // throwing.
    return runtime != nullptr && std::filesystem::exists(std::filesystem::path(runtime) / "bus", unreadable);
}

}  // namespace vuro::xaml::qt
