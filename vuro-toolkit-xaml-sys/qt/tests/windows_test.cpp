// Secondary windows, window operations, menu bars, the title bar drawn by
// the content and element utilities on the real layer, offscreen; the
// taskbar hint on a virtual X server.
#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "canvas_widget.hpp"
#include "caption_buttons.hpp"
#include "common/accelerators.hpp"
#include "desktop_settings.hpp"
#include "element_utilities.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "taskbar_hint.hpp"
#include "top_level.hpp"
#include "url_launcher.hpp"
#include "vuro/xaml/controls.h"

namespace windows_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_pending;
using xaml_test::pump_until;

QWidget* top_of(VuroXamlWindow* window) { return window->window.data(); }

struct Seen {
    std::vector<std::string> events;
};
Seen g_seen;
void on_size(VuroCtx ctx, std::int32_t w, std::int32_t h) {
    g_seen.events.push_back("size " + std::to_string(ctx) + " " + std::to_string(w) + "x" + std::to_string(h));
}
void on_close(VuroCtx ctx) { g_seen.events.push_back("close " + std::to_string(ctx)); }
void on_activate(VuroCtx, std::int32_t) {}
void on_state(VuroCtx ctx, std::int32_t state) {
    g_seen.events.push_back("state " + std::to_string(ctx) + " " + std::to_string(state));
}
bool seen(const std::string& event) {
    return std::find(g_seen.events.begin(), g_seen.events.end(), event) != g_seen.events.end();
}

using Windows = xaml_test::QtLayer;

TEST_F(Windows, SecondaryWindowOpensReportsHidesOnCloseAndIsDestroyed) {
    g_seen.events.clear();
    ASSERT_NE(open_window(), nullptr);
    vuro_xaml_set_window_callbacks(&on_size, &on_close, &on_activate);
    VuroXamlWindow* window = vuro_xaml_window_new2("Settings", 300, 200, 5, 0, nullptr);
    ASSERT_NE(window, nullptr);
    QWidget* top = top_of(window);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->windowTitle(), "Settings");
    EXPECT_TRUE(seen("size 5 300x200"));
    VuroXamlHandle content = vuro_xaml_window_lookup(window);
    EXPECT_EQ(qt::widget_of(content)->size(), QSize(300, 200));

    vuro_xaml_window_resize(window, 1, 40, 30, 1, 360, 240);
    ASSERT_TRUE(pump_until([] { return seen("size 5 360x240"); }));
    EXPECT_EQ(top->pos(), QPoint(40, 30));
    VuroXamlWindowRect frame{};
    ASSERT_EQ(vuro_xaml_window_frame(window, &frame), 1);
    EXPECT_EQ(frame.width, top->frameGeometry().width());

    top->close();
    EXPECT_TRUE(seen("close 5"));
    EXPECT_FALSE(top->isVisible());  // hidden, not destroyed
    vuro_xaml_window_show(window);
    EXPECT_TRUE(top->isVisible());

    QPointer<QWidget> gone = top;
    vuro_xaml_window_destroy(window);
    pump_pending();
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(qt::secondary_windows().empty());
    vuro_xaml_window_set_state(window, 1);  // a stale pointer is no window
    vuro_xaml_destroy(content);
}

