// The navigation view on Qt in both forms, the nav list, the sidebar toggle
// and its list of views, the clipboard and the inspector's pane.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "controls/control_support.hpp"
#include "desktop_settings.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "theme.hpp"
#include "top_level.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/inspector.h"
#include "vuro/xaml/navigation.h"
#include "vuro/xaml/settings_cards.h"
#include "vuro/xaml/shell_services.h"
#include "vuro/xaml/windows.h"

namespace navigation_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_pending;
using xaml_test::pump_until;

using Navigation = xaml_test::QtLayer;

// Callbacks are plain functions with nowhere of their own to keep results, so they all append to
// this one log. It outlives a test, which is why a test that compares it clears it first.
std::vector<std::string> g_events;
void on_select(VuroCtx, std::int32_t index) { g_events.push_back("select " + std::to_string(index)); }
void on_size(VuroCtx, std::int32_t, std::int32_t width, std::int32_t height) {
    g_events.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
}
void on_back(VuroCtx) { g_events.emplace_back("back"); }
// A call is logged as kind, index and id in that order. The tests below meet kind 0 for the add
// button, 1 for a close request, 2 for a dragged tab and 3 for the pane toggle. The id comes last,
// so an empty one leaves a trailing space that expected strings must keep, and it must not be
// null, since it is appended to a std::string.
void on_tab(VuroCtx, std::int32_t kind, std::int32_t index, const char* id) {
    g_events.push_back("tab " + std::to_string(kind) + " " + std::to_string(index) + " " + id);
}

// Builds the form with a side pane and a menu. The eighth argument, 0 here and 1 in tabs_nav,
// picks the form; the content pointer, when given, receives a second handle that the caller
// destroys too.
VuroXamlHandle pane_nav(VuroXamlHandle* content = nullptr, int minimal = 0) {
    return vuro_xaml_nav_new(7, on_select, on_size, on_back, content, minimal, 0, 0, 0, nullptr, on_tab);
}

VuroXamlHandle tabs_nav(VuroXamlHandle* content = nullptr) {
    return vuro_xaml_nav_new(7, on_select, on_size, on_back, content, 0, 0, 1, 1, "New tab", on_tab);
}

// Searches by object name at any depth below the handle's widget. The result is null when no child
// has both that name and type W; most callers dereference it directly, so a renamed part crashes
// the test instead of failing an expectation.
template <class W>
W* part(VuroXamlHandle host, const char* name) {
    return qt::widget_of(host)->findChild<W*>(name);
}

// Turns the menu into comparable text, one string a row. A header is told apart by having no item
// flags at all, and its title is the row's text, while an item's title is read from a data role. A
// hidden row stays in the result with a suffix, as in "header Tools (hidden)".
std::vector<std::string> menu_rows(VuroXamlHandle nav) {
    std::vector<std::string> rows;
    QListWidget* menu = part<QListWidget>(nav, "vuro_nav_menu");
    for (int i = 0; i < menu->count(); ++i) {
        QListWidgetItem* item = menu->item(i);
        const bool header = item->flags() == Qt::NoItemFlags;
        rows.push_back((header ? "header " : "item ") +
                       (header ? item->text() : item->data(Qt::UserRole + 2).toString()).toStdString() +
                       (item->isHidden() ? " (hidden)" : ""));
    }
    return rows;
}

// Position counts list rows, headers included, not item indexes. The list is shown and given a
// size first so that the row has a rectangle to aim at; that rectangle is in viewport coordinates,
// so both events go to the viewport and not to the list.
void click_item(QListWidget* list, int position) {
    list->show();
    list->resize(200, 300);
    const QPoint at = list->visualItemRect(list->item(position)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

// The buttons argument is the state after the event: the left button while pressing and dragging,
// none on release.
void send_mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(Navigation, MenuItemsHeadersAndQuietProgramSelection) {
    g_events.clear();
    VuroXamlHandle nav = pane_nav();
    // Each argument is a column with one line per item. The last one holds the header that goes
    // before an item: its first line is empty, so A gets none, and "Tools" lands in front of B.
    vuro_xaml_nav_set_items(nav, "A\nB", "", "", "", "", "", "", "\nTools");
    EXPECT_EQ(menu_rows(nav), (std::vector<std::string>{"item A", "header Tools", "item B"}));

    // Row 2 is B because the header takes row 1, yet the callback gets 1: reported indexes count
    // items and skip headers.
    click_item(part<QListWidget>(nav, "vuro_nav_menu"), 2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"select 1"}));
    click_item(part<QListWidget>(nav, "vuro_nav_menu"), 1);  // a header selects nothing
    EXPECT_EQ(g_events.size(), 1u);

    g_events.clear();
    vuro_xaml_nav_set_selected(nav, 0);
    EXPECT_EQ(part<QListWidget>(nav, "vuro_nav_menu")->currentRow(), 0);
    // An index past the last item clears the selection. Neither this nor the refill below may add
    // to the log, which is checked at the end.
    vuro_xaml_nav_set_selected(nav, 5);
    EXPECT_EQ(part<QListWidget>(nav, "vuro_nav_menu")->currentItem(), nullptr);
    // Empty titles mean no items at all, not one item with an empty name.
    vuro_xaml_nav_set_items(nav, "", "", "", "", "", "", "", "");
    EXPECT_TRUE(menu_rows(nav).empty());
    EXPECT_TRUE(g_events.empty());
    vuro_xaml_destroy(nav);
}

