// Menu items and context menus on Qt: icons, shown shortcuts, actions,
// check marks that wait for the next description, which shortcuts the main
// menu bar registers, and the bar's overflow icon.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "common/accelerators.hpp"
#include "controls/control_support.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "text_recorder.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/menus.h"
#include "vuro/xaml/windows.h"

namespace menus_test {
namespace {

using xaml_test::action_named;
using xaml_test::TextRecorder;

using namespace vuro::xaml;
using xaml_test::pump_pending;

using Menus = xaml_test::QtLayer;

// The bar of whichever window holds one.
QMenuBar* the_menu_bar() {
    QMenuBar* bar = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = top->findChild<QMenuBar*>("vuro_menubar")) bar = found;
    }
    return bar;
}

std::vector<std::uint64_t> g_commands;
void record_command(std::uint64_t id) { g_commands.push_back(id); }

const char* g_menu_text = "";
int g_menu_asks = 0;
int g_taps = 0;
const char* answer_menu(VuroCtx) {
    ++g_menu_asks;
    return g_menu_text;
}

// A menu asked for at the request: the platform's request (a right click, the
// menu key) asks for the text then and opens it; no text leaves the request
// to the element's ancestors. A right click is no tap.
TEST_F(Menus, AMenuAskedForAtTheRequestOpensWhereThePlatformAsks) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    VuroXamlHandle target = vuro_xaml_container_new();
    QWidget* element = qt::widget_of(target);
    vuro_xaml_enable_gesture(target, 0, 0, [](VuroCtx, int32_t, double, double, double, double) { ++g_taps; });
    vuro_xaml_enable_context_request(target, 3, &answer_menu);
    g_menu_asks = 0;
    g_taps = 0;
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, QPointF(2, 2), element->mapToGlobal(QPointF(2, 2)), button,
                              type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(element, &click);
        }
    }
    EXPECT_EQ(g_taps, 1) << "only the left click taps";

    g_menu_text = "";
    QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(2, 2), element->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(element, &none);
    EXPECT_EQ(g_menu_asks, 1);
    EXPECT_FALSE(none.isAccepted());
    EXPECT_EQ(element->findChild<QMenu*>(), nullptr);

    g_menu_text = "A\t7\t-1\t0\t0\t1\tDuplicate Tab\t\t\n";
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), element->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(element, &request);
    EXPECT_EQ(g_menu_asks, 2);
    EXPECT_TRUE(request.isAccepted());
    QMenu* menu = element->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    action_named(menu, "Duplicate Tab")->trigger();
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{7}));
    menu->close();
    vuro_xaml_destroy(target);
}

// The line a shown menu starts on; empty for none.
std::string active_line(QWidget* element) {
    for (QMenu* menu : element->findChildren<QMenu*>()) {
        if (menu->isVisible()) return menu->activeAction() == nullptr ? "" : menu->activeAction()->text().toStdString();
    }
    return "<no menu shown>";
}

// A menu opened by a key (the menu key, Shift+F10, Enter on a button with a
// menu) starts on its first line that can be chosen, where a reader heard
// nothing until the first arrow key (and a disabled first line, a page
// field's Undo, showed no line chosen); opened by the pointer it starts on
// none, whichever way the element carries its menu.
TEST_F(Menus, AMenuOpenedByAKeyStartsOnItsFirstLine) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    constexpr const char* lines =
        "A\t6\t-1\t0\t0\t0\tUndo\t\t\nA\t7\t-1\t0\t0\t1\tBack\t\t\n-\nA\t8\t-1\t0\t0\t1\tReload\t\t\n";
    g_menu_text = lines;
    const auto attached = [](VuroXamlHandle target) { vuro_xaml_set_context_menu(target, lines); };
    const auto asked = [](VuroXamlHandle target) { vuro_xaml_enable_context_request(target, 3, &answer_menu); };
    for (const bool by_key : {true, false}) {
        const std::string wanted = by_key ? "Back" : "";
        for (const auto& [how, carry] : {std::pair{"attached", +attached}, {"asked for", +asked}}) {
            VuroXamlHandle target = vuro_xaml_container_new();
            vuro_xaml_add_child(root, target);
            vuro_xaml_set_frame(target, 0, 0, 100, 40);
            QWidget* element = qt::widget_of(target);
            carry(target);
            QContextMenuEvent request(by_key ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, QPoint(2, 2),
                                      element->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(element, &request);
            EXPECT_EQ(active_line(element), wanted) << how << (by_key ? ", by a key" : ", by the pointer");
            for (QMenu* menu : element->findChildren<QMenu*>()) menu->close();
            pump_pending();
            vuro_xaml_destroy(target);
        }
        // A button's menu, shown as the press that clicked it ends.
        VuroXamlHandle target = vuro_xaml_container_new();
        vuro_xaml_add_child(root, target);
        vuro_xaml_set_frame(target, 0, 0, 100, 40);
        QWidget* element = qt::widget_of(target);
        element->show();
        if (by_key) {
            QTest::keyClick(element, Qt::Key_Space);
        } else {
            QTest::mouseClick(element, Qt::LeftButton);
        }
        vuro_xaml_show_context_menu(target, lines);
        EXPECT_EQ(active_line(element), wanted) << "shown at once" << (by_key ? ", by a key" : ", by the pointer");
        for (QMenu* menu : element->findChildren<QMenu*>()) menu->close();
        pump_pending();
        vuro_xaml_destroy(target);
    }
    vuro_xaml_destroy(root);
}