// A window is often opened from inside an event handler, such as a menu's
// that deletes its menu as it closes: running other events there handed
// Qt's handler a menu freed under it.
TEST_F(Windows, OpeningASecondaryWindowRunsNoOtherEvent) {
    ASSERT_NE(open_window(), nullptr);
    pump_pending();
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    VuroXamlWindow* window = vuro_xaml_window_new2("Settings", 300, 200, 5, 0, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(pump_until([&ran] { return ran; }));
    vuro_xaml_window_destroy(window);
}

TEST_F(Windows, OwnedWindowsNeitherResizeNorMinimise) {
    ASSERT_NE(open_window(), nullptr);
    VuroXamlWindow* window = vuro_xaml_window_new2("About", 200, 100, 2, 1, nullptr);
    ASSERT_NE(window, nullptr);
    QWidget* top = top_of(window);
    EXPECT_EQ(top->parentWidget(), static_cast<QWidget*>(vuro_xaml_host_hwnd()));
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    EXPECT_FALSE(top->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(top->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The program still sizes it (About shrinks to its page): fixed at the new size.
    vuro_xaml_window_resize(window, 0, 0, 0, 1, 200, 60);
    EXPECT_EQ(top->height(), 60);
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    vuro_xaml_window_destroy(window);
}

TEST_F(Windows, StatesAreReportedOnceAndFullScreenComesBack) {
    g_seen.events.clear();
    VuroXamlWindow* main = open_window();
    vuro_xaml_set_window_state_callback(&on_state);
    QWidget* top = top_of(main);
    vuro_xaml_window_set_state(main, 3);
    EXPECT_TRUE(top->isFullScreen());
    vuro_xaml_window_set_state(main, 3);  // twice changes nothing
    vuro_xaml_window_set_state(main, 0);
    EXPECT_FALSE(top->isFullScreen());
    vuro_xaml_window_set_state(main, 2);
    EXPECT_TRUE(top->isMaximized());
    top->showMinimized();  // by the user
    vuro_xaml_window_set_state(main, 9);
    const std::string main_ctx = std::to_string(VURO_XAML_MAIN_WINDOW_CTX);
    EXPECT_EQ(g_seen.events, (std::vector<std::string>{"state " + main_ctx + " 3", "state " + main_ctx + " 0",
                                                       "state " + main_ctx + " 2", "state " + main_ctx + " 1"}));
}

TEST_F(Windows, LimitsTitleThemeAndCloseFlag) {
    int closes = 0;
    static int* counter = &closes;
    VuroXamlWindow* main = open_window(320, 240);
    vuro_xaml_set_close_callback([] { ++*counter; });
    QWidget* top = top_of(main);
    vuro_xaml_window_set_frame(main, 500, 300, 0, 0);
    EXPECT_EQ(top->size(), QSize(500, 300));  // a larger minimum grows it at once
    vuro_xaml_window_set_frame(main, 0, 0, 600, 0);
    EXPECT_EQ(top->maximumWidth(), 600);

    vuro_xaml_window_set_style(main, 5, 0);
    top->close();
    EXPECT_EQ(closes, 0);
    vuro_xaml_window_set_style(main, 5, 1);
    top->close();
    EXPECT_EQ(closes, 1);

    vuro_xaml_window_set_title(main, "Renamed");
    EXPECT_EQ(top->windowTitle(), "Renamed");
    vuro_xaml_set_theme(2);
    vuro_xaml_window_set_theme(main, 0);  // the override wins over the dark application
    VuroXamlHandle layer = vuro_xaml_window_layer(main);
    EXPECT_EQ(qt::widget_of(layer)->palette().color(QPalette::Window), QColor(0xF3, 0xF3, 0xF3));
    vuro_xaml_window_set_theme(main, 5);
    EXPECT_EQ(qt::widget_of(layer)->palette().color(QPalette::Window), QColor(0x20, 0x20, 0x20));
    vuro_xaml_window_set_capture_excluded(main, 1);
    EXPECT_TRUE(qt::frame_state_of(top)->capture_excluded);
    vuro_xaml_destroy(layer);
}

std::vector<std::string> g_qt_warnings;
// Qt's warnings, but for the offscreen platform's notes on what it does not do.
void keep_qt_warning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && !message.startsWith("This plugin does not support"))
        g_qt_warnings.push_back(message.toStdString());
}

// Windows without limits of their own make and change their size quietly.
TEST_F(Windows, WindowsWithoutAMinimumSizeRaiseNoQtWarning) {
    g_qt_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&keep_qt_warning);
    VuroXamlWindow* main = open_window(320, 240);
    VuroXamlWindow* second = vuro_xaml_window_new2("Second", 200, 100, 2, 0, nullptr);
    for (VuroXamlWindow* window : {main, second}) {
        vuro_xaml_window_set_style(window, 2, 0);
        vuro_xaml_window_set_style(window, 2, 1);
        vuro_xaml_window_set_frame(window, 0, 0, 0, 0);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_qt_warnings, std::vector<std::string>{});
    EXPECT_EQ(top_of(main)->minimumSize(), QSize(0, 0));
    vuro_xaml_window_destroy(second);
}

std::vector<double> g_insets;
void record_inset(VuroCtx, double inset) { g_insets.push_back(inset); }

// Chrome mode 1: the content draws the title bar, so the desktop draws no
// frame; the layer adds the caption buttons, and presses on the title strip
// move the window while its controls stay clickable.
TEST_F(Windows, ATitleBarDrawnByTheContentIsAFramelessWindowWithCaptionButtons) {
    g_insets.clear();
    int closes = 0;
    static int* counter = &closes;
    vuro_xaml_set_close_callback([] { ++*counter; });
    vuro_xaml_set_inset_callback(&record_inset);
    VuroXamlChrome chrome{};
    chrome.mode = 1;
    chrome.keep_frame = 1;
    chrome.resizable = 1;
    VuroXamlWindow* main = vuro_xaml_window_new("Pellix test", 400, 300, 0, 0, &chrome);
    QWidget* top = top_of(main);
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(g_insets, std::vector<double>{qt::caption_strip_height});
    vuro_xaml_set_menu_bar(main, "S\t0\t-1\t0\t0\t1\tFile\nA\t1\t-1\t0\t0\t1\tOpen\t\t\nE\n");
    auto* bar = top->findChild<QMenuBar*>("vuro_menubar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->y(), 32);  // below the title strip
    EXPECT_EQ(g_insets.back(), 32 + bar->height());

    auto* close = top->findChild<QAbstractButton*>("vuro_caption_close");
    auto* maximize = top->findChild<QAbstractButton*>("vuro_caption_maximize");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(maximize, nullptr);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->mapTo(top, QPoint(close->width(), 0)), QPoint(top->width(), 0));
    close->click();
    EXPECT_EQ(closes, 1);
    vuro_xaml_window_set_style(main, 2, 0);  // not resizable: no maximise button
    EXPECT_FALSE(maximize->isVisible());

    VuroXamlHandle root = vuro_xaml_window_root(main);
    QWidget* content = qt::widget_of(root);
    auto* control = new QPushButton("Tab", content);
    control->setGeometry(10, 4, 60, 24);
    control->show();
    const auto press_at = [&](QWidget* on, QPoint at) { return qt::window_press(on, on->mapToGlobal(at)); };
    EXPECT_TRUE(press_at(content, QPoint(200, 10)).move);    // empty title strip
    EXPECT_FALSE(press_at(control, QPoint(5, 5)).move);      // a control on the strip
    EXPECT_FALSE(press_at(content, QPoint(200, 150)).move);  // below the strip
    vuro_xaml_window_set_style(main, 2, 1);
    EXPECT_EQ(press_at(content, QPoint(1, 150)).resize, Qt::LeftEdge);
    vuro_xaml_destroy(root);
}