TEST_F(Navigation, LeadingColourNeedsAnAlphaAndTrailingIconsSitAfterTheTitle) {
    VuroXamlHandle nav = pane_nav();
    // The \x1F stands for a line break inside one item's drawing, since a line feed would start
    // the next item's value. The square fills its whole 24 by 24 box, so the middle of the scaled
    // icon is sure to carry its colour.
    const char* square = "V 24 24\x1FP #FFFF0000 0 none 0\tM 0 0 L 24 0 L 24 24 L 0 24 Z";
    const std::string vectors = std::string(square) + "\n" + square;
    // 0xFF0000FF is opaque blue; 0x000000FF has no alpha and keeps the text colour.
    vuro_xaml_nav_set_items(nav, "Blue\nPlain", "", vectors.c_str(), "4278190335\n255", "", vectors.c_str(), "", "");
    QListWidget* menu = part<QListWidget>(nav, "vuro_nav_menu");
    const QImage blue = menu->item(0)->icon().pixmap(16, 16).toImage();
    const QImage plain = menu->item(1)->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(blue.isNull());
    // The drawing itself asks for red, so blue at the centre shows that the leading colour
    // replaces the drawing's own fill.
    EXPECT_EQ(blue.pixelColor(8, 8).rgb(), QColor(Qt::blue).rgb());
    EXPECT_EQ(plain.pixelColor(8, 8).rgb(), menu->palette().color(QPalette::Text).rgb());
    EXPECT_NE(menu->itemWidget(menu->item(0)), nullptr);
    EXPECT_NE(menu->itemWidget(menu->item(0))->findChild<QWidget*>("vuro_nav_trailing_icon"), nullptr);

    // Real line feeds inside a column cut the vector text into item values.
    vuro_xaml_nav_set_items(nav, "One", "", "V 24 24\nP #FFFF0000 0 none 0\tM 0 0 L 24 0 L 24 24 Z", "", "", "", "",
                            "");
    // The line feed leaves the first item with just "V 24 24", a box with no path in it, so there
    // is nothing to draw and the icon is null.
    EXPECT_TRUE(menu->item(0)->icon().isNull());
    vuro_xaml_destroy(nav);
}

TEST_F(Navigation, PaneModesHideHeadersAndTheSidebarToggleSwitchesLeftAndMinimal) {
    VuroXamlHandle nav = pane_nav();
    vuro_xaml_nav_set_items(nav, "A\nB", "", "", "", "", "", "", "\nTools");
    // Mode 2 hides the header rows but keeps them in the list, so the row numbers do not shift
    // between modes. Mode 0 brings them back.
    vuro_xaml_nav_set_pane_mode(nav, 2);
    EXPECT_EQ(menu_rows(nav)[1], "header Tools (hidden)");
    vuro_xaml_nav_set_pane_mode(nav, 0);
    EXPECT_EQ(menu_rows(nav)[1], "header Tools");
    QWidget* pane = part<QWidget>(nav, "vuro_nav_pane");
    EXPECT_EQ(pane->maximumWidth(), 240);
    EXPECT_FALSE(pane->isHidden());

    // A view outside any window is not toggled; inside one it is, both ways.
    EXPECT_EQ(vuro_xaml_toggle_sidebar(), 0);
    vuro_xaml_destroy(nav);
    nav = pane_nav();
    QWidget window;
    qt::widget_of(nav)->setParent(&window);
    pane = part<QWidget>(nav, "vuro_nav_pane");
    EXPECT_EQ(vuro_xaml_toggle_sidebar(), 1);
    EXPECT_TRUE(pane->isHidden());
    EXPECT_EQ(vuro_xaml_toggle_sidebar(), 1);
    EXPECT_FALSE(pane->isHidden());
    // A QWidget deletes its children when it dies, so the view is taken out of the window first
    // and is ended through its handle alone.
    qt::widget_of(nav)->setParent(nullptr);
    vuro_xaml_destroy(nav);
}

