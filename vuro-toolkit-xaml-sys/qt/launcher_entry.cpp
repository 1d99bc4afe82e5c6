/*
 * Keeps what docks show in step with the taskbar state, both by sending signals and by answering
 * calls. A publish registers the task menu object and brings it up to date, then sends the entry's
 * Update signal, which names the menu's path only if that registration worked. Docks call back
 * into the menu: each call is checked against a table of signatures, then answered from the tasks
 * last shown, and a click is queued on the application's event loop. One shared state record holds
 * the application id, the bus and the menu; until an id is set, publishing sends nothing.
 */
#include "launcher_entry.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>

#include "common/contain.hpp"
#include "common/instance_handoff.hpp"
#include "common/taskbar_state.hpp"
#include "desktop_settings.hpp"
#include "single_instance.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr const char* entry_interface = "com.canonical.Unity.LauncherEntry";
constexpr const char* menu_interface = "com.canonical.dbusmenu";
constexpr const char* properties_interface = "org.freedesktop.DBus.Properties";
constexpr int root_id = 0;

using Tasks = std::vector<std::pair<std::string, std::string>>;

// Describes the same methods as the signature table and the replies below, so a changed method has
// to change in all three places.
constexpr const char* menu_introspection = R"xml(
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
  </interface>
)xml";

// Each method's argument signature. Any process of the user may call the
// menu, and reading an argument of another type than the one sent aborts.
struct MethodSignature {
    const char* interface;
    const char* member;
    const char* signature;
};
// The handlers index their arguments without checking the count or type again, so an entry here
// has to cover every argument its handler reads.
constexpr MethodSignature method_signatures[] = {
    {menu_interface, "GetLayout", "iias"},      {menu_interface, "GetGroupProperties", "aias"},
    {menu_interface, "GetProperty", "is"},      {menu_interface, "Event", "isvu"},
    {menu_interface, "EventGroup", "a(isvu)"},  {menu_interface, "AboutToShow", "i"},
    {menu_interface, "AboutToShowGroup", "ai"}, {properties_interface, "Get", "ss"},
    {properties_interface, "GetAll", "s"},
};

// The signature `member` of `interface` takes; none for a method the menu lacks.
std::optional<QLatin1String> signature_of(const QString& interface, const QString& member) {
    // Interface and member must both match: "Get" is found under the properties interface, but not
    // under the menu's.
    for (const MethodSignature& method : method_signatures) {
        if (interface == QLatin1String(method.interface) && member == QLatin1String(method.member))
            return QLatin1String(method.signature);
    }
    return std::nullopt;
}

// The menu labels mark access keys with "_"; a title's own underscores are doubled.
QString menu_label(const std::string& title) {
    return QString::fromStdString(title).replace('_', QStringLiteral("__"));
}

// The tasks as a flat menu under the root: item i + 1 is task i. It reads the
// tasks it was last given, so a dock asking between two changes sees one of them.
class TaskMenu final : public QDBusVirtualObject {
public:
    // Answers whether the menu changed.
    bool show(Tasks tasks) {
        // Titles, URLs and their order all count as a change. The list starts empty, so a first
        // call without tasks answers false.
        if (tasks == tasks_) return false;
        tasks_ = std::move(tasks);
        // The revision starts at 1, so the first tasks shown make it 2. GetLayout replies and the
        // LayoutUpdated signal carry the same number, which lets a dock tell whether its copy is
        // old.
        ++revision_;
        return true;
    }
    std::uint32_t revision() const { return revision_; }

    QString introspect(const QString&) const override { return QString::fromLatin1(menu_introspection); }

    // Answers true once a reply or an error has been sent, and false to tell Qt that the call was
    // not handled. A "Get" sent without an interface is looked up as a menu method, is not in the
    // table and so ends as false.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        return vuro::xaml::entry("launcher menu call", false, [&] {
            // A call without an interface names a menu method.
            const QString interface =
                message.interface().isEmpty() ? QString::fromLatin1(menu_interface) : message.interface();
            const std::optional<QLatin1String> signature = signature_of(interface, message.member());
            if (!signature) return false;
            // This has to come before the dispatch, because the handlers read args[0] and args[1]
            // by position. GetProperty sent with a lone "i" gets InvalidArgs here and never
            // reaches args[1].
            if (message.signature() != *signature) {
                fail(connection, message, "org.freedesktop.DBus.Error.InvalidArgs",
                     QStringLiteral("expected arguments of signature \"%1\"").arg(*signature));
                return true;
            }
            if (interface == QLatin1String(properties_interface)) return answer_properties(message, connection);
            return answer_menu(message, connection);
        });
    }