// A menu grows from where it opens the way its lines read: in a
// right-to-left layout leftward from the point a key opened it at (the
// element's middle), as from the pointer, and under a button from the
// button's right edge; one that would leave the screen so grows rightward,
// as Qt turns a menu round at the pointer. Left to right, all grow
// rightward. Opened by a key, a right-to-left menu grew rightward from the
// element's middle, and one under a button from its left edge.
TEST_F(Menus, AMenuGrowsFromWhereItOpensTheWayItReads) {
    VuroXamlWindow* window = open_window(600, 200);
    VuroXamlHandle root = vuro_xaml_window_root(window);
    constexpr const char* lines = "A\t7\t-1\t0\t0\t1\tDuplicate Tab\t\t\nA\t8\t-1\t0\t0\t1\tClose Other Tabs\t\t\n";
    g_menu_text = lines;
    for (const bool right_to_left : {false, true}) {
        vuro_xaml_set_layout_direction(right_to_left ? 1 : 0);
        pump_pending();
        // A tab in the middle of the window, and a button at its left end.
        for (const auto& [left, width] : {std::pair{300, 200}, {0, 30}}) {
            SCOPED_TRACE((right_to_left ? "right to left, at " : "left to right, at ") + std::to_string(left));
            VuroXamlHandle target = vuro_xaml_container_new();
            vuro_xaml_add_child(root, target);
            vuro_xaml_set_frame(target, left, 20, width, 30);
            QWidget* element = qt::widget_of(target);
            vuro_xaml_window_show(window);
            ASSERT_TRUE(xaml_test::pump_until([&] { return element->isVisible(); }));
            QCursor::setPos(element->mapToGlobal(QPoint(element->width() + 50, 150)));
            const QRect frame(element->mapToGlobal(QPoint(0, 0)), element->size());
            const bool leftward = right_to_left && left > 0;

            vuro_xaml_enable_context_request(target, 3, &answer_menu);
            const QPoint middle(width / 2, 15);
            QContextMenuEvent request(QContextMenuEvent::Keyboard, middle, element->mapToGlobal(middle));
            QApplication::sendEvent(element, &request);
            auto* keyed = element->findChild<QMenu*>();
            ASSERT_NE(keyed, nullptr);
            const int at = element->mapToGlobal(middle).x();
            EXPECT_EQ(leftward ? keyed->geometry().right() + 1 : keyed->geometry().left(), at) << "opened by a key";
            keyed->close();
            pump_pending();

            vuro_xaml_show_context_menu(target, lines);
            auto* under = element->findChild<QMenu*>();
            ASSERT_NE(under, nullptr);
            EXPECT_EQ(under->geometry().top(), frame.bottom() + 1);
            EXPECT_EQ(leftward ? under->geometry().right() : under->geometry().left(),
                      leftward ? frame.right() : frame.left())
                << "under the element";
            under->close();
            pump_pending();
            vuro_xaml_destroy(target);
        }
    }
    vuro_xaml_set_layout_direction(0);
    pump_pending();
    vuro_xaml_destroy(root);
}

std::vector<std::int32_t> g_hover_phases;