// The pane toggle opens and closes the pane and tells the view's owner each time.
TEST_F(Navigation, ThePaneToggleIsReported) {
    g_events.clear();
    VuroXamlHandle nav = pane_nav();
    QWidget* pane = part<QWidget>(nav, "vuro_nav_pane");
    part<QToolButton>(nav, "vuro_nav_toggle")->click();
    EXPECT_TRUE(pane->isHidden());
    part<QToolButton>(nav, "vuro_nav_toggle")->click();
    EXPECT_FALSE(pane->isHidden());
    // Closing and opening give the same entry, with index 0 and an empty id, so the report says
    // that the pane was toggled but not which way.
    EXPECT_EQ(g_events, (std::vector<std::string>{"tab 3 0 ", "tab 3 0 "}));
    vuro_xaml_destroy(nav);
}

TEST_F(Navigation, ViewsThatAreGoneLeaveTheSidebarList) {
    // The count is compared with its value at the start, so views left by other tests do not
    // matter.
    const std::size_t before = qt::nav_left_view_count();
    std::vector<VuroXamlHandle> navs;
    for (int i = 0; i < 20; ++i) navs.push_back(pane_nav());
    VuroXamlHandle minimal = pane_nav(nullptr, 1);
    // Twenty-one views exist by now but the count grows by 20: the one made minimal does not
    // belong to the list.
    EXPECT_EQ(qt::nav_left_view_count(), before + 20);
    for (VuroXamlHandle nav : navs) vuro_xaml_destroy(nav);
    vuro_xaml_destroy(minimal);
    // Waiting events are run before counting, so that clean-up left to the event loop is included.
    pump_pending();
    EXPECT_EQ(qt::nav_left_view_count(), before);
    EXPECT_EQ(vuro_xaml_toggle_sidebar(), 0);
}

TEST_F(Navigation, HeaderBackButtonPaneSlotsAndPage) {
    g_events.clear();
    VuroXamlHandle content = nullptr;
    VuroXamlHandle nav = pane_nav(&content);
    ASSERT_NE(content, nullptr);
    vuro_xaml_nav_set_header(nav, "Library");
    EXPECT_EQ(part<QLabel>(nav, "vuro_nav_header")->text(), "Library");
    auto* back = part<QToolButton>(nav, "vuro_nav_back");
    EXPECT_TRUE(back->isHidden());
    vuro_xaml_nav_set_back_enabled(nav, 1);
    EXPECT_FALSE(back->isHidden());
    back->click();
    EXPECT_EQ(g_events, (std::vector<std::string>{"back"}));

    VuroXamlHandle header = vuro_xaml_container_new();
    VuroXamlHandle sidebar = vuro_xaml_container_new();
    vuro_xaml_nav_set_pane_header(nav, header);
    EXPECT_EQ(qt::widget_of(header)->parentWidget(), part<QWidget>(nav, "vuro_nav_pane"));
    // The pane has one slot for both calls. Attaching the sidebar pushes the header out without
    // deleting it: it just loses its parent, and its handle is still destroyed at the end.
    vuro_xaml_nav_attach(nav, sidebar);
    EXPECT_EQ(qt::widget_of(header)->parentWidget(), nullptr);
    EXPECT_EQ(qt::widget_of(sidebar)->parentWidget(), part<QWidget>(nav, "vuro_nav_pane"));

    VuroXamlHandle page = vuro_xaml_container_new();
    vuro_xaml_nav_set_page(nav, page);
    QWidget* host = qt::widget_of(content);
    qt::widget_of(nav)->resize(800, 600);
    qt::widget_of(nav)->show();
    // The size is reported once the shown view has been laid out, so the test waits for it. The
    // log already holds "back", hence the check that the newest entry is a size.
    pump_until([&] { return host->width() > 0 && !g_events.empty() && g_events.back().starts_with("size"); });
    // The reported size is that of the content area, not the 800 by 600 of the whole view, and the
    // page is stretched to fill the same area.
    EXPECT_EQ(g_events.back(), "size " + std::to_string(host->width()) + "x" + std::to_string(host->height()));
    EXPECT_EQ(qt::widget_of(page)->geometry(), host->rect());

    // The tabs form's setters do nothing here.
    vuro_xaml_nav_set_tab_strip_visible(nav, 0);
    vuro_xaml_nav_set_tabs(nav, "a", "a");
    // The handles placed inside the view are destroyed before the view that holds them.
    for (VuroXamlHandle handle : {page, sidebar, header, content, nav}) vuro_xaml_destroy(handle);
}