// Right to left, the caption buttons stand at the left end, close first, as
// the window mirrors them (they stayed at the right); each carries the name
// the framework gives it, read by screen readers and shown as its tooltip,
// in windows open and made later.
TEST_F(Windows, CaptionButtonsTakeTheirSideAndNamesFromTheFramework) {
    VuroXamlChrome chrome{};
    chrome.mode = 1;
    chrome.keep_frame = 1;
    chrome.resizable = 1;
    VuroXamlWindow* main = vuro_xaml_window_new("Pellix test", 400, 300, 0, 0, &chrome);
    QWidget* top = top_of(main);
    const auto button = [&](QWidget* window, const char* name) { return window->findChild<QAbstractButton*>(name); };
    const auto left_of = [&](const char* name) { return button(top, name)->mapTo(top, QPoint(0, 0)).x(); };
    EXPECT_EQ(button(top, "vuro_caption_close")->accessibleName(), "");

    vuro_xaml_set_caption_buttons(1, "تصغير", "", "إغلاق");
    EXPECT_EQ(left_of("vuro_caption_close"), 0);
    EXPECT_LT(left_of("vuro_caption_close"), left_of("vuro_caption_maximize"));
    EXPECT_LT(left_of("vuro_caption_maximize"), left_of("vuro_caption_minimize"));
    EXPECT_EQ(button(top, "vuro_caption_close")->accessibleName(), "إغلاق");
    EXPECT_EQ(button(top, "vuro_caption_minimize")->toolTip(), "تصغير");
    EXPECT_EQ(button(top, "vuro_caption_maximize")->accessibleName(), "");

    vuro_xaml_set_caption_buttons(0, "Minimize", "", "Close");
    QAbstractButton* close = button(top, "vuro_caption_close");
    EXPECT_EQ(close->mapTo(top, QPoint(close->width(), 0)), QPoint(top->width(), 0));
    EXPECT_LT(left_of("vuro_caption_minimize"), left_of("vuro_caption_close"));
    EXPECT_EQ(close->toolTip(), "Close");
    VuroXamlWindow* second = vuro_xaml_window_new2("Second", 300, 200, 6, 0, &chrome);
    EXPECT_EQ(button(top_of(second), "vuro_caption_minimize")->accessibleName(), "Minimize");
    vuro_xaml_window_destroy(second);
    vuro_xaml_set_caption_buttons(0, nullptr, nullptr, nullptr);
}

// Run by OffTheTaskbarOnX11 in a process of its own on a virtual X server.
TEST(X11, TheSkipTaskbarHintGoesOnTheWindowWhenItIsShown) {
    if (std::getenv("VURO_TEST_ON_X11") == nullptr) GTEST_SKIP() << "runs under OffTheTaskbarOnX11";
    VuroXamlWindow* main = vuro_xaml_window_new("Pellix test", 320, 240, 0, 0, nullptr);
    ASSERT_NE(main, nullptr);
    QWidget* top = top_of(main);
    EXPECT_EQ(qt::skip_taskbar_hint_for_tests(top), false);
    vuro_xaml_window_set_style(main, 1, 1);  // shown: asked of the window manager (none runs here)
    vuro_xaml_window_set_style(main, 6, 0);
    vuro_xaml_window_set_style(main, 6, 1);  // shown again: the window carries the hint itself
    EXPECT_EQ(qt::skip_taskbar_hint_for_tests(top), true);
}

TEST_F(Windows, OffTheTaskbarOnX11) { xaml_test::expect_passing_on_x11("X11.*", 1); }

std::vector<std::uint64_t> g_commands;
void record_command(std::uint64_t command) { g_commands.push_back(command); }

