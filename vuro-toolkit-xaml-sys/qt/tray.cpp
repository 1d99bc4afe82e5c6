/*
 * Keeps a drawn image and, where there is a notification area, a tray icon for each status item,
 * beside the item's own state in status_icons(). An update changes that state first, redraws the
 * image if it changed, and then shows the icon. A click brings back just the item's id, which is
 * looked up again before an action is reported or a menu opened. The two stores share their ids,
 * so removing an item has to drop it from both.
 */
#include "tray.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QSystemTrayIcon>

#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "common/list_text.hpp"
#include "common/menu_text.hpp"
#include "common/status_icons.hpp"
#include "controls/icons.hpp"
#include "text.hpp"
#include "theme.hpp"
#include "top_level.hpp"
#include "vuro/xaml/shell_services.h"

namespace vuro::xaml::qt {

namespace {

// The image stands apart from the tray icon so that status_icon_image can answer it where there is
// no notification area.
struct TrayItem {
    QIcon image;
    std::unique_ptr<QSystemTrayIcon> icon;  // none when the desktop has no notification area
};

// The transparent comparison lets find take a string_view without building a string.
std::map<std::string, TrayItem, std::less<>>& tray_items() {
    static std::map<std::string, TrayItem, std::less<>> items;
    return items;
}

int icon_side() { return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize); }

// The notification area's text colour: black on a light panel, else white.
QColor panel_text_color() { return system_prefers_dark().value_or(true) ? Qt::white : Qt::black; }

// Answers a null icon when the file does not load. The picture is stretched to a square whatever
// its proportions. A side of 16 at a scale of 1.5 is drawn at 24 pixels and marked with that
// ratio, so it still shows 16 units wide.
QIcon file_image(const std::string& path, bool template_image, QColor color, int side) {
    QPixmap source(QString::fromStdString(path));
    if (source.isNull()) return {};
    // Made at the screen's scale: the panel shows it `side` units wide.
    const double scale = primary_screen_scale();
    const int pixels = static_cast<int>(std::lround(side * scale));
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are undefined, and the recolouring below goes by the alpha it finds
    // there.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pixmap.rect(), source);
    if (template_image) {
        // Keep the shape, take the panel's text colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    // The painter must let go of the pixmap before it is changed and copied into the icon.
    painter.end();
    pixmap.setDevicePixelRatio(scale);
    return QIcon(pixmap);
}

QIcon fallback_image() {
    if (!app_small_icon().isNull()) return app_small_icon();
    return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
}

// The image path counts only when there is no glyph; whatever leaves the image null ends in the
// fallback.
QIcon make_image(const StatusIcon& item) {
    const int side = icon_side();
    QIcon image;
    if (!item.glyph.empty()) {
        // A glyph decides even when it draws nothing; the image path is not consulted.
        if (auto glyph = make_icon_element(item.glyph.c_str(), nullptr, nullptr))
            image = icon_for(glyph, side, panel_text_color());
    } else if (!item.image_path.empty()) {
        image = file_image(item.image_path, item.template_image != 0, panel_text_color(), side);
    }
    return image.isNull() ? fallback_image() : image;
}

void report_choice(bool quit, std::uint64_t action) {
    auto callback = window_callbacks().tray;
    if (callback == nullptr) return;
    run_callback("tray callback", [&] { callback(quit ? 1 : 0, action); });
}

void add_nodes(QMenu* menu, const std::vector<TrayMenuNode>& nodes) {
    for (const TrayMenuNode& node : nodes) {
        // Qt reads a single ampersand as a shortcut mark, so "Save & exit" is passed as "Save &&
        // exit" to show one.
        const QString label = shell_utf8_to_qstring(node.label.c_str()).replace("&", "&&");
        switch (node.kind) {
            case TrayMenuNode::Kind::Separator: menu->addSeparator(); break;
            case TrayMenuNode::Kind::Submenu: add_nodes(menu->addMenu(label), node.children); break;
            case TrayMenuNode::Kind::Item: {
                QAction* action = menu->addAction(label);
                action->setEnabled(node.enabled);
                // Unchecked items stay plain actions. Qt's own toggling on a click does not
                // matter, as the next opening builds a new menu.
                if (node.checked) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                // Copied by value: the nodes belong to open_menu's parsed text, which is gone by
                // the time an item is chosen.
                const bool quit = node.quit;
                const std::uint64_t id = node.action;
                QObject::connect(action, &QAction::triggered, [quit, id] { report_choice(quit, id); });
                break;
            }
        }
    }
}

// Answers null for an empty menu. Otherwise popup returns at once with the menu still open; the
// menu has no parent and deletes itself on closing, so the answered pointer holds no longer than
// that.
QMenu* open_menu(const StatusIcon& item) {
    const TrayMenu parsed = parse_tray_menu(item.menu);
    if (parsed.empty()) return nullptr;
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    add_nodes(menu, parsed.items);
    menu->popup(QCursor::pos());
    return menu;
}

// Other reasons, such as a double or middle click, do nothing.
void on_activated(const std::string& id, QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) click_status_icon(id, TrayClick::Left);
    if (reason == QSystemTrayIcon::Context) click_status_icon(id, TrayClick::Right);
}

void show_item(const std::string& id, TrayItem& item, const StatusIcon& state) {
    if (!item.icon) {
        // Asked again on each update until an icon exists, so an area that appears later is picked
        // up by the next one.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
        item.icon = std::make_unique<QSystemTrayIcon>();
        // The id is captured by value because the connection outlasts this call.
        QObject::connect(item.icon.get(), &QSystemTrayIcon::activated,
                         [id](QSystemTrayIcon::ActivationReason reason) { on_activated(id, reason); });
    }
    item.icon->setIcon(item.image);
    item.icon->setToolTip(QString::fromStdU16String(state.tooltip));
    item.icon->show();
}

}  // namespace

