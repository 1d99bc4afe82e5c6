// Row actions and row dragging of the virtualised list: sides follow the
// layout direction, colours and the destructive look, stale invocations
// stay quiet, a swipe uncovers a side, and a dragged row moves where the
// binding says.
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include "controls/control_support.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/list.h"
#include "vuro/xaml/menus.h"

namespace list_actions_test {
namespace {

using namespace vuro::xaml;

using ListActions = xaml_test::QtLayer;

// Log shared by the callbacks below, one string per call, so a test can compare both what was
// reported and in which order.
std::vector<std::string> g_events;
// Keeps its value from one test to the next, so a test that drags sets it first. As 0 means the
// row pointed at, row 0 cannot be forced as an answer.
std::int32_t g_drop_answer = 0;  // < 0 refuses; 0 lands on the row pointed at; else this row

void on_actions_needed(VuroXamlHandle, VuroXamlHandle, std::int32_t row) {
    g_events.push_back("needed " + std::to_string(row));
}
void on_action(VuroXamlHandle, std::int32_t row, std::uint64_t key, std::int32_t side, std::int32_t index) {
    g_events.push_back("action " + std::to_string(row) + " " + std::to_string(key) + " " + std::to_string(side) + " " +
                       std::to_string(index));
}
std::int32_t on_drop_index(VuroXamlHandle, std::int32_t, std::int32_t to) {
    if (g_drop_answer < 0) return -1;
    return g_drop_answer == 0 ? to : g_drop_answer;
}
void on_move(VuroXamlHandle, std::int32_t from, std::int32_t to) {
    g_events.push_back("move " + std::to_string(from) + " " + std::to_string(to));
}

// Rows are 20 high in a frame of 200 by 100 with 100 rows loaded, so before any scrolling a point
// at y lies in row y / 20: 30 is row 1, 50 is row 2 and 70 is row 3.
VuroXamlHandle make_list(bool reorderable = false) {
    VuroXamlHandle list = vuro_winui_list_new(20, 1, 1, reorderable ? 1 : 0, nullptr, nullptr, &on_actions_needed,
                                              &on_action, &on_drop_index, &on_move);
    vuro_winui_list_frame(list, 200, 100);
    vuro_winui_list_reload(list, 100);
    return list;
}

// Gives null when the row has no cell at the moment. Cells are recycled as the list scrolls, so a
// handle found here stands for this row until the next scroll.
VuroXamlHandle cell_of(VuroXamlHandle list, std::int32_t row) {
    std::vector<VuroListCellInfo> cells(64);
    const std::int32_t count = vuro_winui_list_cells(list, cells.data(), 64);
    for (std::int32_t i = 0; i < count; ++i) {
        if (cells[static_cast<std::size_t>(i)].row == row) return cells[static_cast<std::size_t>(i)].cell;
    }
    return nullptr;
}

// A scroll area receives mouse and drag events on its viewport, so the helpers send them there, in
// viewport coordinates.
QWidget* viewport_of(VuroXamlHandle list) { return static_cast<QAbstractScrollArea*>(qt::widget_of(list))->viewport(); }

void mouse(VuroXamlHandle list, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, viewport_of(list)->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the result on the next line
    // without pumping.
    QApplication::sendEvent(viewport_of(list), &event);
}

std::vector<std::string> titles(const std::vector<QAction*>& actions) {
    std::vector<std::string> out;
    for (QAction* action : actions) out.push_back(action->text().toStdString());
    return out;
}

// The actions are described once and read back three times: left to right, right to left, and
// after an empty description.
TEST_F(ListActions, SidesColoursAndMenu) {
    VuroXamlHandle list = make_list();
    VuroXamlHandle cell = cell_of(list, 2);
    // Out-of-range channels are clamped: 1.2 becomes 255, -0.5 becomes 0, and 0.5 becomes 127.
    const double clamped[4] = {1.2, -0.5, 0.5, 1};
    vuro_winui_list_actions_begin(list, cell);
    vuro_winui_list_action_add(list, cell, 9, 1, 0, "Delete", "E74D", 1, nullptr);
    // Side 7 is neither 0 nor 1 and is expected next to the side 1 action. This action is marked
    // destructive too, but its own colour must win over the destructive red.
    vuro_winui_list_action_add(list, cell, 9, 7, 1, "Tint", nullptr, 1, clamped);
    vuro_winui_list_actions_end(list, cell);
    auto shown = qt::list_row_actions(list, 2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(titles(shown->right), (std::vector<std::string>{"Delete", "Tint"}));

    // The row turns right to left (a language picked while the list shows).
    qt::widget_of(list)->setLayoutDirection(Qt::RightToLeft);
    // Read again without describing the actions anew: the sides must follow the current direction,
    // not the one in force when the actions were added.
    shown = qt::list_row_actions(list, 2);
    ASSERT_EQ(titles(shown->left), (std::vector<std::string>{"Delete", "Tint"}));  // side 1 sits left in RTL
    EXPECT_TRUE(shown->right.empty());
    EXPECT_EQ(shown->left[0]->data().value<QColor>(), QColor(0xC4, 0x2B, 0x1C));
    EXPECT_EQ(shown->left[1]->data().value<QColor>(), QColor(255, 0, 127, 255));
    EXPECT_FALSE(shown->left[0]->icon().isNull());
    ASSERT_NE(shown->menu, nullptr);
    EXPECT_EQ(shown->menu->actions().size(), 2);

    // Described again with nothing: no swipe items, no menu.
    vuro_winui_list_actions_begin(list, cell);
    vuro_winui_list_actions_end(list, cell);
    shown = qt::list_row_actions(list, 2);
    EXPECT_TRUE(shown->left.empty());
    EXPECT_EQ(shown->menu, nullptr);
    // The list's own teardown needs a handle that is still valid, so it comes before the general
    // destroy of the same handle.
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

TEST_F(ListActions, InvocationsReportOnlyForTheRowTheyWereMadeFor) {
    g_events.clear();
    VuroXamlHandle list = make_list();
    // The press and release together ask for the row's actions once. The callback only logs, so
    // the row still has none until they are described below.
    mouse(list, QEvent::MouseButtonPress, QPoint(10, 50), Qt::LeftButton);  // row 2
    mouse(list, QEvent::MouseButtonRelease, QPoint(10, 50), Qt::NoButton);
    EXPECT_EQ(g_events, (std::vector<std::string>{"needed 2"}));

    VuroXamlHandle cell = cell_of(list, 2);
    vuro_winui_list_actions_begin(list, cell);
    vuro_winui_list_action_add(list, cell, 42, 0, -1, "Delete", nullptr, 1, nullptr);
    vuro_winui_list_actions_end(list, cell);
    // Guarded pointers, because recycling the cell may delete the actions. They then turn null and
    // the checks below skip the trigger.
    QPointer<QAction> action = qt::list_row_actions(list, 2)->left.at(0);
    QPointer<QAction> menu_item = qt::list_row_actions(list, 2)->menu->actions().at(0);
    menu_item->trigger();
    // The fields are row 2, key 42, side 0 and index -1, the last three exactly as they were given
    // to the add call.
    EXPECT_EQ(g_events.back(), "action 2 42 0 -1");

    // Scrolling far recycles the cell; its old items stay quiet.
    g_events.clear();
    auto* bar = static_cast<QAbstractScrollArea*>(qt::widget_of(list))->verticalScrollBar();
    bar->setValue(1500);
    if (action) action->trigger();
    if (menu_item) menu_item->trigger();
    EXPECT_TRUE(g_events.empty());
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

TEST_F(ListActions, ASwipeUncoversTheSideItCameFrom) {
    g_events.clear();
    VuroXamlHandle list = make_list();
    VuroXamlHandle cell = cell_of(list, 1);
    vuro_winui_list_actions_begin(list, cell);
    vuro_winui_list_action_add(list, cell, 5, 0, 0, "Pin", nullptr, 0, nullptr);
    vuro_winui_list_action_add(list, cell, 5, 1, 0, "Delete", nullptr, 1, nullptr);
    vuro_winui_list_actions_end(list, cell);

    mouse(list, QEvent::MouseButtonPress, QPoint(150, 30), Qt::LeftButton);
    // The pointer goes 50 to the left and 1 down, which makes it a sideways swipe and not a
    // vertical drag. The strip must be there during the move, before any release.
    mouse(list, QEvent::MouseMove, QPoint(100, 31), Qt::LeftButton);  // to the left: the right side
    QWidget* strip = qt::list_swipe_strip(list, 1);
    ASSERT_NE(strip, nullptr);
    auto buttons = strip->findChildren<QToolButton*>();
    // "Pin" is on side 0, so the strip uncovered on the right must hold "Delete" alone.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Delete");
    // QRect::right() is left + width - 1, so this says the strip ends flush with the row's right
    // edge.
    EXPECT_EQ(strip->geometry().right(), qt::widget_of(cell)->parentWidget()->width() - 1);
    buttons[0]->click();
    EXPECT_EQ(g_events.back(), "action 1 5 1 0");
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

// Counts how often the content was asked for a menu, which tells apart the two sources a row's
// menu can come from.
int g_content_asks = 0;
const char* content_menu(VuroCtx) {
    ++g_content_asks;
    return "A\t7\t-1\t0\t0\t1\tOpen in New Tab\t\t\n";
}

// The menu key, as the platform hands it to the focused list: at no row in particular.
void menu_key(VuroXamlHandle list) {
    // Sent to the list widget, which has the focus, and not to its viewport. The position (0, 0)
    // lies in row 0, so a list that trusted it would open the wrong row's menu.
    QWidget* widget = qt::widget_of(list);
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0), widget->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(widget, &request);
}

void press_down(VuroXamlHandle list, int times) {
    for (int i = 0; i < times; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(qt::widget_of(list), &down);
    }
}

// The menu key opens the menu of the row the keyboard is on, where that row
// is: the menu its content asks for, else the row's own actions.
TEST_F(ListActions, TheMenuKeyOpensTheFocusedRowsMenuAtThatRow) {
    g_content_asks = 0;
    VuroXamlHandle list = make_list();
    VuroXamlHandle content = vuro_xaml_container_new();
    vuro_xaml_add_child(cell_of(list, 3), content);
    vuro_xaml_set_frame(content, 0, 0, 200, 20);
    vuro_xaml_enable_context_request(content, 0, &content_menu);
    // Row 5 starts at y 100, right at the frame's lower edge, so this relies on the list keeping a
    // cell beyond the rows in full view.
    VuroXamlHandle plain = cell_of(list, 5);
    vuro_winui_list_actions_begin(list, plain);
    vuro_winui_list_action_add(list, plain, 9, 0, -1, "Delete", nullptr, 1, nullptr);
    vuro_winui_list_actions_end(list, plain);

    // Three presses lead to row 3, and two more further down lead to row 5.
    press_down(list, 3);
    menu_key(list);
    EXPECT_EQ(g_content_asks, 1);
    QMenu* opened = qt::widget_of(content)->findChild<QMenu*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    // Row 3 begins 60 below the list's top, so a menu opened at the event's own position would lie
    // above this line and fail the check.
    const int row_top = qt::widget_of(cell_of(list, 3))->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_GE(opened->y(), row_top);
    // Closed before the next key press, so that the second menu is not opened while this one is
    // still up.
    opened->close();

    press_down(list, 2);
    menu_key(list);
    // Still one: row 5 has no content that supplies a menu, so its own actions are shown and the
    // callback is not asked again.
    EXPECT_EQ(g_content_asks, 1);
    QMenu* actions = qt::list_row_actions(list, 5)->menu;
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->isVisible());
    actions->close();
    vuro_xaml_destroy(content);
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

// Plays the desktop's drag loop onto the row at y: enter, move over it, drop.
std::pair<bool, bool> drag_to(VuroXamlHandle list, const QMimeData& data, int y) {
    const QPoint at(10, y);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport_of(list), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport_of(list), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport_of(list), &drop);
    // The first value says whether the row was offered as a target, the second whether the drop
    // was handled.
    return {move.isAccepted(), drop.isAccepted()};
}

TEST_F(ListActions, DraggedRowsMoveWhereTheBindingSays) {
    g_events.clear();
    VuroXamlHandle list = make_list(true);
    g_drop_answer = -1;
    // The binding is already asked when a row is picked up. A refusal there gives no drag data, so
    // no drag starts.
    EXPECT_EQ(qt::list_begin_row_drag(list, 1), nullptr);

    g_drop_answer = 0;
    auto data = qt::list_begin_row_drag(list, 1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "Vuro list row");
    // 70 / 20 is row 3, and the answer 0 lets the row land there.
    EXPECT_EQ(drag_to(list, *data, 70), std::make_pair(true, true));  // row 3
    EXPECT_EQ(g_events, (std::vector<std::string>{"move 1 3"}));

    // Onto itself: handled, nothing moves. Without a drag source: ignored.
    g_events.clear();
    // The drop above ended that drag, so a new one has to begin before the list accepts anything
    // again.
    data = qt::list_begin_row_drag(list, 1);
    EXPECT_EQ(drag_to(list, *data, 30), std::make_pair(true, true));
    // The same data a second time: the drop onto the row itself has used up the drag, so neither
    // the move nor the drop is accepted.
    EXPECT_EQ(drag_to(list, *data, 70), std::make_pair(false, false));
    EXPECT_TRUE(g_events.empty());

    // A drag whose row was recycled meanwhile is stale.
    data = qt::list_begin_row_drag(list, 1);
    // Scrolling this far gives row 1's cell to another row, so the drop must not move whichever
    // row now lies under the pointer.
    static_cast<QAbstractScrollArea*>(qt::widget_of(list))->verticalScrollBar()->setValue(1500);
    EXPECT_EQ(drag_to(list, *data, 30).second, false);
    EXPECT_TRUE(g_events.empty());

    // A refused target is not offered, and the binding's own answer wins.
    data = qt::list_begin_row_drag(list, 80);
    g_drop_answer = -1;
    EXPECT_FALSE(drag_to(list, *data, 30).first);
    g_drop_answer = 90;
    data = qt::list_begin_row_drag(list, 80);
    // The pointer is at y 30, nowhere near row 90, yet the move goes from 80 to 90 because the
    // binding said so.
    EXPECT_EQ(drag_to(list, *data, 30), std::make_pair(true, true));
    EXPECT_EQ(g_events, (std::vector<std::string>{"move 80 90"}));
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

}  // namespace
}  // namespace list_actions_test