TEST_F(Navigation, TabsReconcileQuietlyAndReportUserEvents) {
    g_events.clear();
    VuroXamlHandle nav = tabs_nav();
    QTabBar* bar = part<QTabBar>(nav, "vuro_tab_bar");
    // Tabs are separated by \x1F, not by line feeds. The literals are split because a hex escape
    // swallows every hex digit after it: written in one piece, "\x1FAy" would be read as \x1FA
    // followed by y.
    vuro_xaml_nav_set_tabs(nav,
                           "Bee\x1FSea\x1F"
                           "Ay",
                           "b\x1F"
                           "c\x1F"
                           "a");
    vuro_xaml_nav_set_selected(nav, 1);
    // Tabs are matched by id: a moves from the end to the front, b follows, and c, the selected
    // one, goes away. Three titles meet two ids, so "Extra" gets no tab. None of this may be
    // reported, not even the loss of the selected tab.
    vuro_xaml_nav_set_tabs(nav,
                           "Ay\x1F"
                           "Bee\x1F"
                           "Extra",
                           "a\x1F"
                           "b");
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(0), "Ay");
    EXPECT_EQ(bar->tabData(1).toString(), "b");
    EXPECT_EQ(bar->accessibleTabName(0), "Ay");
    EXPECT_TRUE(g_events.empty());

    // A quiet selection through the API comes first, so that the change on the bar itself, which
    // counts as the user's, is a real change from 0 to 1.
    vuro_xaml_nav_set_selected(nav, 0);
    bar->setCurrentIndex(1);
    // Emitting the signal stands in for a click on the tab's close button. The report names the
    // tab by its id, b, and carries index 0 although the tab sits at position 1.
    emit bar->tabCloseRequested(1);
    part<QToolButton>(nav, "AddButton")->click();
    EXPECT_EQ(g_events, (std::vector<std::string>{"select 1", "tab 1 0 b", "tab 0 0 "}));
    EXPECT_EQ(bar->count(), 2);  // a closed tab stays until the next reconciliation

    // The strip collapses and comes back.
    QWidget* strip = part<QWidget>(nav, "vuro_tab_strip");
    vuro_xaml_nav_set_tab_strip_visible(nav, 0);
    EXPECT_TRUE(strip->isHidden());
    vuro_xaml_nav_set_tab_strip_visible(nav, 1);
    EXPECT_FALSE(strip->isHidden());
    // A pane setter does nothing on the tabs form.
    vuro_xaml_nav_set_items(nav, "x", "", "", "", "", "", "", "");
    vuro_xaml_destroy(nav);
}

TEST_F(Navigation, DraggingATabReportsWhereItLandedAndNoSelectionMeanwhile) {
    g_events.clear();
    VuroXamlHandle nav = tabs_nav();
    vuro_xaml_nav_set_tabs(nav, "One\x1FTwo\x1FThree",
                           "1\x1F"
                           "2\x1F"
                           "3");
    vuro_xaml_nav_set_selected(nav, 2);
    QWidget* host = qt::widget_of(nav);
    host->resize(600, 200);
    host->show();
    QTabBar* bar = part<QTabBar>(nav, "vuro_tab_bar");
    // The drag starts from a tab's rectangle, which has no usable width until the strip is visible
    // and laid out.
    ASSERT_TRUE(pump_until([&] { return bar->isVisible() && bar->tabRect(2).width() > 0; }));
    // Showing the view may have logged sizes, and the final comparison expects the drag's entry
    // alone.
    g_events.clear();

    const QPoint start = bar->tabRect(2).center();
    send_mouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The pointer moves left in steps of 10 pixels, as a hand would, so the bar sees a drag that
    // passes both neighbours and not one jump.
    for (int x = start.x(); x > 2; x -= 10) send_mouse(bar, QEvent::MouseMove, QPoint(x, start.y()), Qt::LeftButton);
    send_mouse(bar, QEvent::MouseMove, QPoint(1, start.y()), Qt::LeftButton);
    bar->setCurrentIndex(1);  // the strip's own selection change while the drag lasts
    send_mouse(bar, QEvent::MouseButtonRelease, QPoint(1, start.y()), Qt::NoButton);
    pump_pending();
    // One entry covers the whole drag: kind 2, new position 0, id 3. The two tabs passed on the
    // way and the selection change in the middle leave no trace.
    EXPECT_EQ(g_events, (std::vector<std::string>{"tab 2 0 3"}));
    EXPECT_EQ(bar->tabData(0).toString(), "3");
    host->hide();
    vuro_xaml_destroy(nav);
}