TEST_F(Windows, MenuBarSitsAboveTheContentAndRegistersAccelerators) {
    g_commands.clear();
    std::vector<std::pair<int, int>> sizes;
    static auto* reported = &sizes;
    VuroXamlWindow* main = open_window(400, 300);
    vuro_xaml_set_command_callback(&record_command);
    vuro_xaml_window_set_main(main, [](std::int32_t w, std::int32_t h) { reported->emplace_back(w, h); });
    vuro_xaml_set_menu_bar(main,
                           "S\t\t\t\t\t\tFile\nA\t11\t\t75\t1\t\tOpen & go\nE\nS\t\t\t\t\t\tFolder\nE\n"
                           "A\t12\t\t\t\t\tAlone\n");
    auto* bar = main->menu_bar.data();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "vuro_menubar");
    const auto menus = bar->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "F&older");
    menus[0]->hover();  // as the pointer or the keys do, which makes the menu's items
    EXPECT_EQ(menus[0]->menu()->actions().front()->text(), "Open && go");
    const int bar_height = bar->sizeHint().height();
    VuroXamlHandle root = vuro_xaml_window_root(main);
    EXPECT_EQ(qt::widget_of(root)->geometry(), QRect(0, bar_height, 400, 300 - bar_height));
    EXPECT_EQ(sizes.back(), (std::pair<int, int>{400, 300 - bar_height}));

    menus[0]->menu()->actions().front()->trigger();
    EXPECT_TRUE(accelerators().dispatch(75, modifier_ctrl));
    EXPECT_EQ(g_commands, (std::vector<std::uint64_t>{11, 11}));

    int closes = 0;
    static int* counter = &closes;
    vuro_xaml_set_close_callback([] { ++*counter; });
    vuro_xaml_set_menu_bar(main,
                           "S\t\t\t\t\t\tView\nA\t13\t-1\t0\t0\t1\tWrap\t\t1\nA\t14\t-1\t76\t1\t0\tOff\n"
                           "R\t0\t8\t0\t0\t1\tQuit\nE\n");
    main->menu_bar->actions().front()->hover();
    const auto items = main->menu_bar->actions().front()->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    items[0]->trigger();
    EXPECT_TRUE(items[0]->isChecked());    // only a new menu text changes the mark
    EXPECT_EQ(accelerators().size(), 0u);  // a disabled item registers no shortcut
    items[2]->trigger();
    EXPECT_TRUE(pump_until([&] { return closes == 1; }));  // Quit posts a close request to the main window
    EXPECT_EQ(g_commands.back(), 13u);

    vuro_xaml_set_menu_bar(main, "");
    pump_pending();
    EXPECT_EQ(main->menu_bar.data(), nullptr);
    EXPECT_EQ(qt::widget_of(root)->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(accelerators().size(), 0u);
    vuro_xaml_destroy(root);
}

// A column 200 by 100 at `top` in `parent`, holding content 200 by 1000.
VuroXamlHandle column_in(VuroXamlHandle parent, int top, VuroXamlHandle& content) {
    VuroXamlHandle scroll = vuro_xaml_scroll_new(&content, 0);
    vuro_xaml_add_child(parent, scroll);
    vuro_xaml_set_frame(scroll, 0, top, 200, 100);
    vuro_xaml_set_size(content, 200, 1000);
    return scroll;
}

// A button at the window's top, above a column at 40 (column_in).
struct ButtonAboveColumn {
    VuroXamlHandle root = nullptr;
    QPushButton* button = nullptr;
    VuroXamlHandle button_handle = nullptr;
    VuroXamlHandle content = nullptr;
    VuroXamlHandle scroll = nullptr;
};

ButtonAboveColumn button_above_column(VuroXamlWindow* window, const char* label) {
    ButtonAboveColumn made;
    made.root = vuro_xaml_window_root(window);
    made.button_handle = xaml_test::add_button(made.root, label, 0, made.button);
    made.scroll = column_in(made.root, 40, made.content);
    return made;
}

// A window activated with no control holding the keyboard gives it to its
// first Tab stop, as the desktop the layer stands for does, also when the
// content comes after the activation (the browser window's is mounted once
// the window shows): it went to no control, and keys typed at start were
// lost. The program gives it there, by no key, so no ring shows; activated
// again, the window keeps the control it had.
TEST_F(Windows, AnActivatedWindowGivesItsFirstTabStopTheKeyboard) {
    VuroXamlWindow* window = open_window(240, 200);
    QWidget* top = top_of(window);
    // The last press is the pointer's, as at a start by a click, not an earlier test's key.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::setActiveWindow(top);
    pump_pending();
    ASSERT_EQ(top->focusWidget(), nullptr);

    VuroXamlHandle root = vuro_xaml_window_root(window);
    QPushButton* unavailable = nullptr;
    QPushButton* second = nullptr;
    VuroXamlHandle unavailable_handle = xaml_test::add_button(root, "Unavailable", 0, unavailable);
    unavailable->setEnabled(false);
    VuroXamlHandle second_handle = xaml_test::add_button(root, "Second", 80, second);
    // Joins last, before Second in the tree.
    auto* first = new QPushButton("First");
    VuroXamlHandle first_handle = qt::new_handle(first);
    vuro_xaml_insert_child(root, first_handle, 1);
    vuro_xaml_set_frame(first_handle, 0, 40, 200, 30);
    EXPECT_TRUE(pump_until([&] { return QApplication::focusWidget() == first; }));
    EXPECT_FALSE(top->testAttribute(Qt::WA_KeyboardFocusChange));

    second->setFocus(Qt::MouseFocusReason);
    QApplication::setActiveWindow(nullptr);
    pump_pending();
    QApplication::setActiveWindow(top);
    pump_pending();
    EXPECT_EQ(QApplication::focusWidget(), second);
    for (VuroXamlHandle handle : {unavailable_handle, second_handle, first_handle, root}) vuro_xaml_destroy(handle);
}

