// The editing keys and the Edit menu's commands: a focused field takes its
// own editing keys before the menu bar's accelerators of the same keys, the
// commands act on what has the focus (or had it before a menu took it), and
// their items are enabled only while they can act.
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/menus.h"
#include "vuro/xaml/qt_widgets.hpp"
#include "vuro/xaml/windows.h"

namespace edit_keys_test {
namespace {

using namespace vuro::xaml;
using xaml_test::action_named;
using xaml_test::pump_until;

using EditKeys = xaml_test::QtLayer;

std::vector<std::uint64_t> g_commands;
void record_command(std::uint64_t id) { g_commands.push_back(id); }

// The Edit menu as the browser's bar gives it: the roles with actions of
// their own and their shortcuts (Ctrl+Z, Ctrl+Shift+Z, Ctrl+X, Ctrl+C,
// Ctrl+V, Ctrl+A), then a role item without an action.
constexpr const char* edit_menu =
    "S\t0\t-1\t0\t0\t1\tEdit\n"
    "A\t14\t4\t90\t1\t1\tUndo\t\t-1\n"
    "A\t15\t5\t90\t3\t1\tRedo\t\t-1\n"
    "A\t10\t0\t88\t1\t1\tCut\t\t-1\n"
    "A\t11\t1\t67\t1\t1\tCopy\t\t-1\n"
    "A\t12\t2\t86\t1\t1\tPaste\t\t-1\n"
    "A\t13\t3\t65\t1\t1\tSelect All\t\t-1\n"
    "R\t0\t1\t0\t0\t1\tCopy too\t\t-1\n"
    "E\n";

// The test's window; the handles of its root and two controls go back at the end.
struct Window {
    QWidget* top = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    QMenu* edit = nullptr;
    VuroXamlHandle root_handle = nullptr;
    VuroXamlHandle field_handle = nullptr;
    VuroXamlHandle button_handle = nullptr;

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() {
        for (VuroXamlHandle handle : {button_handle, field_handle, root_handle}) {
            if (handle != nullptr) vuro_xaml_destroy(handle);
        }
    }
};

void open_edit_window(Window& window, const char* menu = edit_menu) {
    VuroXamlWindow* main = vuro_xaml_window_new("Pellix test", 320, 240, 0, 0, nullptr);
    vuro_xaml_set_menu_bar(main, menu);
    window.root_handle = vuro_xaml_window_root(main);
    window.field = new QLineEdit();
    window.button = new QPushButton("Go");
    window.field_handle = qt::new_handle(window.field);
    window.button_handle = qt::new_handle(window.button);
    vuro_xaml_add_child(window.root_handle, window.field_handle);
    vuro_xaml_add_child(window.root_handle, window.button_handle);
    window.top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    window.top->show();
    QApplication::setActiveWindow(window.top);
    auto* bar = window.top->findChild<QMenuBar*>("vuro_menubar");
    if (bar != nullptr && !bar->actions().isEmpty()) window.edit = bar->actions().at(0)->menu();
}

void focus(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == widget; }));
}

// A key as the window system delivers it: a ShortcutOverride, then the press.
void key(const Window& window, Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(window.top->windowHandle(), which, modifiers);
}

bool enabled(QMenu* menu, const char* title) {
    emit menu->aboutToShow();
    QAction* action = action_named(menu, title);
    return action != nullptr && action->isEnabled();
}

TEST_F(EditKeys, AFocusedFieldTakesItsEditingKeysBeforeTheAccelerators) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    Window window;
    open_edit_window(window);
    focus(window.field);
    window.field->setText("abc");

    key(window, Qt::Key_Home, Qt::ShiftModifier);
    key(window, Qt::Key_X);
    EXPECT_EQ(window.field->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    key(window, Qt::Key_V);
    EXPECT_EQ(window.field->text(), "abc");
    key(window, Qt::Key_A);
    QTest::keyClicks(window.field, "z");
    EXPECT_EQ(window.field->text(), "z");  // typing replaced the selection
    key(window, Qt::Key_Z);
    EXPECT_EQ(window.field->text(), "abc");
    key(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window.field->text(), "z");
    key(window, Qt::Key_A);
    QApplication::clipboard()->clear();
    key(window, Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), "z");
    EXPECT_TRUE(g_commands.empty());

    // Elsewhere the same keys are the menu's.
    focus(window.button);
    key(window, Qt::Key_C);
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{11}));
}