TEST_F(Navigation, AddButtonIsLabelledWhenTheStripShows) {
    VuroXamlHandle nav = tabs_nav();
    qt::widget_of(nav)->show();
    auto* add = part<QToolButton>(nav, "AddButton");
    EXPECT_EQ(add->accessibleName(), "New tab");
    EXPECT_EQ(add->toolTip(), "New tab");
    qt::widget_of(nav)->hide();
    vuro_xaml_destroy(nav);

    // Every callback and the content pointer may be null. The seventh argument set to 1 turns the
    // layout right to left, and the ninth set to 0 leaves out the add button.
    VuroXamlHandle bare = vuro_xaml_nav_new(1, nullptr, nullptr, nullptr, nullptr, 0, 1, 1, 0, nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(part<QToolButton>(bare, "AddButton"), nullptr);
    EXPECT_EQ(qt::widget_of(bare)->layoutDirection(), Qt::RightToLeft);
    vuro_xaml_destroy(bare);
}

TEST_F(Navigation, NavListReportsEverySelectionByRow) {
    g_events.clear();
    VuroXamlHandle list = vuro_xaml_navlist_new(3, on_select, 0);
    vuro_xaml_navlist_set_items(list, "A\nB\nC", "\nTools");
    auto* view = static_cast<QListWidget*>(qt::widget_of(list));
    // Three items and one header make four rows: A, Tools, B, C. Row 3 is therefore C, which is
    // reported as item 2.
    ASSERT_EQ(view->count(), 4);
    EXPECT_EQ(view->item(1)->text(), "Tools");
    EXPECT_EQ(view->item(1)->flags(), Qt::NoItemFlags);

    click_item(view, 3);
    // Unlike the navigation view, this list also reports selections made by the program, but only
    // when they change something. Selecting 1 twice logs once, 7 is out of range and clears the
    // selection as -1, and the last call finds it already cleared.
    vuro_xaml_navlist_set_selected(list, 1);
    vuro_xaml_navlist_set_selected(list, 1);
    vuro_xaml_navlist_set_selected(list, 7);
    vuro_xaml_navlist_set_selected(list, -1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"select 2", "select 1", "select -1"}));
    EXPECT_EQ(view->currentRow(), -1);

    // Headers belong to items, so with no items they add no rows of their own.
    vuro_xaml_navlist_set_items(list, "", "x\ny");
    EXPECT_EQ(view->count(), 0);
    vuro_xaml_destroy(list);
}

// The section list of a settings window: roomy rows, and the selected one
// in a quiet fill of its window's theme rather than the accent highlight.
// A section list of two rows, the first selected, shown in a window of the theme.
struct ThemedSections {
    explicit ThemedSections(bool dark) : palette(qt::theme_palette(dark)) {
        window.setPalette(palette);
        // The list was built before the window had its palette, so joining the window is what
        // brings it the theme's colours.
        view->setParent(&window);
        view->resize(240, 200);
        vuro_xaml_navlist_set_items(list, "General\nSearch", "");
        vuro_xaml_navlist_set_selected(list, 0);
        window.show();
    }
    // The list is destroyed here while its parent window still lives; the members go after this
    // body, and the window then has no list left to delete.
    ~ThemedSections() { vuro_xaml_destroy(list); }

    QWidget window;
    QPalette palette;
    // Members are initialised in the order they are declared, and view is taken from list, so list
    // has to stay above it.
    VuroXamlHandle list = vuro_xaml_navlist_new(3, nullptr, 0);
    QListWidget* view = static_cast<QListWidget*>(qt::widget_of(list));
};

TEST_F(Navigation, NavListRowsAreRoomyAndTheSelectionQuietInEitherTheme) {
    for (const bool dark : {true, false}) {
        ThemedSections sections(dark);
        const QPalette& palette = sections.palette;
        QListWidget* view = sections.view;
        xaml_test::pump_pending();
        const QRect row = view->visualItemRect(view->item(0));
        EXPECT_GE(row.height(), 32) << dark;
        EXPECT_GE(view->sizeHint().height(), 2 * row.height()) << dark;  // every row shows
        const QImage picture = view->viewport()->grab().toImage();
        // The sample lies 4 pixels in from the left at mid-height, on the row's fill and clear of
        // its title.
        const QColor fill = picture.pixelColor(row.left() + 4, row.center().y());
        EXPECT_NE(fill.rgb(), palette.color(QPalette::Highlight).rgb()) << dark;
        // Lightness runs from 0 to 255, so with a window colour of 40 the fill may go up to 87. A
        // strong highlight falls outside that band even if its colour is not exactly the accent.
        EXPECT_LT(std::abs(fill.lightness() - palette.color(QPalette::Window).lightness()), 48) << dark;
    }
}