// A window whose content is in when it is activated (Settings, About) gets
// its first control from Qt's own activation, with the reason of a window
// brought back to the front; opened by a key (Enter on a menu item, an
// accelerator), its ring shows there, as on the browser window's first
// focus, and opened by a click it does not. It never showed after a key.
TEST_F(Windows, AWindowsFirstControlShowsItsRingOnlyWhenAKeyOpenedIt) {
    QWidget* main = top_of(open_window(240, 200));
    for (const bool by_key : {true, false}) {
        if (by_key) {
            QTest::keyClick(main->windowHandle(), Qt::Key_Shift);
        } else {
            QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        VuroXamlWindow* window = vuro_xaml_window_new2("Settings", 300, 200, 5, 0, nullptr);
        QWidget* top = top_of(window);
        QPushButton* first = nullptr;
        VuroXamlHandle content = vuro_xaml_window_lookup(window);
        VuroXamlHandle first_handle = xaml_test::add_button(content, "General", 0, first);
        // The window manager's activation comes once the content is in.
        QApplication::setActiveWindow(main);
        QApplication::setActiveWindow(top);
        EXPECT_EQ(QApplication::focusWidget(), first) << by_key;
        EXPECT_EQ(top->testAttribute(Qt::WA_KeyboardFocusChange), by_key);
        vuro_xaml_destroy(first_handle);
        vuro_xaml_window_destroy(window);
        vuro_xaml_destroy(content);
        pump_pending();
    }
}

TEST_F(Windows, ScrollViewerRevealsAsLittleAsNeeded) {
    VuroXamlWindow* main = open_window(200, 200);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    VuroXamlHandle content = nullptr;
    VuroXamlHandle scroll = column_in(root, 0, content);
    ASSERT_NE(content, nullptr);
    auto* viewer = static_cast<QScrollArea*>(qt::widget_of(scroll));
    pump_pending();
    const int viewport = viewer->viewport()->height();
    vuro_xaml_scroll_to(scroll, 10, 20, 0);
    EXPECT_EQ(viewer->verticalScrollBar()->value(), 0);
    vuro_xaml_scroll_to(scroll, 500, 40, 0);
    EXPECT_EQ(viewer->verticalScrollBar()->value(), 540 - viewport);
    vuro_xaml_scroll_to(scroll, 300, 20, 1);
    ASSERT_TRUE(pump_until([&] { return viewer->verticalScrollBar()->value() == 300; }));
    EXPECT_EQ(qt::reveal_offset(0, 100, 50, 300), std::optional<int>(250));  // taller than the view: its bottom
    vuro_xaml_scroll_to_horizontal(scroll, 500, 40, 0);
    EXPECT_EQ(viewer->horizontalScrollBar()->value(), 0);  // a column does not move sideways

    VuroXamlHandle row_content = nullptr;
    VuroXamlHandle row = vuro_xaml_scroll_new(&row_content, 1);
    vuro_xaml_add_child(root, row);
    vuro_xaml_set_frame(row, 0, 120, 200, 40);
    vuro_xaml_set_size(row_content, 1000, 40);
    auto* strip = static_cast<QScrollArea*>(qt::widget_of(row));
    pump_pending();
    const int width = strip->viewport()->width();
    vuro_xaml_scroll_to_horizontal(row, 900, 60, 0);
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 960 - width);
    vuro_xaml_scroll_to_horizontal(row, 100, 60, 0);
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 100);
    // Right to left the row starts at its right end, and a span is revealed
    // where it was placed: the content moves, not the bar's mirror image.
    strip->setLayoutDirection(Qt::RightToLeft);
    strip->horizontalScrollBar()->setValue(0);
    pump_pending();
    EXPECT_EQ(strip->widget()->x(), width - 1000);
    vuro_xaml_scroll_to_horizontal(row, 100, 60, 0);
    EXPECT_EQ(strip->widget()->x(), -100);
    vuro_xaml_scroll_to_horizontal(row, 900, 60, 0);
    EXPECT_EQ(strip->widget()->x(), width - 960);
    for (VuroXamlHandle handle : {row_content, row, content, scroll, root}) vuro_xaml_destroy(handle);
}

// As the platform's scroll viewer, a scroll viewer is no Tab stop of its
// own (it showed as a focus stop with nothing on it); the keys that scroll
// still reach it from a control inside.
TEST_F(Windows, TabPassesOverAScrollViewerToTheControlsInside) {
    auto [root, before, before_handle, content, scroll] = button_above_column(open_window(200, 200), "Before");
    QPushButton* inside = nullptr;
    VuroXamlHandle inside_handle = xaml_test::add_button(content, "Inside", 0, inside);
    auto* viewer = static_cast<QScrollArea*>(qt::widget_of(scroll));
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(before));
    QWidget* top = before->window();

    QTest::keyClick(top->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), inside);
    QTest::keyClick(top->windowHandle(), Qt::Key_PageDown);
    EXPECT_GT(viewer->verticalScrollBar()->value(), 0);
    QTest::keyClick(top->windowHandle(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), viewer);
    for (VuroXamlHandle handle : {inside_handle, content, scroll, before_handle, root}) vuro_xaml_destroy(handle);
}

