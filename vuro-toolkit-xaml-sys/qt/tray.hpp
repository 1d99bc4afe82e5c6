// Notification-area icons on Qt: one QSystemTrayIcon per item when the
// desktop has a notification area, else the items are only kept (and
// answered from the layer's state). A left click reports the item's
// activation, or opens its menu when it has none; a right click opens the
// menu. The menu is built from the item's menu text each time it opens.
#pragma once

#include <cstdint>
#include <string_view>

#include <QIcon>

class QMenu;

namespace vuro::xaml::qt {

enum class TrayClick { Left, Right };

// What a click on the item does; answers the menu it opened, if any.
QMenu* click_status_icon(std::string_view id, TrayClick click);

// The image made for the item (null when it has none or is unknown).
QIcon status_icon_image(std::string_view id);

// Forgets every item (tests).
void clear_status_icons();

}  // namespace vuro::xaml::qt