// The row the keyboard is on shows a ring once the keyboard moved there, in
// either theme, and none once it is clicked: the section list drew the same
// quiet fill whether it had the keyboard or not, so Tab seemed to go nowhere.
TEST_F(Navigation, TheSectionRowTheKeyboardIsOnShowsARing) {
    for (const bool dark : {true, false}) {
        ThemedSections sections(dark);
        QWidget& window = sections.window;
        QListWidget* view = sections.view;
        // Qt gives a widget the keyboard focus only in the active window, so hasFocus below would
        // not come true without this.
        QApplication::setActiveWindow(&window);
        const QRect row = view->visualItemRect(view->item(0));
        const QPoint edge(row.left() + 1, row.center().y());
        // Compares a pixel 1 inside the row's left edge, where a ring would run, with one 8
        // inside, on the plain fill. It grabs a new picture on each call, so it measures the state
        // of that moment.
        const auto edge_contrast = [&] {
            xaml_test::pump_pending();
            const QImage picture = view->viewport()->grab().toImage();
            const QColor fill = picture.pixelColor(row.left() + 8, row.center().y());
            return std::abs(picture.pixelColor(edge).lightness() - fill.lightness());
        };
        // Marked as the key filter marks a window whose focus a key moved.
        window.setAttribute(Qt::WA_KeyboardFocusChange);
        view->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(xaml_test::pump_until([&] { return view->hasFocus(); })) << dark;
        EXPECT_GT(edge_contrast(), 60) << dark;
        // The click leaves the same row current, so the drop in contrast from above 60 to below 24
        // comes from the ring going away and not from another row being chosen.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_LT(edge_contrast(), 24) << dark;
    }
}

// The names of the section rows a reader is told are focused.
std::vector<std::string> focused_rows(QListWidget* view) {
    std::vector<std::string> rows;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    for (int i = 0; list != nullptr && i < list->childCount(); ++i) {
        const QAccessibleInterface* row = list->child(i);
        if (row != nullptr && row->state().focused) rows.push_back(row->text(QAccessible::Name).toStdString());
    }
    return rows;
}

// A reader hears the chosen section as focused only while the section list
// holds the keyboard: with the keyboard on a control of the page beside it,
// the list's current row read as focused too, so a reader announced both.
// The chosen row stays selected, and the keyboard comes back to it.
TEST_F(Navigation, TheChosenSectionReadsAsFocusedOnlyWhileTheListHoldsTheKeyboard) {
    ThemedSections sections(false);
    QListWidget* view = sections.view;
    auto* field = new QLineEdit(&sections.window);
    // The list is 200 pixels high, so the field sits just below it.
    field->move(0, 210);
    field->show();
    QApplication::setActiveWindow(&sections.window);
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return view->hasFocus(); }));
    EXPECT_EQ(focused_rows(view), std::vector<std::string>{"General"});

    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return field->hasFocus(); }));
    EXPECT_EQ(focused_rows(view), std::vector<std::string>());
    // Chosen by the program, or by a reader through the row's selection,
    // with the keyboard elsewhere.
    vuro_xaml_navlist_set_selected(sections.list, 1);
    pump_pending();
    EXPECT_EQ(focused_rows(view), std::vector<std::string>());
    view->clearSelection();  // as a single-selection row selects itself for a reader
    // Selecting an item does not by itself move Qt's current row, which the call above had put on
    // Search. That General is the focused row once the keyboard returns shows that focus goes to
    // the chosen row.
    view->item(0)->setSelected(true);
    pump_pending();
    EXPECT_EQ(focused_rows(view), std::vector<std::string>());
    EXPECT_TRUE(view->item(0)->isSelected());

    view->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(pump_until([&] { return view->hasFocus(); }));
    EXPECT_EQ(focused_rows(view), std::vector<std::string>{"General"});
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(focused_rows(view), std::vector<std::string>{"Search"});
    EXPECT_TRUE(view->item(1)->isSelected());
}

struct Ink {
    int lighter = 0;  // pixels lighter than the region's background
    int darker = 0;
};

// Counts pixels that stand out from the background by more than 24 levels either way; those nearer
// count as neither. With a background of 40, a pixel of 70 is lighter, 15 is darker and 64 is
// ignored. The region must lie inside the image, and its right and bottom edges are included.
Ink ink_in(const QImage& image, const QRect& region, const QColor& background) {
    Ink ink;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            ink.lighter += lightness > background.lightness() + 24;
            ink.darker += lightness < background.lightness() - 24;
        }
    }
    return ink;
}