// A click on a scroll viewer's empty part leaves the keyboard where it was,
// as the platform's viewer takes none: it took it to itself, where nothing
// showed it and the keys typed next went nowhere.
TEST_F(Windows, AClickOnAScrollViewerLeavesTheKeyboardWhereItWas) {
    auto [root, before, before_handle, content, scroll] = button_above_column(open_window(200, 200), "Before");
    auto* viewer = static_cast<QScrollArea*>(qt::widget_of(scroll));
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(before));
    QWidget* top = before->window();

    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, viewer->viewport()->mapTo(top, QPoint(100, 50)));
    EXPECT_EQ(QApplication::focusWidget(), before);
    for (VuroXamlHandle handle : {content, scroll, before_handle, root}) vuro_xaml_destroy(handle);
}

// A control that takes the keyboard from outside its scroll viewer is
// brought into view, as one reached by Tab within it is: Tab from a
// control above to the column's first control, scrolled away above, and
// Shift+Tab from a control below to its last, scrolled away below (a
// settings page reached by Tab from its section list showed nothing of
// the field that had the keyboard). A click leaves the view where it is.
TEST_F(Windows, AControlReachedFromOutsideItsScrollViewerIsBroughtIntoView) {
    auto [root, above, above_handle, content, scroll] = button_above_column(open_window(200, 200), "Above");
    QPushButton* first = nullptr;
    VuroXamlHandle first_handle = xaml_test::add_button(content, "First", 0, first);
    QPushButton* middle = nullptr;
    VuroXamlHandle middle_handle = xaml_test::add_button(content, "Middle", 520, middle);
    QPushButton* last = nullptr;
    VuroXamlHandle last_handle = xaml_test::add_button(content, "Last", 960, last);
    QPushButton* below = nullptr;
    VuroXamlHandle below_handle = xaml_test::add_button(root, "Below", 150, below);
    auto* viewer = static_cast<QScrollArea*>(qt::widget_of(scroll));
    QScrollBar* bar = viewer->verticalScrollBar();
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(above));
    QWindow* window = above->window()->windowHandle();

    vuro_xaml_scroll_to(scroll, 500, 40, 0);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(bar->value(), 0);

    below->setFocus(Qt::MouseFocusReason);
    vuro_xaml_scroll_to(scroll, 500, 40, 0);
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), last);
    EXPECT_EQ(bar->value(), bar->maximum());

    // The middle control shows only its top edge at the foot of the view.
    vuro_xaml_scroll_to(scroll, 500, 40, 0);
    const int before_click = bar->value();
    QTest::mouseClick(window, Qt::LeftButton, {}, middle->mapTo(middle->window(), QPoint(100, 5)));
    ASSERT_EQ(QApplication::focusWidget(), middle);
    EXPECT_EQ(bar->value(), before_click);
    for (VuroXamlHandle handle :
         {below_handle, last_handle, middle_handle, first_handle, content, scroll, above_handle, root})
        vuro_xaml_destroy(handle);
}

// A control with the keyboard stays in view while the content around it
// grows: adding a filter list, whose row lands above the address field,
// pushed the field that kept the keyboard, and the message under it, out of
// the view. Scrolled away by the user, it stays where the user put it.
TEST_F(Windows, AControlWithTheKeyboardStaysInViewWhileTheContentAboveItGrows) {
    auto [root, above, above_handle, content, scroll] = button_above_column(open_window(200, 200), "Above");
    QPushButton* field = nullptr;
    VuroXamlHandle field_handle = xaml_test::add_button(content, "Field", 10, field);
    auto* viewer = static_cast<QScrollArea*>(qt::widget_of(scroll));
    QScrollBar* bar = viewer->verticalScrollBar();
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(above));
    QTest::keyClick(above->window()->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    ASSERT_EQ(bar->value(), 0);

    // A row of 120 added above it.
    vuro_xaml_set_size(content, 200, 1120);
    vuro_xaml_set_frame(field_handle, 0, 130, 200, 30);
    ASSERT_TRUE(pump_until([&] { return bar->value() > 0; }));
    const int top = field->mapTo(viewer->viewport(), QPoint(0, 0)).y();
    EXPECT_TRUE(top >= 0 && top + field->height() <= viewer->viewport()->height())
        << top << " in " << viewer->viewport()->height();

    vuro_xaml_scroll_to(scroll, 700, 40, 0);
    const int scrolled = bar->value();
    vuro_xaml_set_size(content, 200, 1240);
    vuro_xaml_set_frame(field_handle, 0, 300, 200, 30);
    pump_pending();
    EXPECT_EQ(bar->value(), scrolled) << "scrolled away, the field is left there";
    for (VuroXamlHandle handle : {field_handle, content, scroll, above_handle, root}) vuro_xaml_destroy(handle);
}