private:
    // With three tasks the ids 1 to 3 are items; 0 is the root, and negative ids or 4 are neither.
    bool is_item(int id) const { return id > root_id && id <= static_cast<int>(tasks_.size()); }

    // The id must be the root or an item, as the callers check first: any other would index
    // outside the tasks. Id 2 reads task 1, and a title "a_b" becomes the label "a__b".
    QVariantMap properties_of(int id) const {
        if (id == root_id) return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
        return {{QStringLiteral("label"), menu_label(tasks_[static_cast<std::size_t>(id - 1)].first)},
                {QStringLiteral("enabled"), true},
                {QStringLiteral("visible"), true}};
    }

    // The menu is one level deep, so depth 0 gives the root alone and any other depth, -1
    // included, gives the root with all its items. With two tasks that is item 0 holding children
    // 1 and 2. An item never has children.
    MenuLayoutItem layout_of(int id, int depth) const {
        MenuLayoutItem item{id, properties_of(id), {}};
        if (id != root_id || depth == 0) return item;
        for (int child = 1; child <= static_cast<int>(tasks_.size()); ++child)
            item.children.push_back(layout_of(child, 0));
        return item;
    }

    static void reply(const QDBusConnection& connection, const QDBusMessage& message, const QVariantList& values) {
        QDBusMessage answer = message.createReply(values);
        connection.send(answer);
    }

    static void fail(const QDBusConnection& connection, const QDBusMessage& message, const char* error,
                     const QString& text) {
        connection.send(message.createErrorReply(QLatin1String(error), text));
    }

    static void refuse(const QDBusConnection& connection, const QDBusMessage& message) {
        fail(connection, message, "com.canonical.dbusmenu.Error.InvalidId", QStringLiteral("no such menu item"));
    }

    // An empty variant cannot be sent: an unknown name gets an error instead of no answer.
    static void reply_property(const QDBusConnection& connection, const QDBusMessage& message,
                               const QVariantMap& properties, const QString& name) {
        const auto found = properties.find(name);
        if (found == properties.end()) {
            fail(connection, message, "org.freedesktop.DBus.Error.UnknownProperty",
                 QStringLiteral("no property \"%1\"").arg(name));
            return;
        }
        reply(connection, message, {QVariant::fromValue(QDBusVariant(*found))});
    }

    // The task's URL goes to the program as a later start's arguments would, after the answer.
    void choose(int id) const {
        // The root and unknown ids are ignored here; the caller still answers the call.
        if (!is_item(id)) return;
        // The payload is built now and copied into the queued call, as the tasks may have been
        // replaced by the time it runs. Id 2 takes the URL of task 1.
        const std::string payload =
            join_arguments({"--vuro-open-url", tasks_[static_cast<std::size_t>(id - 1)].second});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [payload] { entry_void("launcher task", [&] { deliver_handoff(payload); }); },
            Qt::QueuedConnection);
    }

    // The message's signature is the method's own.
    bool answer_menu(const QDBusMessage& message, const QDBusConnection& connection) {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("GetLayout")) {
            const int parent = args[0].toInt();
            // The id is checked first because layout_of reads the task behind it.
            if (parent != root_id && !is_item(parent)) {
                refuse(connection, message);
                return true;
            }
            reply(connection, message,
                  {QVariant::fromValue(revision_), QVariant::fromValue(layout_of(parent, args[1].toInt()))});
            return true;
        }
        if (member == QLatin1String("GetGroupProperties")) {
            QList<MenuItemProperties> found;
            QList<int> ids = qdbus_cast<QList<int>>(args[0]);
            // An empty list of ids asks for everything: with two tasks the answer covers 0, 1 and
            // 2.
            if (ids.isEmpty()) {
                for (int id = root_id; id <= static_cast<int>(tasks_.size()); ++id) ids.push_back(id);
            }
            for (int id : ids) {
                // Unknown ids are left out of the answer instead of failing the whole call: of 0,
                // 2 and 9 with two tasks, 0 and 2 come back.
                if (id == root_id || is_item(id)) found.push_back({id, properties_of(id)});
            }
            reply(connection, message, {QVariant::fromValue(found)});
            return true;
        }
        if (member == QLatin1String("GetProperty")) {
            const int id = args[0].toInt();
            if (id != root_id && !is_item(id)) {
                refuse(connection, message);
                return true;
            }
            // An id that exists may still lack the name: the root has no "label", so asking for it
            // gets the unknown property error.
            reply_property(connection, message, properties_of(id), args[1].toString());
            return true;
        }
        if (member == QLatin1String("Event")) {
            // Other event kinds are acknowledged and change nothing.
            if (args[1].toString() == QLatin1String("clicked")) choose(args[0].toInt());
            reply(connection, message, {});
            return true;
        }
        if (member == QLatin1String("EventGroup")) {
            QList<int> unknown;
            // An array of structures arrives still marshalled and is read by hand. The const
            // matters: on a non-const QDBusArgument, beginArray and beginStructure pick the
            // overloads that write.
            const QDBusArgument events = args[0].value<QDBusArgument>();
            events.beginArray();
            while (!events.atEnd()) {
                int id = 0;
                QString event;
                QDBusVariant data;
                uint timestamp = 0;
                events.beginStructure();
                // All four fields are read in signature order, even the two not used, so that the
                // next structure starts at the right place.
                events >> id >> event >> data >> timestamp;
                events.endStructure();
                if (!is_item(id)) unknown.push_back(id);
                if (event == QLatin1String("clicked")) choose(id);
            }
            events.endArray();
            reply(connection, message, {QVariant::fromValue(unknown)});
            return true;
        }
        if (member == QLatin1String("AboutToShow")) {
            // The items are replaced when the tasks change, not when the menu opens, so there is
            // nothing to update at this point.
            reply(connection, message, {false});
            return true;
        }
        if (member == QLatin1String("AboutToShowGroup")) {
            reply(connection, message, {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())});
            return true;
        }
        // Each menu method in the signature table is handled above, so this is reached only if one
        // is added there and not here.
        return false;
    }

    // The type of each value decides its type on the bus: the unsigned 3u goes out as "u" and the
    // string list as "as", matching the introspection text.
    static QVariantMap menu_properties() {
        return {{QStringLiteral("Version"), 3u},
                {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
                {QStringLiteral("Status"), QStringLiteral("normal")},
                {QStringLiteral("IconThemePath"), QStringList()}};
    }

    static bool answer_properties(const QDBusMessage& message, const QDBusConnection& connection) {
        const QVariantList args = message.arguments();
        if (message.member() == QLatin1String("GetAll")) {
            reply(connection, message, {menu_properties()});
            return true;
        }
        if (message.member() == QLatin1String("Get")) {
            reply_property(connection, message, menu_properties(), args[1].toString());
            return true;
        }
        return false;
    }

    Tasks tasks_;
    std::uint32_t revision_ = 1;
};