// A theme change reaches an open settings window at once: its section
// list's titles and icons and its chosen segment take the new theme, in
// either direction (the list kept the colours it was made in, black on the
// dark theme, and its icons those of the desktop; the chosen segment was a
// shade the dark theme hid).
TEST_F(Navigation, ASectionListAndSegmentsFollowAThemeChangeOfTheirWindow) {
    if (qt::portal_prefers_dark()) GTEST_SKIP() << "a desktop portal decides the theme here";
    VuroXamlWindow* window = open_window(320, 260);
    QWidget* root = window->root->widget();
    VuroXamlHandle list = vuro_xaml_navlist_new(3, nullptr, 0);
    auto* view = static_cast<QListWidget*>(qt::widget_of(list));
    vuro_xaml_navlist_set_items(list, "General\nAppearance", "");
    // The two symbol codes are joined by \x1F. It is a separate character because E is a hex digit
    // and would be taken into the escape if the text were one literal.
    vuro_settings_xaml_sidebar_symbols(list, (std::string("E713") + '\x1F' + "E706").c_str());
    vuro_xaml_navlist_set_selected(list, 0);
    // The first argument 1 gives a row of segments, where 0 gives a drop-down in the next test.
    // Option 1, Dark, is the chosen one.
    VuroXamlHandle picker = vuro_picker_xaml_new(1, "Light\nDark\nSystem", 1, 0, nullptr);
    QWidget* segments = qt::widget_of(picker);
    for (auto [widget, frame] : {std::pair{static_cast<QWidget*>(view), QRect(0, 0, 240, 120)},
                                 std::pair{segments, QRect(10, 140, 300, 32)}}) {
        widget->setParent(root);
        widget->setGeometry(frame);
        widget->show();
    }
    // Theme 2 is dark and 1 is light; going 2, 1, 2 covers the change in both directions on the
    // same open window.
    for (const std::int32_t theme : {2, 1, 2}) {
        const bool dark = theme == 2;
        SCOPED_TRACE(dark ? "to dark" : "to light");
        vuro_xaml_set_theme(theme);
        pump_pending();
        const QImage picture = root->grab().toImage();
        const QColor page = qt::theme_palette(dark).color(QPalette::Window);
        // Row 1 is measured because it is not selected, so its ground is the page colour and a
        // fill cannot count as ink. Its rectangle is moved from viewport to root coordinates to
        // match the picture, which is taken of the root.
        const QRect row = view->visualItemRect(view->item(1)).translated(view->viewport()->mapTo(root, QPoint()));
        // The row is cut in two: with a left edge at 0, the icon takes columns 10 to 25 and the
        // title everything from 26 on.
        const QRect icon(row.left() + 10, row.top(), 16, row.height());
        const QRect title(icon.right() + 1, row.top(), row.right() - icon.right(), row.height());
        for (const auto& [name, part] : {std::pair{"icon", icon}, std::pair{"title", title}}) {
            const Ink ink = ink_in(picture, part, page);
            // On the dark theme more than 8 pixels must be lighter than the page and none darker,
            // and the reverse on the light one. A single leftover pixel of the old theme's ink
            // fails the second check.
            EXPECT_GT(dark ? ink.lighter : ink.darker, 8) << name;
            EXPECT_EQ(dark ? ink.darker : ink.lighter, 0) << name;
        }
        const auto face = [&](int index) {
            // A button's place is relative to the row of segments, so the row's own position is
            // added to find it in the picture of the root.
            const QRect button =
                segments->findChildren<QPushButton*>().at(index)->geometry().translated(segments->pos());
            return picture.pixelColor(button.left() + 4, button.center().y());
        };
        EXPECT_GT(std::abs(face(1).lightness() - face(0).lightness()), 60)
            << face(0).name().toStdString() << " " << face(1).name().toStdString();
        EXPECT_EQ(face(0).lightness() < 128, dark)
            << face(0).name().toStdString();  // the others on the theme's own face
    }
    vuro_xaml_destroy(picker);
    vuro_xaml_destroy(list);
    // The theme belongs to the whole application, so it is set back to 0 and not left dark for the
    // tests that follow.
    vuro_xaml_set_theme(0);
}