// A column never scrolls sideways, as the platform's viewer with its
// sideways scrolling disabled: a control at its right edge that took the
// keyboard moved the whole page sideways by the scroll bar's width.
TEST_F(Windows, AColumnStaysPutSidewaysWhenAControlAtItsEdgeTakesTheKeyboard) {
    VuroXamlWindow* main = open_window(200, 200);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    VuroXamlHandle content = nullptr;
    // As wide as the column, so the scroll bar covers its right edge.
    VuroXamlHandle scroll = column_in(root, 0, content);
    QPushButton* first = nullptr;
    VuroXamlHandle first_handle = xaml_test::add_button(content, "First", 0, first);
    vuro_xaml_set_frame(first_handle, 0, 0, 100, 30);
    QPushButton* edge = nullptr;
    VuroXamlHandle edge_handle = xaml_test::add_button(content, "Edge", 40, edge);
    vuro_xaml_set_frame(edge_handle, 160, 40, 40, 30);
    auto* viewer = static_cast<QScrollArea*>(qt::widget_of(scroll));
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(first));
    ASSERT_TRUE(pump_until([&] { return viewer->verticalScrollBar()->isVisible(); }));
    QTest::keyClick(first->window()->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edge);
    EXPECT_EQ(viewer->horizontalScrollBar()->value(), 0);
    for (VuroXamlHandle handle : {edge_handle, first_handle, content, scroll, root}) vuro_xaml_destroy(handle);
}

TEST_F(Windows, ElementUtilitiesOnControlsAndPanels) {
    VuroXamlHandle panel = vuro_xaml_container_new();
    auto* button = new QPushButton("A wide button label");
    VuroXamlHandle control = qt::new_handle(button);
    vuro_xaml_add_child(panel, control);
    vuro_xaml_set_enabled(panel, 0);
    EXPECT_TRUE(qt::widget_of(panel)->isEnabled());
    vuro_xaml_set_enabled(control, 0);
    EXPECT_FALSE(button->isEnabled());

    vuro_xaml_set_cursor(control, 17);
    EXPECT_EQ(button->cursor().shape(), Qt::BlankCursor);
    vuro_xaml_set_cursor(control, 99);
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    vuro_xaml_set_cursor(control, 0);
    EXPECT_FALSE(button->testAttribute(Qt::WA_SetCursor));

    vuro_xaml_set_automation_id(control, "go-button");
    EXPECT_EQ(button->property(qt::automation_id_property).toString(), "go-button");

    button->resize(50, 10);  // an explicit size does not change what it wants
    double width = 0, height = 0;
    vuro_xaml_measure(control, -1, -1, &width, &height);
    EXPECT_EQ(width, button->sizeHint().width());
    EXPECT_GT(width, 50);
    EXPECT_EQ(button->size(), QSize(50, 10));
    vuro_xaml_element_size(control, &width, &height);
    EXPECT_EQ(width, 50);
    vuro_xaml_measure(control, 20, -1, &width, &height);
    EXPECT_EQ(width, std::max(20, button->minimumWidth()));
    button->setMinimumWidth(400);
    vuro_xaml_measure(control, -1, -1, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(vuro_xaml_probe_interface(control), 0);
    VuroXamlHandle ring = vuro_xaml_progress_ring_new(0, 1);
    VuroXamlHandle bar = vuro_xaml_progress_new(1, 250);
    EXPECT_EQ(vuro_xaml_probe_interface(ring), 1);
    EXPECT_EQ(vuro_xaml_probe_interface(bar), 0);
    EXPECT_EQ(vuro_xaml_probe_interface(nullptr), 0);
    vuro_xaml_destroy(ring);
    vuro_xaml_destroy(bar);

    vuro_xaml_set_page_background(panel);
    auto* background = static_cast<qt::CanvasWidget*>(qt::widget_of(panel))->ensure_background();
    EXPECT_EQ(background->theme_fill(), "ApplicationPageBackgroundThemeBrush");
    vuro_xaml_set_theme(2);
    vuro_xaml_set_page_background(panel);
    EXPECT_EQ(background->fill_color(), QColor(0x20, 0x20, 0x20));
    vuro_xaml_destroy(control);
    vuro_xaml_destroy(panel);
}

// A finished download is opened as a file URL of this machine, which
// reaches the desktop too (it was refused, so the downloads list opened
// nothing); another machine's share does not.
TEST_F(Windows, OnlyCheckedLinksReachTheDesktopAsOneArgument) {
    std::vector<QStringList> started;
    qt::set_program_starter([&](const QString& program, const QStringList& arguments) {
        started.push_back(QStringList{program} + arguments);
        return true;
    });
    for (const char* refused : {"", "javascript:alert(1)", "file://server/share/a.txt", "; rm -rf ~"})
        vuro_xaml_open_url(refused);
    vuro_xaml_open_url(nullptr);
    vuro_xaml_open_url("https://example.com/a b;c");
    vuro_xaml_open_url("mailto:someone@example.com");
    vuro_xaml_open_url("file:///home/ann/Downloads/tide table.txt");
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0], (QStringList{"xdg-open", "https://example.com/a%20b;c"}));
    EXPECT_EQ(started[1], (QStringList{"xdg-open", "mailto:someone@example.com"}));
    EXPECT_EQ(started[2], (QStringList{"xdg-open", "file:///home/ann/Downloads/tide%20table.txt"}));
    qt::set_program_starter([](const QString&, const QStringList&) { return false; });
}

TEST_F(Windows, DragRegionsAreKeptOncePerElement) {
    VuroXamlHandle panel = vuro_xaml_container_new();
    vuro_xaml_track_element(panel, 1);
    vuro_xaml_track_element(panel, 1);
    EXPECT_EQ(qt::drag_region_count(), 1u);
    vuro_xaml_track_element(panel, 0);
    EXPECT_EQ(qt::drag_region_count(), 0u);
    vuro_xaml_destroy(panel);
}