// The pointer a menu held may be elsewhere when it closes: the element it
// was opened on (and its container) hears that the pointer left, so a hover
// look ends; with the pointer still on the element, the hover goes on.
TEST_F(Menus, AClosingMenuEndsTheHoverOfAnElementThePointerLeft) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle row = vuro_xaml_container_new();
    VuroXamlHandle target = vuro_xaml_container_new();
    vuro_xaml_set_frame(row, 0, 0, 200, 40);
    vuro_xaml_set_frame(target, 0, 0, 100, 40);
    VuroXamlHandle root = vuro_xaml_window_root(window);
    vuro_xaml_add_child(root, row);
    vuro_xaml_add_child(row, target);
    QWidget* element = qt::widget_of(target);
    for (VuroXamlHandle hovered : {row, target}) {
        vuro_xaml_enable_gesture(hovered, 0, 3, [](VuroCtx, int32_t phase, double, double, double, double) {
            g_hover_phases.push_back(phase);
        });
    }
    vuro_xaml_enable_context_request(target, 3, &answer_menu);
    g_menu_text = "A\t7\t-1\t0\t0\t1\tDuplicate Tab\t\t\n";
    for (const auto& [pointer, heard] : {std::pair{QPoint(10, 10), std::vector<std::int32_t>{}},
                                         {QPoint(150, 10), std::vector<std::int32_t>{12}},
                                         {QPoint(500, 500), std::vector<std::int32_t>{12, 12}}}) {
        QCursor::setPos(element->mapToGlobal(QPoint(10, 10)));
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10), element->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(element, &request);
        auto* menu = element->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        QCursor::setPos(element->mapToGlobal(pointer));
        g_hover_phases.clear();
        menu->close();
        EXPECT_EQ(g_hover_phases, heard) << pointer.x();
        pump_pending();
    }
    for (VuroXamlHandle handle : {target, row, root}) vuro_xaml_destroy(handle);
}

TEST_F(Menus, ContextMenusAreBuiltReplacedAndRemoved) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    VuroXamlHandle target = vuro_xaml_container_new();
    QWidget* element = qt::widget_of(target);
    vuro_xaml_set_context_menu(target,
                               "A\t7\t-1\t75\t3\t1\tOpen\tE8E5\t\n-\nA\t8\t-1\t0\t0\t1\tWrap\t\t1\n"
                               "S\t0\t-1\t0\t0\t1\tMore\nA\t9\t-1\t0\t0\t0\tLater\nE\nE\n");
    QMenu* menu = qt::attached_context_menu(element);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(accelerators().size(), 0u);  // context menus only show their shortcuts
    QAction* open = action_named(menu, "Open");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->icon().isNull());
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_K));
    open->trigger();
    QAction* wrap = action_named(menu, "Wrap");
    wrap->trigger();
    EXPECT_TRUE(wrap->isChecked());  // back to the described state
    QAction* more = action_named(menu, "More");
    ASSERT_NE(more->menu(), nullptr);
    EXPECT_FALSE(action_named(more->menu(), "Later")->isEnabled());
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{7, 8}));

    vuro_xaml_set_context_menu(target, "A\t10\t-1\t0\t0\t1\tOther\t\t\n");
    EXPECT_NE(qt::attached_context_menu(element), menu);
    vuro_xaml_show_context_menu(target, "");
    vuro_xaml_set_context_menu(target, nullptr);
    EXPECT_EQ(qt::attached_context_menu(element), nullptr);

    vuro_xaml_show_context_menu(target, "A\t11\t-1\t0\t0\t1\tNow\t\t\n");
    QMenu* shown = nullptr;
    for (QMenu* candidate : element->findChildren<QMenu*>()) {
        if (candidate->isVisible()) shown = candidate;
    }
    ASSERT_NE(shown, nullptr);
    action_named(shown, "Now")->trigger();
    EXPECT_EQ(g_commands.back(), 11u);
    shown->close();
    pump_pending();
    vuro_xaml_destroy(target);
}

// An item or submenu named by a closed page's title of a thousand words
// ends in an ellipsis, where its menu grew as wide as the screen and lay
// over the menu it opened from; a label of a sensible length stays whole.
TEST_F(Menus, ALongLabelEndsInAnEllipsisInANarrowMenu) {
    std::string long_title;
    for (int i = 0; i < 600; ++i) long_title += "Harbour ";
    VuroXamlHandle target = vuro_xaml_container_new();
    const std::string text = "A\t7\t-1\t0\t0\t1\tShort & sweet\t\t\nA\t8\t-1\t0\t0\t1\t" + long_title +
                             "\t\t\nS\t0\t-1\t0\t0\t1\t" + long_title + "\nA\t9\t-1\t0\t0\t1\tInside\t\t\nE\n";
    vuro_xaml_set_context_menu(target, text.c_str());
    QMenu* menu = qt::attached_context_menu(qt::widget_of(target));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().at(0)->text(), "Short && sweet");
    const int sensible = menu->fontMetrics().averageCharWidth() * 80;
    for (QAction* item : {menu->actions().at(1), menu->actions().at(2)}) {
        EXPECT_TRUE(item->text().startsWith("Harbour Harbour")) << item->text().toStdString();
        EXPECT_TRUE(item->text().endsWith(QChar(0x2026))) << item->text().toStdString();
    }
    EXPECT_LT(menu->sizeHint().width(), sensible);
    ASSERT_NE(menu->actions().at(2)->menu(), nullptr);
    EXPECT_NE(action_named(menu->actions().at(2)->menu(), "Inside"), nullptr);
    vuro_xaml_destroy(target);
}