QMenu* click_status_icon(std::string_view id, TrayClick click) {
    const StatusIcon* item = status_icons().find(id);
    if (item == nullptr) return nullptr;
    // An activation of 0 means none, and the left click then opens the menu as a right click does.
    if (click == TrayClick::Left && item->activation != 0) {
        report_choice(false, item->activation);
        return nullptr;
    }
    return open_menu(*item);
}

QIcon status_icon_image(std::string_view id) {
    auto it = tray_items().find(id);
    return it == tray_items().end() ? QIcon() : it->second.image;
}

void clear_status_icons() {
    tray_items().clear();
    status_icons().clear();
}

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_status_icon_set(const char* id, const char* tooltip, const char* glyph, const char* image_path,
                               int32_t template_image, uint64_t activation, const char* menu) {
    using namespace vuro::xaml;
    entry_void("vuro_xaml_status_icon_set", [&] {
        const StatusIconUpdate update =
            status_icons().set(list_text(id), list_text(tooltip), list_text(glyph), list_text(image_path),
                               template_image, activation, list_text(menu));
        // Makes an empty entry for a new id; the map's entries do not move, so the reference holds
        // while the icon is shown.
        qt::TrayItem& item = qt::tray_items()[update.icon->id];
        if (update.image_changed) item.image = qt::make_image(*update.icon);
        qt::show_item(update.icon->id, item, *update.icon);
    });
}

void vuro_xaml_status_icons_retain(const char* ids) {
    using namespace vuro::xaml;
    entry_void("vuro_xaml_status_icons_retain", [&] {
        for (const StatusIcon& removed : status_icons().retain(list_text(ids))) {
            auto it = qt::tray_items().find(removed.id);
            // Erasing the entry destroys its tray icon, which takes it off the notification area.
            if (it != qt::tray_items().end()) qt::tray_items().erase(it);
        }
    });
}

}  // extern "C"
