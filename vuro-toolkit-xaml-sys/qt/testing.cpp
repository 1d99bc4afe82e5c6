/*
 * Resets the layer's process-wide state between tests and gives tests a way to act on and look
 * into the real widgets behind the handles. The probes resolve a handle to its widget and answer
 * with false or an empty value when it is missing or of the wrong kind. Those that read pixels
 * first pump until the pending presentation is done, then grab the content root, so they see the
 * current drawing. The menu probes share one lookup, which keeps their rows in the same order.
 */
#include "testing.hpp"

#include <QAbstractButton>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QThreadPool>

#include "accessibility.hpp"
#include "animations.hpp"
#include "badge_icon.hpp"
#include "common/accelerators.hpp"
#include "common/callback_registry.hpp"
#include "common/frame_requests.hpp"
#include "common/post_queue.hpp"
#include "common/presentation_answers.hpp"
#include "common/taskbar_state.hpp"
#include "common/theme_state.hpp"
#include "common/transfer.hpp"
#include "dispatcher.hpp"
#include "elements.hpp"
#include "host_window.hpp"
#include "launcher_entry.hpp"
#include "message_loop.hpp"
#include "presentations.hpp"
#include "single_instance.hpp"
#include "top_level.hpp"
#include "tray.hpp"
#include "vuro/xaml/qt_widgets.hpp"

namespace vuro::xaml::qt {

// Windows go first, then the records and queues kept beside them. The loop takes the front window
// anew each round, so it relies on destruction removing that window from the list.
void reset_layer_for_tests() {
    // A test's pictures are decoded before the next test starts or the
    // program exits, which would take the decoder away under its thread.
    QThreadPool::globalInstance()->waitForDone();
    while (!secondary_windows().empty()) destroy_secondary_window(secondary_windows().front());
    forget_main_window_for_tests();
    window_frame_states().clear();
    window_state_reports().end_change();
    clear_status_icons();
    taskbar_state() = TaskbarState{};
    reset_launcher_entry_for_tests();
    // A null image is also what setting badge kind 0 stores, so this leaves no badge.
    keep_badge_icon(QImage());
    clear_announcements();
    pending_requests().clear();
    transfer_states().clear();
    current_drag_session().clear();
    release_instance_for_tests();
    post_queue().reset();
    frame_requests().clear();
    // There may be no dispatcher yet, in which case there is nothing to reset.
    if (Dispatcher* dispatcher = Dispatcher::instance()) dispatcher->reset();
    accelerators().clear();
    animations().clear();
    presentations().clear();
    reset_window_callbacks();
    theme_state() = ThemeState{};
}

}  // namespace vuro::xaml::qt

namespace vuro::xaml::qt {

// True means a button was found, not that it reacted: Qt's click() does nothing on a disabled
// button.
bool click_for_tests(VuroXamlHandle handle) {
    auto* button = qobject_cast<QAbstractButton*>(widget_of(handle));
    if (button == nullptr) return false;
    button->click();
    return true;
}

// The coordinates index the grabbed image, which is in device pixels: at a pixel ratio of 2, x =
// 10 lies 5 units from the left edge.
std::optional<std::uint32_t> window_pixel_for_tests(VuroXamlWindow* window, int x, int y) {
    QWidget* root = window != nullptr && window->root ? window->root->widget() : nullptr;
    if (root == nullptr) return std::nullopt;
    pump_until_presented();
    const QImage image = root->grab().toImage();
    if (!image.valid(x, y)) return std::nullopt;
    return static_cast<std::uint32_t>(image.pixel(x, y));
}

std::optional<std::uint32_t> element_pixel_for_tests(VuroXamlHandle content, VuroXamlHandle element, int x) {
    QWidget* root = vuro_xaml_handle_widget(content);
    QWidget* widget = vuro_xaml_handle_widget(element);
    // Mapping between widgets of different trees is undefined in Qt.
    if (root == nullptr || widget == nullptr || !root->isAncestorOf(widget)) return std::nullopt;
    pump_until_presented();
    const QImage image = root->grab().toImage();
    // Mapped only after the pump, since presenting may move the element. With its left edge at 40
    // in the content and a height of 31, x = -3 gives the point 37 across and 15 below the
    // element's top.
    const QPoint point = widget->mapTo(root, QPoint(x, widget->height() / 2));
    if (!image.valid(point)) return std::nullopt;
    return static_cast<std::uint32_t>(image.pixel(point));
}

// A handle without a widget and a widget without a name both give an empty string.
std::string accessible_name_for_tests(VuroXamlHandle handle) {
    QWidget* widget = vuro_xaml_handle_widget(handle);
    return widget != nullptr ? widget->accessibleName().toStdString() : std::string();
}

bool is_button_for_tests(VuroXamlHandle handle) {
    return dynamic_cast<QAbstractButton*>(vuro_xaml_handle_widget(handle)) != nullptr;
}

// isVisible() is also false when an ancestor is hidden, so this tells more than the widget's own
// flag.
bool shown_for_tests(VuroXamlHandle handle) {
    const QWidget* widget = vuro_xaml_handle_widget(handle);
    return widget != nullptr && widget->isVisible();
}

namespace {

// A navigation view's menu, or the element itself when it is a sidebar's list.
QListWidget* menu_list(VuroXamlHandle handle) {
    QWidget* widget = vuro_xaml_handle_widget(handle);
    if (auto* list = qobject_cast<QListWidget*>(widget)) return list;
    // The search goes by object name through all descendants, so another list inside the view's
    // content is not taken for the menu.
    return widget != nullptr ? widget->findChild<QListWidget*>("vuro_nav_menu") : nullptr;
}

}  // namespace

std::vector<bool> nav_menu_icons_for_tests(VuroXamlHandle nav) {
    std::vector<bool> icons;
    const QListWidget* menu = menu_list(nav);
    // The null check sits in the loop condition, so a handle without a menu gives an empty list,
    // the same as a menu without rows.
    for (int i = 0; menu != nullptr && i < menu->count(); ++i) icons.push_back(!menu->item(i)->icon().isNull());
    return icons;
}

std::vector<std::string> nav_menu_titles_for_tests(VuroXamlHandle nav) {
    std::vector<std::string> titles;
    const QListWidget* menu = menu_list(nav);
    for (int i = 0; menu != nullptr && i < menu->count(); ++i) titles.push_back(menu->item(i)->text().toStdString());
    return titles;
}

bool nav_menu_choose_for_tests(VuroXamlHandle nav, int row) {
    QListWidget* menu = menu_list(nav);
    // Qt takes row -1 as "no current row", which would clear the selection instead of choosing
    // something.
    if (menu == nullptr || row < 0 || row >= menu->count()) return false;
    // Choosing the row that is already current changes nothing, so Qt sends no change signal, yet
    // the result is still true.
    menu->setCurrentRow(row);
    return true;
}

}  // namespace vuro::xaml::qt