TEST_F(Menus, MainMenuBarRegistersOnlyUsableShortcuts) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    VuroXamlWindow* main = open_window();
    const auto bar_text = [](int comma) {
        return "S\t0\t-1\t0\t0\t1\tEdit\n"
               "A\t" +
               std::to_string(comma) +
               "\t-1\t188\t3\t1\tComma\t\t\n"        // Ctrl+Shift+,
               "A\t2\t-1\t188\t0\t1\tBare\t\t\n"     // a bare punctuation key only shows
               "A\t3\t-1\t75\t1\t0\tDisabled\t\t\n"  // a disabled item never registers
               "A\t4\t-1\t0\t0\t1\tTab \u20681\u2069\t\t\n"
               "E\n";
    };
    vuro_xaml_set_menu_bar(main, bar_text(1).c_str());
    EXPECT_EQ(accelerators().size(), 1u);
    QMenuBar* bar = the_menu_bar();
    ASSERT_NE(bar, nullptr);
    QAction* title = bar->actions().at(0);
    QMenu* edit = title->menu();
    // The keys work before the menu was ever opened, which makes its items,
    // with the commands of the bar's latest text.
    EXPECT_TRUE(edit->actions().isEmpty());
    EXPECT_FALSE(accelerators().dispatch(188, modifier_ctrl));
    EXPECT_TRUE(accelerators().dispatch(188, modifier_ctrl | modifier_shift));
    vuro_xaml_set_menu_bar(main, bar_text(7).c_str());
    ASSERT_EQ(the_menu_bar(), bar);
    EXPECT_EQ(accelerators().size(), 1u);
    EXPECT_TRUE(accelerators().dispatch(188, modifier_ctrl | modifier_shift));
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{1, 7}));

    bar->setActiveAction(title);
    ASSERT_TRUE(xaml_test::pump_until([&] { return edit->isVisible(); }));
    // The shortcut is the item's key sequence, so its accessible name is the title alone.
    QAction* comma = action_named(edit, "Comma");
    ASSERT_NE(comma, nullptr);
    EXPECT_EQ(comma->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma));
    QAction* bare = action_named(edit, "Bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->shortcut(), QKeySequence(Qt::Key_Comma));
    EXPECT_FALSE(action_named(edit, "Disabled")->isEnabled());
    EXPECT_NE(action_named(edit, "Tab 1"), nullptr);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->childCount(), 4);
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name), QString("Comma"));
    EXPECT_EQ(menu->child(0)->text(QAccessible::Accelerator), QString("Ctrl+Shift+,"));
    EXPECT_EQ(menu->child(3)->text(QAccessible::Name), QString("Tab 1"));
    comma->trigger();
    EXPECT_EQ(accelerators().size(), 1u);
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{1, 7, 7}));
    vuro_xaml_set_menu_bar(main, "");
}

