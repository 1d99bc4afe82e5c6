/*
 * Builds a row's actions twice over, once for the context menu and once for the swipe sides, and
 * shows a side as a strip of buttons. A description runs begin(), then add() for each action, then
 * install(), which copies the described sides into left and right; view() and reveal_swipe() read
 * those copies. drop() empties it all but keeps the menu object for the next description.
 */
#include "list_row_actions.hpp"

#include <algorithm>
#include <cstdlib>

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include "icons.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr int swipe_distance = 24;
const QColor destructive_color(0xC4, 0x2B, 0x1C);

// A component of a colour given as a fraction, clamped and truncated.
int color_byte(double fraction) { return static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 255.0); }

}  // namespace

bool is_row_swipe(QPoint moved) {
    // A move of (30, 10) is a swipe, as 30 reaches 24 and exceeds 20; (30, 15) is not, as 30 does
    // not exceed 30.
    return std::abs(moved.x()) >= swipe_distance && std::abs(moved.x()) > 2 * std::abs(moved.y());
}

std::optional<QColor> row_action_background(const double* color, std::int32_t style) {
    if (color != nullptr)
        return QColor(color_byte(color[0]), color_byte(color[1]), color_byte(color[2]), color_byte(color[3]));
    if (style != 0) return destructive_color;
    return std::nullopt;
}

void RowActions::begin() {
    // Deletion waits for the event loop, so a description started from one of these actions does
    // not destroy the action still emitting its signal.
    for (QAction* action : sides[0]) action->deleteLater();
    for (QAction* action : sides[1]) action->deleteLater();
    sides[0].clear();
    sides[1].clear();
    if (menu != nullptr) menu->clear();
}

void RowActions::add(QWidget* owner, const QString& text, const char* glyph, const QColor& ink,
                     std::optional<QColor> background, std::int32_t side, const std::function<void()>& invoke) {
    auto* swipe_item = new QAction(text, owner);
    if (background) swipe_item->setData(*background);
    QObject::connect(swipe_item, &QAction::triggered, swipe_item, invoke);
    sides[side == 0 ? 0 : 1].push_back(swipe_item);
    if (menu == nullptr) menu = new QMenu(owner);
    // The menu owns this second action and menu->clear() deletes it, while the swipe action
    // belongs to `owner` and is deleted through its side.
    QAction* menu_item = menu->addAction(text);
    QObject::connect(menu_item, &QAction::triggered, menu_item, invoke);
    if (glyph == nullptr || *glyph == '\0') return;
    if (auto icon = make_icon_element(glyph, nullptr, nullptr)) {
        menu_item->setIcon(icon_for(icon, 16, ink));
        swipe_item->setIcon(icon_for(icon, 16, ink));
    }
}

void RowActions::install(bool right_to_left) {
    close_swipe();
    // Side 0 is the leading one: on the left in a left-to-right row, on the right otherwise.
    left = sides[right_to_left ? 1 : 0];
    right = sides[right_to_left ? 0 : 1];
}

RowActionsView RowActions::view() const { return RowActionsView{left, right, has_menu() ? menu : nullptr}; }

bool RowActions::has_menu() const { return menu != nullptr && !menu->actions().isEmpty(); }

void RowActions::reveal_swipe(QWidget* container, bool to_the_right, const std::function<void()>& after_press) {
    close_swipe();
    const std::vector<QAction*>& items = to_the_right ? left : right;
    if (items.empty()) return;
    auto* strip = new QWidget(container);
    strip->setObjectName("vuro_swipe_strip");
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QAction* action : items) {
        auto* button = new QToolButton(strip);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        if (action->data().canConvert<QColor>()) {
            button->setAutoFillBackground(true);
            QPalette colors;
            colors.setColor(QPalette::Button, action->data().value<QColor>());
            button->setPalette(colors);
        }
        // The strip is the connection's context, so the connection ends with the strip.
        QObject::connect(button, &QToolButton::triggered, strip, after_press);
        layout->addWidget(button);
    }
    // A strip that wants 150 in a container 100 wide gets 100, and then starts at x = 0 from
    // either side.
    const int width = std::min(strip->sizeHint().width(), container->width());
    const int x = to_the_right ? 0 : container->width() - width;
    strip->setGeometry(x, 0, width, container->height());
    strip->show();
    strip->raise();
    swipe = strip;
}

void RowActions::close_swipe() {
    if (swipe == nullptr) return;
    swipe->hide();
    // Hidden at once but deleted later, as the press that closes the strip may come from one of
    // its own buttons.
    swipe->deleteLater();
    swipe = nullptr;
}

void RowActions::drop() {
    close_swipe();
    if (menu != nullptr) {
        menu->hide();
        menu->clear();
    }
    for (auto* side : {&sides[0], &sides[1]}) {
        for (QAction* action : *side) action->deleteLater();
        side->clear();
    }
    left.clear();
    right.clear();
}

}  // namespace vuro::xaml::qt
