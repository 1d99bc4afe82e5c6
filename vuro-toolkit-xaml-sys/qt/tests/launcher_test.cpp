// The launcher entry as a dock sees it, on a session bus of the test's own:
// the Update signal with the badge count, the progress and the task menu's
// path, the task menu read over the menu protocol, and a chosen task
// arriving at the program as a later start's arguments.
#include <optional>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>

#include "launcher_entry.hpp"
#include "support.hpp"
#include "vuro/xaml/shell_services.h"

namespace xaml_test {

// The dock's side: every launcher entry update it hears.
class Dock final : public QObject {
    Q_OBJECT

public:
    // Filled by heard() while the event loop is pumped, in order of arrival, so a test waits for a
    // size and then reads back() as the newest state.
    std::vector<QDBusMessage> updates;

public slots:
    void heard(const QDBusMessage& message) { updates.push_back(message); }
};

}  // namespace xaml_test

namespace launcher_test {
namespace {

using namespace vuro::xaml;
using xaml_test::Dock;
using xaml_test::pump_until;

// A bus daemon started for the test, and the two ends of it: the program and a dock.
class PrivateBus {
public:
    // A constructor cannot fail a test assertion, so a step that times out returns early and
    // leaves address_ empty. ready() reports that, and a test checks it before using either
    // connection.
    PrivateBus() {
        // --nofork keeps the daemon this QProcess's own child, so kill() in the destructor reaches
        // it. --print-address makes it write the address it chose to its output.
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address"});
        if (!daemon_.waitForStarted(5000)) return;
        // Waits for a complete line, since a partial read would give a cut-off address. The trim
        // below removes the newline that ends it.
        if (!pump_until([&] { return daemon_.canReadLine(); }, 5000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // Qt keeps named connections in a process-wide table. They are dropped by name so that the
    // next test, which uses the same names, connects to its own daemon instead of getting back a
    // connection to this dead one.
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("vuro-program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("vuro-dock"));
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    bool ready() const { return !address_.isEmpty(); }
    // The first call opens the connection, and a later call with the same name gets the one
    // already open.
    QDBusConnection program() const { return QDBusConnection::connectToBus(address_, QStringLiteral("vuro-program")); }
    QDBusConnection dock() const { return QDBusConnection::connectToBus(address_, QStringLiteral("vuro-dock")); }

private:
    QProcess daemon_;
    QString address_;
};

// Argument 0 of an update is the application's URI and argument 1 the property map. The map
// arrives still marshalled as a QDBusArgument, so it needs qdbus_cast to become a QVariantMap.
QVariantMap properties_of(const QDBusMessage& update) {
    return qdbus_cast<QVariantMap>(update.arguments().at(1).value<QDBusArgument>());
}

// Calls the program over the bus and pumps until it answers.
std::optional<QDBusMessage> ask(QDBusConnection& dock, const QDBusMessage& call) {
    // Asynchronous because the program's end lives in this same process: a blocking call would
    // hold up the event loop that has to answer it. The pump waits 6000 ms against the call's
    // 5000, so a silent program shows up as an error reply before the pump gives up.
    QDBusPendingCall pending = dock.asyncCall(call, 5000);
    if (!pump_until([&] { return pending.isFinished(); }, 6000)) return std::nullopt;
    return pending.reply();
}

// Global because the callback is a plain function pointer with no context argument. A test that
// reads it clears it first.
std::vector<std::string> g_handed;
void record_handoff(const std::uint8_t* text, std::uint32_t length) {
    // The length is passed on explicitly because the text separates arguments with NUL bytes, at
    // which a C string would end.
    g_handed.emplace_back(reinterpret_cast<const char*>(text), length);
}

using Launcher = xaml_test::QtLayer;

// Sets badge, progress and tasks, checks the update they lead to, then acts as the dock: reads the
// menu, clicks the task and waits for the handoff. At the end all three are taken back.
TEST_F(Launcher, DocksHearTheBadgeProgressAndTasksAndCanChooseATask) {
    using namespace std::string_literals;
    g_handed.clear();
    PrivateBus bus;
    ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
    QDBusConnection dock_bus = bus.dock();
    ASSERT_TRUE(dock_bus.isConnected());
    Dock dock;
    // Empty service and path match the signal from any sender and object. The subscription comes
    // before the first setter, so that no update goes out unheard.
    ASSERT_TRUE(dock_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                 QStringLiteral("Update"), &dock, SLOT(heard(QDBusMessage))));
    // The private bus must be in place before the setters below run, as they are what sends the
    // updates.
    qt::use_launcher_bus(bus.program());
    vuro_xaml_set_instance_callback(&record_handoff);

    // Each line is a label, a tab and a target. The second line has no tab, so the menu below is
    // expected to hold one task.
    vuro_xaml_set_jump_list("dev.pellix.Launcher", "Docs_1\thttps://d.example/\nno target\n");
    vuro_xaml_set_badge(1, 150);
    vuro_xaml_set_taskbar_progress(2, 0.4996);
    // Three setters give three updates. The last one follows the progress call yet must also carry
    // the count and the menu path, so an update holds the whole state and not just the change.
    ASSERT_TRUE(pump_until([&] { return dock.updates.size() == 3; }));
    const QDBusMessage& last = dock.updates.back();
    EXPECT_EQ(last.arguments().at(0).toString(), "application://dev.pellix.Launcher.desktop");
    QVariantMap shown = properties_of(last);
    EXPECT_EQ(shown.value("count").toLongLong(), 150);
    EXPECT_TRUE(shown.value("count-visible").toBool());
    // 0.4996 was set and 0.5 is expected, so the fraction is rounded before it is sent.
    EXPECT_DOUBLE_EQ(shown.value("progress").toDouble(), 0.5);
    EXPECT_TRUE(shown.value("progress-visible").toBool());
    EXPECT_EQ(shown.value("quicklist").toString(), qt::launcher_menu_path);

    QDBusMessage layout_call =
        QDBusMessage::createMethodCall(last.service(), qt::launcher_menu_path, "com.canonical.dbusmenu", "GetLayout");
    // Parent 0 is the menu's root, depth -1 asks for all levels, and the empty list asks for every
    // property.
    layout_call << 0 << -1 << QStringList();
    const std::optional<QDBusMessage> layout = ask(dock_bus, layout_call);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->type(), QDBusMessage::ReplyMessage) << layout->errorMessage().toStdString();
    // The reply holds the layout's revision first and the layout itself second.
    const auto root = qdbus_cast<qt::MenuLayoutItem>(layout->arguments().at(1).value<QDBusArgument>());
    ASSERT_EQ(root.children.size(), 1);  // the line without a target is no task
    // The menu protocol reads a single underscore as an access key mark, so the one in "Docs_1"
    // must arrive doubled to be shown as text.
    EXPECT_EQ(root.children[0].properties.value("label").toString(), "Docs__1");

    QDBusMessage click =
        QDBusMessage::createMethodCall(last.service(), qt::launcher_menu_path, "com.canonical.dbusmenu", "Event");
    // The argument types matter as much as the values: the data has to travel as a D-Bus variant
    // and the timestamp as an unsigned number, hence QDBusVariant and 0u.
    click << root.children[0].id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString())) << 0u;
    ASSERT_TRUE(ask(dock_bus, click));
    EXPECT_TRUE(pump_until([] { return !g_handed.empty(); }));
    // The s suffix keeps the NUL inside the literal. Without it the expected string would end
    // after "--vuro-open-url".
    EXPECT_EQ(g_handed, std::vector<std::string>{"--vuro-open-url\0https://d.example/"s});