// The bar's text changes with its items' states, as when a page starts or
// ends loading: the menu the user has open stays open on its highlighted
// item, and its items take the new states, actions and shortcuts; edit items
// keep what the focused field allows. A change of the menus' shape makes
// the bar anew.
TEST_F(Menus, AnOpenMenuStaysOpenWhenItsItemsChangeState) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    VuroXamlWindow* main = open_window();
    const auto bar_text = [](const std::string& view) {
        return "S\t0\t-1\t0\t0\t1\tFile\nA\t1\t-1\t0\t0\t1\tNew Tab\t\t\nE\n"
               "S\t0\t-1\t0\t0\t1\tView\nA\t2\t-1\t0\t0\t1\tReload\t\t\n" +
               view + "R\t0\t3\t0\t0\t1\tCopy\t\t\nE\n";
    };
    vuro_xaml_set_menu_bar(main, bar_text("A\t3\t-1\t75\t1\t0\tStop\t\t\nA\t5\t-1\t0\t0\t1\tWrap\t\t0\n").c_str());
    QPointer<QMenuBar> bar = the_menu_bar();
    ASSERT_NE(bar, nullptr);
    QAction* view = bar->actions().at(1);
    QPointer<QMenu> menu = view->menu();
    bar->setActiveAction(view);
    ASSERT_TRUE(xaml_test::pump_until([&] { return menu->isVisible(); }));
    QAction* reload = action_named(menu, "Reload");
    menu->setActiveAction(reload);
    ASSERT_FALSE(action_named(menu, "Copy")->isEnabled());  // no field to copy from

    vuro_xaml_set_menu_bar(main, bar_text("A\t4\t-1\t75\t1\t1\tStop\t\t\nA\t6\t-1\t0\t0\t1\tWrap\t\t1\n").c_str());
    pump_pending();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(bar->activeAction(), view);
    EXPECT_EQ(menu->activeAction(), reload);
    QAction* stop = action_named(menu, "Stop");
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(action_named(menu, "Wrap")->isChecked());
    EXPECT_FALSE(action_named(menu, "Copy")->isEnabled());
    EXPECT_TRUE(accelerators().dispatch(75, modifier_ctrl));
    stop->trigger();
    action_named(menu, "Wrap")->trigger();
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{4, 4, 6}));

    vuro_xaml_set_menu_bar(main, bar_text("A\t4\t-1\t75\t1\t1\tStop\t\t\n").c_str());
    pump_pending();
    EXPECT_EQ(menu, nullptr);
    bar = the_menu_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(action_named(bar->actions().at(1)->menu(), "Wrap"), nullptr);
    vuro_xaml_set_menu_bar(main, "");
}

// Escape typed twice in quick succession in a menu of the bar: the X server
// sends both to the menu's window while the menu holds the keyboard, and a
// busy program reads the second after the first has closed the menu. It goes
// where the keyboard went, to the bar, which hands the keyboard back to the
// field, as when the keys come slowly; the closed menu would have put the
// bar back in its keyboard mode, and the next keys would not reach the field.
// Run by KeysForAClosedMenuOnX11: offscreen, a closed menu gives the bar no
// keyboard mode at all.
// Each in a layer of its own: a window the one before left would leak.
class X11Menus : public xaml_test::QtLayer {
protected:
    // A window whose bar holds an Edit menu, with the keyboard in a field.
    void open_with_field() {
        VuroXamlWindow* main = open_window();
        vuro_xaml_set_menu_bar(main, "S\t0\t-1\t0\t0\t1\tEdit\nA\t1\t-1\t0\t0\t1\tCopy\t\t\nE\n");
        bar = the_menu_bar();
        ASSERT_NE(bar, nullptr);
        root = vuro_xaml_window_root(main);
        field = new QLineEdit(qt::widget_of(root));
        field->show();
        ASSERT_TRUE(xaml_test::show_with_keyboard_on(field));
        edit = bar->actions().at(0);
        menu = edit->menu();
    }

    QMenuBar* bar = nullptr;
    VuroXamlHandle root = nullptr;
    QLineEdit* field = nullptr;
    QAction* edit = nullptr;
    QPointer<QMenu> menu;
};

TEST_F(X11Menus, KeysForAMenuThatHasClosedGoWhereTheKeyboardWent) {
    if (std::getenv("VURO_TEST_ON_X11") == nullptr) GTEST_SKIP() << "runs under KeysForAClosedMenuOnX11";
    ASSERT_NO_FATAL_FAILURE(open_with_field());
    bar->setActiveAction(edit);  // as its access key does
    ASSERT_TRUE(xaml_test::pump_until([&] { return menu->isVisible(); }));
    QWindow* menu_window = menu->windowHandle();

    QTest::keyClick(menu_window, Qt::Key_Escape);
    ASSERT_FALSE(menu->isVisible());
    EXPECT_EQ(bar->activeAction(), edit);
    QTest::keyClick(menu_window, Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(menu->isVisible());
    vuro_xaml_destroy(root);
}

// How much of the title's place the bar paints in the highlight colour.
int highlighted_pixels(QMenuBar* bar, QAction* title) {
    const QImage drawn = bar->grab(bar->actionGeometry(title)).toImage();
    const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) count += drawn.pixel(x, y) == highlight ? 1 : 0;
    }
    return count;
}

