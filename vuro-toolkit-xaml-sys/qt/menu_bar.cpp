// Menu bars from menu text. Each top-level "S" block becomes a titled menu
// with an access key; any other top-level line becomes an untitled menu of
// its own. The bar sits on the window's root canvas above the toolbar and
// the content, and installing one lays the window out again.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QString>

#include "common/accelerators.hpp"
#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "common/list_text.hpp"
#include "common/menu_text.hpp"
#include "controls/icons.hpp"
#include "menu_bar.hpp"
#include "text.hpp"
#include "top_level.hpp"
#include "vuro/xaml/windows.h"

namespace vuro::xaml::qt {

namespace {

constexpr const char* menu_bar_name = "vuro_menubar";

void report_command(std::uint64_t action) {
    auto callback = window_callbacks().command;
    if (callback == nullptr) return;
    run_callback("command callback", [&] { callback(action); });
}

// Labels show ampersands as they are, never as access-key marks.
QString literal_label(const std::string& label) { return shell_utf8_to_qstring(label.c_str()).replace("&", "&&"); }

constexpr std::int32_t quit_role_index = 8;
constexpr std::int32_t close_role_index = 11;

void request_main_close() {
    HostWindow* host = main_window();
    if (host != nullptr && host->window) host->window->close();
}

// What choosing the item does; empty for roles that only show themselves.
vuro::SharedFn<void()> item_action(const MenuLine& line, QMenu* menu) {
    if (line.kind == MenuKind::Action) {
        const std::uint64_t id = line.action;
        return [id] { report_command(id); };
    }
    if (line.role == quit_role_index) return [] { request_main_close(); };
    if (line.role == close_role_index) {
        // Closes the window the menu belongs to.
        QPointer<QMenu> owner(menu);
        return [owner] {
            if (owner == nullptr) return;
            QWidget* shown_in = owner->parentWidget() != nullptr ? owner->parentWidget()->window() : nullptr;
            if (shown_in != nullptr) shown_in->close();
        };
    }
    return {};
}

void add_item(QMenu* menu, const MenuLine& line, bool register_accelerators) {
    QAction* item = menu->addAction(literal_label(line.label));
    item->setEnabled(line.enabled);
    if (line.checked) {
        item->setCheckable(true);
        item->setChecked(*line.checked);
    }
    if (!line.glyph.empty()) {
        if (auto glyph = make_icon_element(line.glyph.c_str(), nullptr, nullptr))
            item->setIcon(icon_for(*glyph, 16, menu->palette().color(QPalette::WindowText)));
    }
    const vuro::SharedFn<void()> action = item_action(line, menu);
    if (!action) return;
    const std::optional<bool> described = line.checked;
    QObject::connect(item, &QAction::triggered, [item, action, described] {
        // The check mark changes only when a new menu text says so.
        if (described) item->setChecked(*described);
        action();
    });
    if (register_accelerators && line.enabled && line.key != 0)
        accelerators().append({line.key, line.modifiers, action});
}

QString access_key_title(const std::string& title, QString& used_keys) {
    const QString text = shell_utf8_to_qstring(title.c_str());
    QString escaped = text;
    escaped.replace("&", "&&");
    const QChar key = menu_access_key(text, used_keys);
    if (key.isNull()) return escaped;
    // Mark the first occurrence of the key, ignoring letter case.
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i].toUpper() == key) return escaped.insert(i, QChar('&'));
    }
    return escaped;
}

}  // namespace

void build_menu_items(QMenu* menu, std::string_view text, bool register_accelerators) {
    std::vector<QMenu*> open{menu};
    for (std::string_view raw : split_lines(text)) {
        if (raw.empty()) continue;
        const MenuLine line = parse_menu_line(raw);
        QMenu* into = open.back();
        switch (line.kind) {
            case MenuKind::Separator: into->addSeparator(); break;
            case MenuKind::Open: open.push_back(into->addMenu(literal_label(line.label))); break;
            case MenuKind::Close:
                if (open.size() > 1) open.pop_back();
                break;
            case MenuKind::Action:
            case MenuKind::Role: add_item(into, line, register_accelerators); break;
        }
    }
}

QChar menu_access_key(const QString& title, QString& used_keys) {
    for (QChar c : title) {
        const QChar upper = c.toUpper();
        if (!upper.isLetter() || used_keys.contains(upper)) continue;
        used_keys.append(upper);
        return upper;
    }
    return {};
}

QMenuBar* build_menu_bar(QWidget* root, std::string_view text, bool register_accelerators) {
    for (QObject* child : root->children()) {
        if (child->objectName() != menu_bar_name) continue;
        auto* old_bar = static_cast<QWidget*>(child);
        old_bar->hide();
        old_bar->setParent(nullptr);
        old_bar->deleteLater();
        break;
    }
    if (text.empty()) return nullptr;
    auto* bar = new QMenuBar(root);
    bar->setObjectName(menu_bar_name);
    QString used_keys;
    for (const TopLevelMenu& top : split_menu_bar(text)) {
        QMenu* menu = bar->addMenu(access_key_title(top.title, used_keys));
        build_menu_items(menu, top.body, register_accelerators);
    }
    bar->move(0, 0);
    bar->show();
    return bar;
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_set_menu_bar(VuroXamlWindow* window, const char* menu) {
    entry_void("vuro_xaml_set_menu_bar", [&] {
        auto* host = dynamic_cast<HostWindow*>(live_record(window));
        QWidget* root = host != nullptr && host->root ? host->root->widget() : nullptr;
        if (root == nullptr) return;
        accelerators().clear();
        host->menu_bar = build_menu_bar(root, list_text(menu), true);
        report_main_size();
    });
}

void vuro_xaml_window_set_menu(VuroXamlWindow* window, const char* menu) {
    entry_void("vuro_xaml_window_set_menu", [&] {
        auto* record = dynamic_cast<SecondaryWindow*>(live_record(window));
        QWidget* root = record != nullptr && record->root ? record->root->widget() : nullptr;
        if (root == nullptr) return;
        record->menu_bar = build_menu_bar(root, list_text(menu), false);
        relayout_secondary_window(*record);
    });
}

}  // extern "C"