    // A dot, indeterminate progress and no tasks show nothing; the menu is taken back.
    vuro_xaml_set_badge(2, 0);
    vuro_xaml_set_taskbar_progress(1, 0.7);
    vuro_xaml_set_jump_list("dev.pellix.Launcher", "");
    // Three more setters on top of the first three make six updates.
    ASSERT_TRUE(pump_until([&] { return dock.updates.size() == 6; }));
    shown = properties_of(dock.updates.back());
    EXPECT_FALSE(shown.value("count-visible").toBool());
    EXPECT_FALSE(shown.value("progress-visible").toBool());
    EXPECT_EQ(shown.value("quicklist").toString(), "");
}

// Any process of the user may call the menu: a call of another signature
// than its method's, or for a property the menu lacks, gets an error, and the
// menu answers the next call.
TEST_F(Launcher, MalformedMenuCallsGetErrorsAndTheMenuStillAnswers) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
    QDBusConnection dock_bus = bus.dock();
    ASSERT_TRUE(dock_bus.isConnected());
    const QDBusConnection program = bus.program();
    qt::use_launcher_bus(program);
    vuro_xaml_set_jump_list("dev.pellix.Launcher", "Docs\thttps://d.example/\n");
    auto call = [&](const char* interface, const char* member, const QVariantList& args) {
        // Addressing the program by its unique bus name means the test needs no update from it
        // first.
        QDBusMessage message = QDBusMessage::createMethodCall(program.baseService(), qt::launcher_menu_path,
                                                              QLatin1String(interface), QLatin1String(member));
        message.setArguments(args);
        return ask(dock_bus, message);
    };
    // A well-formed list of ids, with one repeated, so the cases using it fail for what is wrong
    // with the call's other arguments.
    const QVariant ids = QVariant::fromValue(QList<int>{2, 1, 2});
    const QVariant names = QStringList{"label"};
    const QVariant data = QVariant::fromValue(QDBusVariant(QVariant(0)));
    struct Case {
        const char* interface;
        const char* member;
        QVariantList args;
        const char* error;
    };
    const char* menu = "com.canonical.dbusmenu";
    const char* properties = "org.freedesktop.DBus.Properties";
    const char* invalid = "org.freedesktop.DBus.Error.InvalidArgs";
    const char* unknown = "org.freedesktop.DBus.Error.UnknownProperty";
    // The invalid cases have a missing argument or one of the wrong type, such as "0" for 0 or a
    // bare 0 where a variant belongs. The two unknown cases have the right signature and name a
    // property that does not exist.
    const Case cases[] = {
        {menu, "GetLayout", {0, -1}, invalid},
        {menu, "GetLayout", {"0", -1, names}, invalid},
        {menu, "GetGroupProperties", {0, names}, invalid},
        {menu, "GetGroupProperties", {ids}, invalid},
        {menu, "GetProperty", {1, 2}, invalid},
        {menu, "GetProperty", {1, "no-such-property"}, unknown},
        {menu, "Event", {1, "clicked", data}, invalid},
        {menu, "Event", {1, "clicked", 0, 0u}, invalid},
        {menu, "EventGroup", {ids}, invalid},
        {menu, "EventGroup", {}, invalid},
        {menu, "AboutToShow", {"1"}, invalid},
        {menu, "AboutToShowGroup", {1}, invalid},
        {properties, "Get", {menu}, invalid},
        {properties, "Get", {menu, "NoSuchProperty"}, unknown},
        {properties, "GetAll", {1}, invalid},
    };
    for (const Case& c : cases) {
        const std::optional<QDBusMessage> answer = call(c.interface, c.member, c.args);
        ASSERT_TRUE(answer) << c.member << ": no answer";
        EXPECT_EQ(answer->type(), QDBusMessage::ErrorMessage) << c.member;
        // The error's name is compared too, because a call that timed out would also come back as
        // an error message.
        EXPECT_EQ(answer->errorName().toStdString(), c.error) << c.member << " " << answer->signature().toStdString();
    }
    // The same connection and menu are used after all the malformed calls. Id 1 is the single task
    // set above.
    const std::optional<QDBusMessage> label = call(menu, "GetProperty", {1, "label"});
    ASSERT_TRUE(label);
    ASSERT_EQ(label->type(), QDBusMessage::ReplyMessage) << label->errorMessage().toStdString();
    EXPECT_EQ(label->arguments().at(0).value<QDBusVariant>().variant().toString(), "Docs");
    const std::optional<QDBusMessage> version = call(properties, "Get", {menu, "Version"});
    ASSERT_TRUE(version);
    EXPECT_EQ(version->arguments().at(0).value<QDBusVariant>().variant().toUInt(), 3u);
    // The jump list is set for the process and not for this bus, so it is emptied before the test
    // ends.
    vuro_xaml_set_jump_list("dev.pellix.Launcher", "");
}

}  // namespace
}  // namespace launcher_test

#include "launcher_test.moc"