// The open list of a drop-down, a top-level popup of its own, is drawn in
// its window's theme: the one it was opened in, after a change of theme,
// and at once when the theme changes while it is open (the list took the
// desktop's light colours on the dark theme, and a list open at a switch
// kept the old theme's until it was opened again).
TEST_F(Navigation, ADropDownsOpenListFollowsItsWindowsTheme) {
    if (qt::portal_prefers_dark()) GTEST_SKIP() << "a desktop portal decides the theme here";
    VuroXamlWindow* window = open_window(320, 260);
    QWidget* root = window->root->widget();
    VuroXamlHandle picker = vuro_picker_xaml_new(0, "History\nBookmarks\nDownloads", 0, 0, nullptr);
    VuroXamlHandle combo = vuro_combo_xaml_new("one\ntwo\nthree", "", "", 0, nullptr);
    for (VuroXamlHandle handle : {picker, combo}) {
        QWidget* widget = qt::widget_of(handle);
        widget->setParent(root);
        widget->setGeometry(10, handle == picker ? 10 : 60, 200, 32);
        widget->show();
    }
    // Takes the most frequent colour in the popup as its ground, which needs no knowledge of where
    // the rows lie, and accepts the theme's window or base colour for it.
    const auto expect_drawn_in = [&](QWidget* popup, bool dark, bool marks_choice) {
        const QImage picture = popup->grab().toImage();
        std::map<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y) {
            // The alpha is forced to opaque so that one colour is counted under one key, and so
            // that the keys match QColor::rgb, which is opaque as well.
            for (int x = 0; x < picture.width(); ++x) counts[picture.pixel(x, y) | 0xFF000000] += 1;
        }
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        const QPalette theme = qt::theme_palette(dark);
        const QColor ground = QColor::fromRgb(most->first);
        EXPECT_TRUE(ground == theme.color(QPalette::Window) || ground == theme.color(QPalette::Base))
            << ground.name().toStdString();
        // The chosen option is marked in the theme's accent.
        if (marks_choice) {
            EXPECT_GT(counts[theme.color(QPalette::Highlight).rgb()], 100);
        }
    };
    for (const std::int32_t theme : {2, 1, 2}) {
        const bool dark = theme == 2;
        vuro_xaml_set_theme(theme);
        pump_pending();
        for (VuroXamlHandle handle : {picker, combo}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (handle == picker ? " picker" : " combo"));
            auto* box = static_cast<QComboBox*>(qt::widget_of(handle));
            box->showPopup();
            // The popup is a window of its own and does not appear in a picture of the root, so it
            // is grabbed separately.
            QWidget* popup = box->view()->window();
            ASSERT_TRUE(pump_until([&] { return popup->isVisible(); }));
            expect_drawn_in(popup, dark, handle == picker);
            {
                // The application's theme for one, the window's own for the other.
                SCOPED_TRACE("switched while open");
                if (handle == picker) {
                    vuro_xaml_set_theme(dark ? 1 : 2);
                } else {
                    // The numbers differ from those of vuro_xaml_set_theme: here 0 is light and 1
                    // is dark, so a dark round switches to light with 0, while the application's
                    // call uses 1 for the same.
                    vuro_xaml_window_set_theme(window, dark ? 0 : 1);
                }
                pump_pending();
                ASSERT_TRUE(popup->isVisible());
                expect_drawn_in(popup, !dark, handle == picker);
                vuro_xaml_set_theme(theme);
                // With 5 the window drops its own theme and follows the application's again;
                // otherwise the next round's change would not reach it.
                vuro_xaml_window_set_theme(window, 5);
                pump_pending();
            }
            box->hidePopup();
            pump_pending();
        }
    }
    vuro_xaml_destroy(combo);
    vuro_xaml_destroy(picker);
    vuro_xaml_set_theme(0);
}

TEST_F(Navigation, ClipboardAndInspectorPane) {
    EXPECT_EQ(vuro_xaml_clipboard_set_text("copied \xE2\x82\xAC"), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("copied \xE2\x82\xAC"));
    // Null is accepted as an empty text: the call still returns 1 and the earlier text is gone
    // from the clipboard.
    EXPECT_EQ(vuro_xaml_clipboard_set_text(nullptr), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());

    VuroXamlHandle main = nullptr;
    VuroXamlHandle pane = nullptr;
    VuroXamlHandle split = vuro_xaml_inspector_new(1, 100, 0, 0, nullptr, &main, &pane);
    qt::widget_of(split)->resize(400, 300);
    vuro_xaml_inspector_set_visible(split, 1);
    // With the pane shown at its width of 100, the main part keeps 300 of the 400 pixels; once the
    // pane is hidden it gets all 400.
    EXPECT_EQ(qt::widget_of(main)->width(), 300);
    vuro_xaml_inspector_set_visible(split, 0);
    EXPECT_EQ(qt::widget_of(main)->width(), 400);
    for (VuroXamlHandle handle : {main, pane, split}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace navigation_test