TEST_F(EditKeys, TheEditCommandsActOnTheFocusedFieldAndAreEnabledAsItAllows) {
    Window window;
    open_edit_window(window);
    ASSERT_NE(window.edit, nullptr);
    focus(window.field);
    window.field->setText("abc");
    window.field->deselect();
    QApplication::clipboard()->clear();

    EXPECT_FALSE(enabled(window.edit, "Copy"));  // nothing selected
    EXPECT_FALSE(enabled(window.edit, "Cut"));
    EXPECT_FALSE(enabled(window.edit, "Paste"));  // nothing to paste
    EXPECT_TRUE(enabled(window.edit, "Select All"));
    EXPECT_FALSE(enabled(window.edit, "Undo"));

    vuro_xaml_edit_command(3);
    EXPECT_EQ(window.field->selectedText(), "abc");
    EXPECT_TRUE(enabled(window.edit, "Copy"));
    action_named(window.edit, "Copy too")->trigger();  // a role item acts by itself
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    EXPECT_TRUE(enabled(window.edit, "Paste"));

    // The menu bar holding the focus for a moment (its keyboard mode) is not the target.
    window.top->findChild<QMenuBar*>("vuro_menubar")->setFocus(Qt::MenuBarFocusReason);
    vuro_xaml_edit_command(3);
    vuro_xaml_edit_command(0);
    EXPECT_EQ(window.field->text(), "");
    vuro_xaml_edit_command(4);
    EXPECT_EQ(window.field->text(), "abc");
    vuro_xaml_edit_command(9);  // no such command

    // A widget without text takes no command; its items are disabled.
    focus(window.button);
    EXPECT_FALSE(enabled(window.edit, "Select All"));
    EXPECT_FALSE(enabled(window.edit, "Copy too"));
}

int g_handled = -1;
bool host_allows(QWidget*, int command) { return command == 1; }
void host_runs(QWidget*, int command) { g_handled = command; }

TEST_F(EditKeys, AHostAnswersTheCommandsForWhatLiesInItsWidget) {
    g_handled = -1;
    Window window;
    open_edit_window(window);
    auto* page = new QPushButton("page", window.button);
    page->show();
    vuro_xaml_set_edit_handler(window.button, &host_allows, &host_runs);
    focus(page);
    EXPECT_TRUE(enabled(window.edit, "Copy"));
    EXPECT_FALSE(enabled(window.edit, "Paste"));
    vuro_xaml_edit_command(2);  // the host learns of its state late: it is asked anyway
    EXPECT_EQ(g_handled, 2);
    vuro_xaml_edit_command(9);
    EXPECT_EQ(g_handled, 2);
}

// Tab shows where the keyboard went: the window is marked as moved by the
// keyboard, which is what makes the style draw a focus frame, as a click
// then takes the frame away again.
TEST_F(EditKeys, TabMarksTheWindowForFocusFrames) {
    Window window;
    open_edit_window(window);
    focus(window.field);
    window.top->setAttribute(Qt::WA_KeyboardFocusChange, false);
    key(window, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.button);
    EXPECT_TRUE(window.top->testAttribute(Qt::WA_KeyboardFocusChange));
}

// Where the program moves the keyboard after a key, as a failed load's Try
// Again takes it after Enter in the address field, it shows as after Tab;
// after a click, or as the window comes to the front, it does not.
TEST_F(EditKeys, TheKeyboardMovedAfterAKeyMarksTheWindowForFocusFrames) {
    Window window;
    open_edit_window(window);
    focus(window.field);
    const auto marked_after = [&](auto press, Qt::FocusReason reason) {
        window.top->setAttribute(Qt::WA_KeyboardFocusChange, false);
        press();
        window.field->setFocus(reason);
        window.button->setFocus(reason);
        return window.top->testAttribute(Qt::WA_KeyboardFocusChange);
    };
    const auto enter = [&] { key(window, Qt::Key_Return, Qt::NoModifier); };
    const auto click = [&] { QTest::mouseClick(window.field, Qt::LeftButton); };
    EXPECT_TRUE(marked_after(enter, Qt::OtherFocusReason));
    EXPECT_FALSE(marked_after(click, Qt::OtherFocusReason));
    EXPECT_FALSE(marked_after(enter, Qt::ActiveWindowFocusReason));

    // A click after the keys clears the mark: the button it focuses shows no ring.
    window.top->setAttribute(Qt::WA_KeyboardFocusChange);
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_FALSE(window.top->testAttribute(Qt::WA_KeyboardFocusChange));
}