// Escape in a menu of the bar leaves the bar holding the keyboard, with the
// keys on the menu's title: the bar shows that title chosen, as while its
// menu was open, until a second Escape gives the keyboard back to the field.
// The style marked it only with the menu open, and the keys typed then went
// to a bar that looked idle.
TEST_F(X11Menus, TheBarHoldingTheKeyboardShowsTheTitleItsKeysAreOn) {
    if (std::getenv("VURO_TEST_ON_X11") == nullptr) GTEST_SKIP() << "runs under KeysForAClosedMenuOnX11";
    ASSERT_NO_FATAL_FAILURE(open_with_field());
    EXPECT_EQ(highlighted_pixels(bar, edit), 0);
    bar->setActiveAction(edit);
    ASSERT_TRUE(xaml_test::pump_until([&] { return menu->isVisible(); }));
    const int open = highlighted_pixels(bar, edit);
    EXPECT_GT(open, 0);

    QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    ASSERT_FALSE(menu->isVisible());
    ASSERT_EQ(bar->activeAction(), edit);
    EXPECT_EQ(highlighted_pixels(bar, edit), open);
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(highlighted_pixels(bar, edit), 0);
    vuro_xaml_destroy(root);
}

TEST_F(Menus, KeysForAClosedMenuOnX11) { xaml_test::expect_passing_on_x11("X11Menus.*", 2); }

// The bar's text changes whenever one item's state does, and its commands
// take new numbers: the items whose lines are otherwise the same keep what
// they were given (their icons are not drawn again, their handlers are not
// made again) and answer their shortcuts and clicks with the new commands,
// once each; an icon is drawn again when the menu's text colour changes.
TEST_F(Menus, ItemsWhoseLinesStayTheSameKeepTheirLook) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    VuroXamlWindow* main = open_window();
    const auto bar_text = [](int first, bool loading) {
        return "S\t0\t-1\t0\t0\t1\tView\n"
               "A\t" +
               std::to_string(first) +
               "\t-1\t82\t1\t1\tReload\tE72C\t\n"
               "A\t" +
               std::to_string(first + 1) + "\t-1\t75\t1\t" + (loading ? "1" : "0") + "\tStop\t\t\nE\n";
    };
    vuro_xaml_set_menu_bar(main, bar_text(1, false).c_str());
    QMenuBar* bar = the_menu_bar();
    ASSERT_NE(bar, nullptr);
    bar->actions().at(0)->hover();  // as the pointer or the keys do, which makes the menu's items
    QMenu* view = bar->actions().at(0)->menu();
    QAction* reload = action_named(view, "Reload");
    ASSERT_NE(reload, nullptr);
    const qint64 drawn = reload->icon().cacheKey();
    const auto handler = [&] { return reload->findChild<QObject*>("vuro_trigger", Qt::FindDirectChildrenOnly); };
    const QPointer<QObject> first_handler = handler();
    ASSERT_NE(first_handler, nullptr);

    for (const auto& [first, loading] : {std::pair{1, true}, std::pair{11, true}, std::pair{21, false}}) {
        vuro_xaml_set_menu_bar(main, bar_text(first, loading).c_str());
        EXPECT_EQ(action_named(view, "Reload"), reload);
        EXPECT_EQ(reload->icon().cacheKey(), drawn);
        EXPECT_NE(first_handler, nullptr);
        EXPECT_EQ(handler(), first_handler);
        EXPECT_EQ(reload->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        EXPECT_EQ(action_named(view, "Stop")->isEnabled(), loading);
    }
    EXPECT_EQ(accelerators().size(), 1u);
    EXPECT_TRUE(accelerators().dispatch(82, modifier_ctrl));
    reload->trigger();
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{21, 21}));

    QPalette dark = view->palette();
    dark.setColor(QPalette::Text, Qt::white);
    view->setPalette(dark);
    vuro_xaml_set_menu_bar(main, bar_text(21, true).c_str());
    EXPECT_NE(reload->icon().cacheKey(), drawn);
    EXPECT_EQ(accelerators().size(), 2u);
    vuro_xaml_set_menu_bar(main, "");
}