TEST_F(Windows, MonitorsCountWithoutAnArrayAndFillUpToTheCapacity) {
    const int32_t count = vuro_xaml_monitors(nullptr, 0);
    ASSERT_GE(count, 1);
    VuroXamlMonitor one{};
    EXPECT_EQ(vuro_xaml_monitors(&one, 1), count);
    EXPECT_GT(one.width, 0);
    EXPECT_EQ(one.primary, 1);
    EXPECT_EQ(vuro_xaml_os_build_is_recent(), 0);
}

}  // namespace
}  // namespace windows_test

namespace windows_test {
namespace {

int g_theme_changes = 0;
void count_theme_change() { ++g_theme_changes; }

TEST_F(Windows, APaletteChangeRepaintsEveryWindowThenTellsTheFramework) {
    if (qt::portal_prefers_dark()) GTEST_SKIP() << "a desktop portal decides the theme here";
    g_theme_changes = 0;
    VuroXamlWindow* main = open_window();
    VuroXamlWindow* second = vuro_xaml_window_new2("Second", 100, 100, 6, 0, nullptr);
    vuro_xaml_set_theme_changed_callback(&count_theme_change);
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    QApplication::setPalette(dark);
    EXPECT_GE(g_theme_changes, 1);
    EXPECT_EQ(vuro_xaml_is_dark(), 1);  // no portal here: the palette decides
    for (VuroXamlWindow* window : {main, second})
        EXPECT_EQ(window->root->widget()->palette().color(QPalette::Window), QColor(0x20, 0x20, 0x20));
    vuro_xaml_set_theme(1);  // a requested theme wins over the desktop
    EXPECT_EQ(vuro_xaml_is_dark(), 0);
    QApplication::setPalette(light);
    vuro_xaml_window_destroy(second);
}

}  // namespace

namespace {

struct Ink {
    int lighter = 0;  // text pixels lighter than the background
    int darker = 0;
};

// The text pixels of a snapshot region, against the region's corner colour.
Ink ink_in(const QImage& image, const QRect& region) {
    const int background = image.pixelColor(region.topLeft()).lightness();
    Ink ink;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            if (lightness > background + 3) ++ink.lighter;
            if (lightness < background - 3) ++ink.darker;
        }
    }
    return ink;
}

TEST_F(Windows, LabelsAndButtonsTakeTheThemeOfTheirWindowInSnapshots) {
    if (qt::portal_prefers_dark()) GTEST_SKIP() << "a desktop portal decides the theme here";
    struct Case {
        const char* name;
        bool desktop_dark;
        std::int32_t application;  // 0 follows the desktop, 1 light, 2 dark
        std::int32_t window;       // the window's own theme: -1 none, 0 light, 1 dark
        bool dark;
    };
    const Case cases[] = {
        {"dark application on a light desktop", false, 2, -1, true},
        {"light application on a dark desktop", true, 1, -1, false},
        {"dark desktop followed", true, 0, -1, true},
        {"dark window in a light application", false, 1, 1, true},
        {"light window on a dark desktop", true, 0, 0, false},
    };
    const QPalette desktop = QApplication::palette();
    QPalette dark_desktop = desktop;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark_desktop.setColor(role, QColor(0x10, 0x10, 0x10));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark_desktop.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    // One window for every case: its controls must follow each change.
    VuroXamlWindow* main = open_window(320, 120);
    QWidget* root = main->root->widget();
    VuroXamlHandle label = vuro_xaml_label_new("Harbour Daily", 0);
    VuroXamlHandle button = vuro_xaml_button_new("Download", 0, nullptr);
    for (auto [handle, frame] : {std::pair{label, QRect(10, 10, 200, 30)}, std::pair{button, QRect(10, 60, 120, 40)}}) {
        qt::widget_of(handle)->setParent(root);
        qt::widget_of(handle)->setGeometry(frame);
        qt::widget_of(handle)->show();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.desktop_dark ? dark_desktop : desktop);
        vuro_xaml_set_theme(c.application);
        vuro_xaml_window_set_theme(main, c.window < 0 ? 5 : c.window);
        ASSERT_EQ(vuro_xaml_snapshot_window(main, nullptr), 0);
        const QImage snapshot =
            QImage::fromData(QByteArray(main->snapshot_png.data(), qsizetype(main->snapshot_png.size())));
        ASSERT_FALSE(snapshot.isNull());
        const Ink text = ink_in(snapshot, QRect(10, 10, 200, 30));
        EXPECT_GT(c.dark ? text.lighter : text.darker, 20);
        EXPECT_EQ(c.dark ? text.darker : text.lighter, 0);
        const int face = snapshot.pixelColor(16, 80).lightness();  // inside the button, left of its label
        EXPECT_EQ(face < 128, c.dark) << "button face lightness " << face;
    }
    vuro_xaml_destroy(label);
    vuro_xaml_destroy(button);
    vuro_xaml_set_theme(0);
    QApplication::setPalette(desktop);
}

}  // namespace
}  // namespace windows_test