// The View and Tabs menus' keys: Zoom In on Ctrl and "=" or "+", Zoom Out on
// Ctrl and "-", the next tab on Ctrl, Shift and "]".
constexpr const char* view_menu =
    "S\t0\t-1\t0\t0\t1\tView\n"
    "A\t20\t-1\t187\t1\t1\tZoom In\t\t-1\n"
    "A\t21\t-1\t189\t1\t1\tZoom Out\t\t-1\n"
    "A\t22\t-1\t221\t3\t1\tNext Tab\t\t-1\n"
    "E\n";

// "+" typed with the Shift it takes on the keyboard still zooms in; other
// shifted keys keep their own meaning.
TEST_F(EditKeys, PlusTypedWithShiftIsTheZoomInKey) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    VuroXamlWindow* main = vuro_xaml_window_new("Pellix test", 320, 240, 0, 0, nullptr);
    vuro_xaml_set_menu_bar(main, view_menu);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);
    const auto press = [&](Qt::Key which, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(top->windowHandle(), which, modifiers);
    };
    press(Qt::Key_Equal, Qt::ControlModifier);
    press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Plus, Qt::ControlModifier);  // a layout with "+" unshifted
    press(Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{20, 20, 20, 22}));
}

// A press as the X server reports it under some keyboard layout: Qt's key,
// the key's place (the X key code), the X modifier state and the character.
struct LayoutPress {
    int key;
    quint32 place;
    quint32 x_state;
    const char* text;
};

void press_with_ctrl(QWidget* target, const LayoutPress& press) {
    QKeyEvent event(QEvent::KeyPress, press.key, Qt::ControlModifier, press.place, 0, press.x_state,
                    QString::fromUtf8(press.text));
    QApplication::sendEvent(target, &event);
}

constexpr quint32 x_control = 0x4;
// Qt names a key of a Cyrillic letter by the capital letter's code point.
constexpr int key_cyrillic_de = 0x0414;
constexpr int key_cyrillic_es = 0x0421;
constexpr int key_cyrillic_ef = 0x0424;
constexpr int key_cyrillic_ha = 0x0425;
constexpr quint32 x_control_altgr = 0x84;

// Ctrl with L, 1, 2, 6, 7, "-", "[", 3 and ",".
constexpr const char* layout_menu =
    "S\t0\t-1\t0\t0\t1\tKeys\n"
    "A\t40\t-1\t76\t1\t1\tOpen Location\t\t-1\n"
    "A\t41\t-1\t49\t1\t1\tTab 1\t\t-1\n"
    "A\t42\t-1\t50\t1\t1\tTab 2\t\t-1\n"
    "A\t43\t-1\t54\t1\t1\tTab 6\t\t-1\n"
    "A\t44\t-1\t55\t1\t1\tTab 7\t\t-1\n"
    "A\t45\t-1\t189\t1\t1\tZoom Out\t\t-1\n"
    "A\t46\t-1\t219\t1\t1\tBack\t\t-1\n"
    "A\t47\t-1\t51\t1\t1\tTab 3\t\t-1\n"
    "A\t48\t-1\t188\t1\t1\tSettings\t\t-1\n"
    "E\n";

// The shortcuts under layouts other than US. A character that names a
// shortcut names it (AZERTY's unshifted "-", German AltGr+8's "["); a
// Cyrillic letter is the US key at its place, and a character on the digit
// row that names nothing is its digit; a Latin letter keeps its meaning. A symbol that a US keyboard
// types with Shift names no key when typed without it, nor does AltGr's.
TEST_F(EditKeys, ShortcutsUnderOtherLayoutsGoByCharacterThenByPlace) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    Window window;
    open_edit_window(window, layout_menu);
    focus(window.button);
    const LayoutPress presses[] = {
        {key_cyrillic_de, 46, x_control, "д"},            // Russian, where L is: Ctrl+L
        {Qt::Key_Ampersand, 10, x_control, "&"},          // AZERTY 1: Ctrl+1, not Ctrl+7
        {Qt::Key_Eacute, 11, x_control, "é"},             // AZERTY 2: Ctrl+2
        {Qt::Key_Minus, 15, x_control, "-"},              // AZERTY 6: Ctrl+-, not Ctrl+6
        {Qt::Key_BraceLeft, 16, x_control_altgr, "{"},    // German AltGr+7: nothing
        {Qt::Key_NumberSign, 51, x_control, "#"},         // German "#": not Ctrl+3
        {Qt::Key_Less, 94, x_control, "<"},               // German "<": not Ctrl+,
        {Qt::Key_BracketLeft, 17, x_control_altgr, "["},  // German AltGr+8: Ctrl+[
        {key_cyrillic_ha, 34, x_control, "х"},            // Russian, where "[" is: Ctrl+[
        {Qt::Key_Udiaeresis, 34, x_control, "ü"},         // German, there: nothing
    };
    for (const LayoutPress& press : presses) press_with_ctrl(window.button, press);
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{40, 41, 42, 45, 46, 46}));
}

