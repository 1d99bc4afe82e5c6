// The program's launcher entry on the session bus: what docks and task
// managers show on the program's icon. Each change of the badge, the
// progress or the launcher's tasks sends the whole entry again as the
// com.canonical.Unity.LauncherEntry "Update" signal for the desktop file
// named by the application id (KDE Plasma and Ubuntu's dock read it): the
// count of a count badge, the progress fraction of a shown bar, and the
// object path of a menu of the tasks (com.canonical.dbusmenu, read by docks
// that offer such a menu). Choosing a task hands "--vuro-open-url" and its
// URL to the instance callback, as a later start would. Without a session
// bus or an application id nothing is sent. User-interface thread only.
#pragma once

#include <string_view>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QVariantMap>

namespace vuro::xaml::qt {

inline constexpr const char* launcher_entry_path = "/org/vuro/LauncherEntry";
inline constexpr const char* launcher_menu_path = "/org/vuro/LauncherEntry/Menu";

// The desktop file the entry names: the id with ".desktop"; an empty id keeps the last one.
void set_launcher_app_id(std::string_view app_id);

// Sends the entry as the layer's taskbar state has it now.
void publish_launcher_entry();

// Sends on this connection from now on (tests use a bus of their own).
void use_launcher_bus(const QDBusConnection& bus);
// Back to the session bus, without an application id.
void reset_launcher_entry_for_tests();

// One item of the task menu as the menu protocol lays it out: an id, its
// properties, and its children (each marshalled inside a variant).
struct MenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayoutItem> children;
};

// One item's id and properties.
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const MenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemProperties& item);

}  // namespace vuro::xaml::qt

Q_DECLARE_METATYPE(vuro::xaml::qt::MenuLayoutItem)
Q_DECLARE_METATYPE(vuro::xaml::qt::MenuItemProperties)