struct Launcher {
    std::string app_id;
    std::optional<QDBusConnection> bus;  // the session bus unless a test gave one
    std::unique_ptr<TaskMenu> menu;
    // True while the menu object sits on the present bus; a failed registration leaves it false,
    // and the next publish tries again.
    bool menu_registered = false;
    // Whether the last entry built carried the menu's path, so that losing the tasks can be told
    // to the docks once.
    bool menu_announced = false;
};

Launcher& launcher() {
    static Launcher state;
    return state;
}

// Qt D-Bus cannot marshal these types until they are registered, so this runs before the menu
// object can receive a call. The static makes it happen once.
void register_types() {
    static const bool registered = [] {
        qDBusRegisterMetaType<MenuLayoutItem>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<QList<MenuItemProperties>>();
        return true;
    }();
    (void)registered;
}

// The session bus is opened at first need and kept; a bus given earlier is used instead.
QDBusConnection bus_of(Launcher& state) {
    if (!state.bus) state.bus = QDBusConnection::sessionBus();
    return *state.bus;
}

// Must run while the state still holds the bus the menu was registered on, so before the bus is
// replaced or cleared. The menu object and its tasks stay.
void forget_menu(Launcher& state) {
    if (state.menu_registered && state.bus) state.bus->unregisterObject(QLatin1String(launcher_menu_path));
    state.menu_registered = false;
    state.menu_announced = false;
}