// A field's editing keys on a layout without Latin letters are the keys at
// the places of their letters, as on a US keyboard.
TEST_F(EditKeys, AFieldTakesItsEditingKeysOnACyrillicLayout) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    Window window;
    open_edit_window(window);
    focus(window.field);
    window.field->setText("абв");
    window.field->deselect();
    QApplication::clipboard()->clear();
    press_with_ctrl(window.field, {key_cyrillic_ef, 38, x_control, "ф"});  // A
    EXPECT_EQ(window.field->selectedText(), "абв");
    press_with_ctrl(window.field, {key_cyrillic_es, 54, x_control, "с"});  // C
    EXPECT_EQ(QApplication::clipboard()->text(), "абв");
    EXPECT_EQ(window.field->text(), "абв");
    EXPECT_TRUE(g_commands.empty());
}

// The menu bar holding the keyboard (after Alt) finds a title by the letter
// at the key's place when a layout without Latin letters types another
// one; a letter that is a title's own key keeps it.
TEST_F(EditKeys, TheMenuBarTakesTheLetterAtTheKeysPlaceOnACyrillicLayout) {
    constexpr int key_cyrillic_u = 0x0423;
    constexpr int key_cyrillic_ka = 0x041a;
    Window window;
    open_edit_window(window);
    ASSERT_NE(window.edit, nullptr);
    auto* bar = window.top->findChild<QMenuBar*>("vuro_menubar");
    ASSERT_NE(bar, nullptr);
    focus(bar);
    const auto press = [&](int key, quint32 place, const char* text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, place, 0, 0, QString::fromUtf8(text));
        QApplication::sendEvent(bar, &event);
    };
    press(key_cyrillic_ka, 27, "к");  // where R is: no title's
    QApplication::processEvents();
    EXPECT_FALSE(window.edit->isVisible());
    press(key_cyrillic_u, 26, "у");  // where E is
    ASSERT_TRUE(pump_until([&] { return window.edit->isVisible(); }));
    window.edit->close();
}

// A window whose menu has an accelerator on Enter, as a bar's item may.
constexpr const char* enter_menu =
    "S\t0\t-1\t0\t0\t1\tGo\n"
    "A\t30\t-1\t13\t0\t1\tOpen\t\t-1\n"
    "E\n";

// As on the desktop the layer stands for, Enter presses the focused button
// (not only in dialogs) before any accelerator of the same key; elsewhere
// the accelerator still has it.
TEST_F(EditKeys, EnterPressesTheFocusedButton) {
    g_commands.clear();
    vuro_xaml_set_command_callback(&record_command);
    Window window;
    open_edit_window(window, enter_menu);
    int clicks = 0;
    QObject::connect(window.button, &QPushButton::clicked, [&] { ++clicks; });
    focus(window.button);
    key(window, Qt::Key_Return, Qt::NoModifier);
    key(window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(g_commands.empty());
    focus(window.field);
    key(window, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{30}));
}

int g_menu_asks = 0;
const char* answer_menu(VuroCtx) {
    ++g_menu_asks;
    return "A\t7\t-1\t0\t0\t1\tDuplicate Tab\t\t\n";
}

// Shift+F10 asks the focused element for its menu, as the menu key does;
// F10 alone opens the menu bar's first menu instead, and Escape closes it.
TEST_F(EditKeys, ShiftF10OpensTheFocusedElementsMenuAndF10TheMenuBar) {
    g_menu_asks = 0;
    Window window;
    open_edit_window(window);
    vuro_xaml_enable_context_request(window.button_handle, 0, &answer_menu);
    focus(window.button);
    key(window, Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(g_menu_asks, 0);
    ASSERT_NE(window.edit, nullptr);
    ASSERT_TRUE(pump_until([&] { return window.edit->isVisible(); }));
    QTest::keyClick(window.edit, Qt::Key_Escape);
    ASSERT_TRUE(pump_until([&] { return !window.edit->isVisible(); }));
    focus(window.button);
    key(window, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(g_menu_asks, 1);
    QMenu* menu = window.button->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

}  // namespace
}  // namespace edit_keys_test