// An access key whose underline would split a cluster (a consonant and its
// vowel sign or nukta) is left unmarked, so the title is shaped whole, and
// Alt with the key still opens its menu; other keys are marked as before.
TEST_F(Menus, AccessKeysNeverSplitAClusterOfTheirTitle) {
    VuroXamlWindow* main = open_window();
    vuro_xaml_set_menu_bar(main,
                           "S\t0\t-1\t0\t0\t1\tFile\nE\n"
                           "S\t0\t-1\t0\t0\t1\t\u092b\u093c\u093e\u0907\u0932\nE\n"          // file, in Hindi
                           "S\t0\t-1\t0\t0\t1\t\u0907\u0924\u093f\u0939\u093e\u0938\nE\n");  // history
    QMenuBar* bar = the_menu_bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions().at(0)->text(), QString("&File"));
    EXPECT_EQ(bar->actions().at(1)->text(), QString::fromUtf8("\u092b\u093c\u093e\u0907\u0932"));
    EXPECT_EQ(bar->actions().at(2)->text(), QString::fromUtf8("&\u0907\u0924\u093f\u0939\u093e\u0938"));
    const QList<QShortcut*> shortcuts = bar->findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts.at(0)->key(), QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(0x092b))));
    emit shortcuts.at(0)->activated();
    EXPECT_EQ(bar->activeAction(), bar->actions().at(1));
    EXPECT_EQ(bar->layoutDirection(), Qt::LeftToRight);

    // Arabic letters join their neighbours: no underline, and the bar reads
    // from the right.
    vuro_xaml_set_menu_bar(main,
                           "S\t0\t-1\t0\t0\t1\t\u0645\u0644\u0641\nE\n"                // file
                           "S\t0\t-1\t0\t0\t1\t\u062a\u062d\u0631\u064a\u0631\nE\n");  // edit
    bar = the_menu_bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_FALSE(bar->actions().at(0)->text().contains('&'));
    EXPECT_FALSE(bar->actions().at(1)->text().contains('&'));
    EXPECT_EQ(bar->findChildren<QShortcut*>().size(), 2);
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
    vuro_xaml_set_menu_bar(main, "");
}

// A menu made as it is first opened is placed as one made before: in a
// right-to-left bar its right edge lies under its title's, and it grows
// to the left.
TEST_F(Menus, AMenuOpenedTheFirstTimeInARightToLeftBarEndsUnderItsTitle) {
    VuroXamlWindow* main = open_window(500, 240);
    vuro_xaml_set_menu_bar(main,
                           "S\t0\t-1\t0\t0\t1\t\u0645\u0644\u0641\n"  // file
                           "A\t1\t-1\t0\t0\t1\t\u0646\u0627\u0641\u0630\u0629 \u062c\u062f\u064a\u062f\u0629 "
                           "\u0641\u064a \u0648\u0636\u0639 \u0627\u0644\u062a\u0635\u0641\u062d\t\t\n"
                           "E\n");
    QMenuBar* bar = the_menu_bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->layoutDirection(), Qt::RightToLeft);
    QAction* title = bar->actions().at(0);
    QMenu* menu = title->menu();
    bar->setActiveAction(title);
    ASSERT_TRUE(xaml_test::pump_until([&] { return menu->isVisible(); }));
    ASSERT_EQ(menu->actions().size(), 1);
    const int title_right = bar->mapToGlobal(bar->actionGeometry(title).topRight()).x();
    EXPECT_EQ(menu->geometry().right(), title_right);
    EXPECT_GT(menu->width(), bar->actionGeometry(title).width() * 2);
    menu->hide();
    vuro_xaml_set_menu_bar(main, "");
}

// The overflow button's icon loads only when asked for, and is then the
// style's own, in every size it has.
TEST_F(Menus, TheMenuBarsOverflowButtonShowsTheStylesIcon) {
    VuroXamlWindow* main = open_window();
    vuro_xaml_set_menu_bar(main, "S\t0\t-1\t0\t0\t1\tEdit\nA\t1\t-1\t0\t0\t1\tOne\t\t\nE\n");
    QToolButton* overflow = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* bar = top->findChild<QMenuBar*>("vuro_menubar"))
            overflow = bar->findChild<QToolButton*>("qt_menubar_ext_button");
    }
    ASSERT_NE(overflow, nullptr);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    const QIcon expected = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon shown = overflow->icon();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.availableSizes(), expected.availableSizes());
    for (int side : {8, 16, 32}) EXPECT_EQ(shown.pixmap(side).toImage(), expected.pixmap(side).toImage()) << side;
    vuro_xaml_set_menu_bar(main, "");
}

// A key pressed in `at` as the desktop delivers it; answers whether something took it.
bool press_key(QWidget* at, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(at, &event);
    return event.isAccepted();
}