// Brings the task menu up to date; a changed menu tells the docks that show it.
void show_tasks(Launcher& state, QDBusConnection& bus) {
    if (!state.menu) state.menu = std::make_unique<TaskMenu>();
    // Registered before the change signal goes out, so a dock that answers the signal at once
    // finds the object.
    if (!state.menu_registered)
        state.menu_registered = bus.registerVirtualObject(QLatin1String(launcher_menu_path), state.menu.get());
    if (!state.menu->show(taskbar_state().tasks)) return;
    QDBusMessage changed =
        QDBusMessage::createSignal(QLatin1String(launcher_menu_path), QLatin1String(menu_interface), "LayoutUpdated");
    // Naming the root as parent tells docks to read the whole menu again.
    changed << QVariant::fromValue(state.menu->revision()) << root_id;
    bus.send(changed);
}

// The entry's properties as they go out now; remembers whether they announce a menu.
QVariantMap entry_properties_to_send(Launcher& state) {
    const TaskbarState& taskbar = taskbar_state();
    // A count badge of 0 is sent as hidden, as is any other kind of badge.
    const bool counted = taskbar.badge_kind == 1 && taskbar.badge_count > 0;
    // Negative means no progress is shown. 250 goes out as 0.25 and visible, while 0 is a visible
    // bar at its start.
    const std::int32_t thousandths = taskbar.progress_thousandths();
    QVariantMap properties{
        {QStringLiteral("count"), static_cast<qlonglong>(counted ? taskbar.badge_count : 0)},
        {QStringLiteral("count-visible"), counted},
        {QStringLiteral("progress"), thousandths < 0 ? 0.0 : thousandths / 1000.0},
        {QStringLiteral("progress-visible"), thousandths >= 0},
    };
    // Docks build the menu from the path; an empty one takes back a menu announced before.
    const bool menu = !taskbar.tasks.empty() && state.menu_registered;
    // With tasks the path goes out each time. When the tasks go away, the next entry carries an
    // empty path and clears the mark, and the entries after that leave the key out.
    if (menu || state.menu_announced)
        properties.insert(QStringLiteral("quicklist"), menu ? QString::fromLatin1(launcher_menu_path) : QString());
    state.menu_announced = menu;
    return properties;
}

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const MenuLayoutItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is named because an array without children must still state it; the whole
    // item then has the signature (ia{sv}av). Children travel in variants since a D-Bus signature
    // cannot contain itself.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const MenuLayoutItem& child : item.children) argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, MenuLayoutItem& item) {
    // Children are appended below, so an item used before would otherwise keep its old ones.
    item = MenuLayoutItem{};
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The variant holds the child still marshalled, and the cast comes back to this operator
        // for it, one level further down.
        item.children.push_back(qdbus_cast<MenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

// Stores the id without sending anything. Without a QGuiApplication the desktop file name is not
// set, and a later call is needed to set it.
void set_launcher_app_id(std::string_view app_id) {
    if (app_id.empty()) return;
    launcher().app_id = std::string(app_id);
    // Docks match windows to desktop files by this name.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::setDesktopFileName(QString::fromStdString(launcher().app_id));
}

void publish_launcher_entry() {
    Launcher& state = launcher();
    if (state.app_id.empty() || QCoreApplication::instance() == nullptr) return;
    // Asked before bus_of, which would try to connect. Once the state holds a bus, given or opened
    // earlier, the question is skipped.
    if (!state.bus && !session_bus_may_exist()) return;
    QDBusConnection bus = bus_of(state);
    if (!bus.isConnected()) return;
    register_types();
    // Comes before the entry is built, because the entry announces the menu only if it is
    // registered by then.
    show_tasks(state, bus);
    QDBusMessage update =
        QDBusMessage::createSignal(QLatin1String(launcher_entry_path), QLatin1String(entry_interface), "Update");
    update << QStringLiteral("application://%1.desktop").arg(QString::fromStdString(state.app_id))
           << entry_properties_to_send(state);
    bus.send(update);
}

void use_launcher_bus(const QDBusConnection& bus) {
    Launcher& state = launcher();
    // Takes the menu off the old connection first; the next publish registers the same object on
    // the new one.
    forget_menu(state);
    state.bus = bus;
}

void reset_launcher_entry_for_tests() {
    Launcher& state = launcher();
    // The connection was given a bare pointer to the menu, so the menu is unregistered before the
    // bus and the menu are let go.
    forget_menu(state);
    state.bus.reset();
    state.app_id.clear();
    state.menu.reset();
}

}  // namespace vuro::xaml::qt