TEST_F(Menus, SecondaryMenuBarsAndContextMenusAnswerTheirShortcutsWhileClosed) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    open_window();
    VuroXamlWindow* second = vuro_xaml_window_new2("Second", 300, 200, 4, 0, nullptr);
    vuro_xaml_window_set_menu(second,
                              "S\t0\t-1\t0\t0\t1\tFile\n"
                              "A\t5\t-1\t75\t1\t1\tKeep\t\t\n"  // Ctrl+K
                              "A\t6\t-1\t76\t1\t0\tOff\t\t\n"   // disabled Ctrl+L
                              "E\n");
    EXPECT_EQ(accelerators().size(), 0u);  // not the main window's table
    VuroXamlHandle content = vuro_xaml_window_lookup(second);
    VuroXamlHandle owner = vuro_xaml_container_new();
    vuro_xaml_add_child(content, owner);
    vuro_xaml_set_context_menu(owner, "A\t7\t-1\t75\t3\t1\tOpen\t\t\n");  // Ctrl+Shift+K
    auto* inside = new QLineEdit(qt::widget_of(owner));
    auto* outside = new QLineEdit(qt::widget_of(content));

    EXPECT_TRUE(press_key(inside, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
    press_key(outside, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);  // outside the menu's element
    EXPECT_TRUE(press_key(outside, Qt::Key_K, Qt::ControlModifier));
    press_key(outside, Qt::Key_L, Qt::ControlModifier);
    press_key(inside, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);  // not exactly its modifiers
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{7, 5}));

    // Described anew in the same shape, the bar answers the items' new
    // shortcuts, and an old one only where an item took it over.
    g_commands.clear();
    vuro_xaml_window_set_menu(second,
                              "S\t0\t-1\t0\t0\t1\tFile\n"
                              "A\t5\t-1\t74\t1\t1\tKeep\t\t\n"  // Ctrl+J
                              "A\t6\t-1\t75\t1\t1\tOff\t\t\n"   // Ctrl+K, enabled
                              "E\n");
    EXPECT_TRUE(press_key(outside, Qt::Key_J, Qt::ControlModifier));
    EXPECT_TRUE(press_key(outside, Qt::Key_K, Qt::ControlModifier));
    press_key(outside, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{5, 6}));
    for (VuroXamlHandle handle : {owner, content}) vuro_xaml_destroy(handle);
    vuro_xaml_window_destroy(second);
}

// A menu whose items can be drawn one by one, as the menu draws them.
class ItemMenu final : public QMenu {
public:
    using QMenu::initStyleOption;
};

// In a right-to-left menu a shortcut still reads "Ctrl+,": its punctuation
// stays after the key's name and does not move in front of it.
TEST_F(Menus, ShortcutsReadLeftToRightInARightToLeftMenu) {
    ItemMenu menu;
    menu.setLayoutDirection(Qt::RightToLeft);
    QAction* settings = menu.addAction(QString::fromUtf8("\u0627\u0644\u062a\u0641\u0636\u064a\u0644\u0627\u062a"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu.adjustSize();
    QStyleOptionMenuItem item;
    menu.initStyleOption(&item, settings);
    item.rect = menu.actionGeometry(settings);
    TextRecorder drawn;
    {
        QPainter painter(&drawn);
        painter.setLayoutDirection(Qt::RightToLeft);
        menu.style()->drawControl(QStyle::CE_MenuItem, &item, &painter, &menu);
    }
    const TextRecorder::Piece* key = nullptr;
    const TextRecorder::Piece* comma = nullptr;
    for (const TextRecorder::Piece& piece : drawn.pieces) {
        if (piece.text.contains("Ctrl")) key = &piece;
        if (piece.text.contains(',')) comma = &piece;
    }
    ASSERT_TRUE(key != nullptr && comma != nullptr) << drawn.pieces.size() << " pieces drawn";
    // One piece is one run of a single direction; apart, the comma must follow.
    if (key != comma) {
        EXPECT_LT(key->x, comma->x) << "the comma is drawn before the key's name";
    }
}

int g_close_requests = 0;
void count_close() { ++g_close_requests; }

TEST_F(Menus, TheQuitRoleAsksTheMainWindowToClose) {
    g_close_requests = 0;
    vuro_xaml_set_close_callback(&count_close);
    open_window();
    VuroXamlHandle target = vuro_xaml_container_new();
    vuro_xaml_set_context_menu(target, "R\t0\t8\t0\t0\t1\tQuit\t\t\nR\t0\t3\t0\t0\t1\tCopy\t\t\n");
    QMenu* menu = qt::attached_context_menu(qt::widget_of(target));
    action_named(menu, "Copy")->trigger();  // a role without an action only shows
    action_named(menu, "Quit")->trigger();
    EXPECT_EQ(g_close_requests, 0);  // posted, not run inside the click
    EXPECT_TRUE(xaml_test::pump_until([] { return g_close_requests == 1; }));
    vuro_xaml_destroy(target);
}

}  // namespace
}  // namespace menus_test
