// The virtualised list: a long list realises only the rows around the
// viewport and reuses their cells, stale binds are ignored, program
// selection reports nothing, reveals scroll rows into place, below a
// pinned header, until measured rows stop moving them, and a screen reader
// reads the realised rows as named list items.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>

#include "controls/control_support.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/accessibility.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/list.h"
#include "vuro/xaml/windows.h"

namespace list_test {
namespace {

using namespace vuro::xaml;

using List = xaml_test::QtLayer;
using xaml_test::contrast;

int g_syncs = 0;
std::vector<std::pair<int, int>> g_row_events;
void count_sync(VuroXamlHandle) { ++g_syncs; }
void record_row(VuroXamlHandle, std::int32_t row, std::int32_t flags) { g_row_events.emplace_back(row, flags); }

std::vector<VuroListCellInfo> cells_of(VuroXamlHandle list) {
    std::vector<VuroListCellInfo> cells(static_cast<std::size_t>(vuro_winui_list_cells(list, nullptr, 0)),
                                        VuroListCellInfo{nullptr, -1, 0, 0.0, 0});
    vuro_winui_list_cells(list, cells.data(), static_cast<std::int32_t>(cells.size()));
    return cells;
}

QScrollBar* scroll_bar(VuroXamlHandle list) {
    return static_cast<QAbstractScrollArea*>(qt::widget_of(list))->verticalScrollBar();
}

// Plays the list binding: a sync asks for one pass, run later from the
// loop, that lays the list out and then gives each realised row the height
// its content measured.
struct Binder {
    VuroXamlHandle list = nullptr;
    std::function<double(std::int32_t row)> height;
    bool scheduled = false;
};
Binder g_binder;

void binder_pass() {
    g_binder.scheduled = false;
    VuroXamlHandle list = g_binder.list;
    if (list == nullptr) return;
    vuro_winui_list_layout(list);
    for (const VuroListCellInfo& cell : cells_of(list))
        vuro_winui_list_bind_cell(list, cell.cell, cell.token, 100, g_binder.height(cell.row));
}

void binder_sync(VuroXamlHandle) {
    if (g_binder.scheduled) return;
    g_binder.scheduled = true;
    QMetaObject::invokeMethod(qApp, &binder_pass, Qt::QueuedConnection);
}

VuroXamlHandle bound_list(double row_height, std::function<double(std::int32_t)> height, std::int32_t activatable = 1,
                          std::int32_t selectable = 1) {
    VuroXamlHandle list = vuro_winui_list_new(row_height, selectable, activatable, 0, &binder_sync, &record_row,
                                              nullptr, nullptr, nullptr, nullptr);
    g_binder = Binder{list, std::move(height), false};
    return list;
}

void drop_bound_list(VuroXamlHandle list) {
    g_binder.list = nullptr;
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

// Where the row's cell sits in the viewport: its top and bottom; none while the row has no cell.
std::optional<std::pair<int, int>> row_span(VuroXamlHandle list, std::int32_t row) {
    for (const VuroListCellInfo& cell : cells_of(list)) {
        if (cell.row != row) continue;
        const QRect box = qt::widget_of(cell.cell)->parentWidget()->geometry();
        return std::pair(box.top(), box.bottom() + 1);
    }
    return std::nullopt;
}

// A button with the keyboard above a list of `rows` rows 44 high, the first
// of them a header when asked for, rows that can be selected and activated
// unless only tapped; the list has shown its first rows.
struct ListBelowAButton {
    VuroXamlHandle root = nullptr;
    QPushButton* before = nullptr;
    VuroXamlHandle before_handle = nullptr;
    VuroXamlHandle list = nullptr;
};

ListBelowAButton list_below_a_button(VuroXamlWindow* window, std::int32_t rows, bool header, bool tapped_only = false) {
    ListBelowAButton made;
    made.root = vuro_xaml_window_root(window);
    made.before_handle = xaml_test::add_button(made.root, "Before", 0, made.before);
    const std::int32_t takes_rows = tapped_only ? 0 : 1;
    made.list = bound_list(
        44, [](std::int32_t) { return 44.0; }, takes_rows, takes_rows);
    vuro_xaml_add_child(made.root, made.list);
    vuro_xaml_set_frame(made.list, 0, 40, 200, 300);
    vuro_winui_list_frame(made.list, 200, 300);
    vuro_winui_list_reload(made.list, rows);
    if (header) {
        const std::int32_t first[] = {0};
        vuro_winui_list_headers(made.list, first, 1);
    }
    EXPECT_TRUE(xaml_test::show_with_keyboard_on(made.before));
    EXPECT_TRUE(xaml_test::pump_until([&] { return row_span(made.list, 1).has_value(); }));
    return made;
}

TEST_F(List, RealisesOnlyTheRowsAroundTheViewport) {
    g_syncs = 0;
    VuroXamlHandle list =
        vuro_winui_list_new(20, 1, 1, 0, &count_sync, &record_row, nullptr, nullptr, nullptr, nullptr);
    vuro_winui_list_frame(list, 200, 200);
    vuro_winui_list_reload(list, 100'000);
    const auto first = cells_of(list);
    EXPECT_GE(first.size(), 10u);
    EXPECT_LE(first.size(), 22u);  // the viewport and half a viewport on either side
    EXPECT_EQ(first.front().row, 0);
    EXPECT_GT(g_syncs, 0);

    scroll_bar(list)->setValue(200);
    const std::size_t made = qt::list_cell_count(list);
    for (int page = 1; page < 50; ++page) scroll_bar(list)->setValue(scroll_bar(list)->value() + 200);
    EXPECT_EQ(qt::list_cell_count(list), made);  // cells are reused, never more of them
    const auto later = cells_of(list);
    int visible = 0;
    for (const auto& cell : later) {
        EXPECT_GE(cell.row, 490);
        visible += cell.visible;
    }
    EXPECT_EQ(visible, 10);

    // A stale token changes nothing; the current one sizes the row.
    const VuroListCellInfo cell = later.front();
    vuro_winui_list_bind_cell(list, cell.cell, cell.token + 1, 200, 60);
    EXPECT_EQ(qt::widget_of(cell.cell)->height(), 20);
    vuro_winui_list_bind_cell(list, cell.cell, cell.token, 200, 60);
    EXPECT_EQ(qt::widget_of(cell.cell)->height(), 60);
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

TEST_F(List, SelectionAndReveal) {
    g_row_events.clear();
    VuroXamlHandle list = bound_list(20, [](std::int32_t) { return 20.0; });
    vuro_winui_list_reveal(list, -1);  // waits for rows and a viewport
    vuro_winui_list_frame(list, 100, 100);
    vuro_winui_list_reload(list, 1000);
    vuro_winui_list_layout(list);
    EXPECT_EQ(scroll_bar(list)->value(), 1000 * 20 - 100);
    // A reveal asked while the last one is being checked runs at the binding's next pass.
    vuro_winui_list_reveal(list, 5000);  // beyond the end: the last row at the top, as far as it goes
    EXPECT_TRUE(xaml_test::pump_until([&] { return scroll_bar(list)->value() == scroll_bar(list)->maximum(); }));
    vuro_winui_list_reveal(list, 10);
    EXPECT_TRUE(xaml_test::pump_until([&] { return scroll_bar(list)->value() == 200; }));

    const std::int32_t rows[] = {10, 11, 4000};
    vuro_winui_list_select(list, rows, 3);
    EXPECT_TRUE(g_row_events.empty());
    QWidget* viewport = static_cast<QAbstractScrollArea*>(qt::widget_of(list))->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 25), QPointF(5, 25), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    QApplication::sendEvent(viewport, &press);
    EXPECT_EQ(g_row_events, (std::vector<std::pair<int, int>>{{11, 1}}));
    g_binder.list = nullptr;
    vuro_winui_list_destroy(list);
    vuro_winui_list_select(list, rows, 3);  // gone: nothing happens
    vuro_xaml_destroy(list);
}

// A notch of the wheel moved a list of rows 44 high by three pixels, Qt's
// three lines of a scroll bar's one-pixel step: a person turned the wheel
// over the history and saw it hardly move.
TEST_F(List, AWheelNotchScrollsRowsNotPixels) {
    ListBelowAButton made = list_below_a_button(open_window(200, 400), 50, false);
    QWidget* viewport = static_cast<QAbstractScrollArea*>(qt::widget_of(made.list))->viewport();
    const auto turn = [&](int notches) {
        QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    };
    turn(1);
    EXPECT_EQ(scroll_bar(made.list)->value(), QApplication::wheelScrollLines() * 44);
    turn(-1);
    EXPECT_EQ(scroll_bar(made.list)->value(), 0);
    drop_bound_list(made.list);
    for (VuroXamlHandle handle : {made.before_handle, made.root}) vuro_xaml_destroy(handle);
}

bool press(VuroXamlHandle list, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(qt::widget_of(list), &event);
    return event.isAccepted();
}

TEST_F(List, KeysMoveTheFocusRowAndAskForSelection) {
    g_row_events.clear();
    VuroXamlHandle list = bound_list(
        44, [](std::int32_t) { return 44.0; }, 0);
    vuro_winui_list_frame(list, 100, 100);
    vuro_winui_list_reload(list, 10);
    EXPECT_TRUE(press(list, Qt::Key_Up));                         // stays on row 0 and still reports it
    EXPECT_TRUE(press(list, Qt::Key_PageDown));                   // 100 / 44: two rows
    EXPECT_TRUE(press(list, Qt::Key_Down, Qt::ControlModifier));  // moves without a request
    EXPECT_TRUE(press(list, Qt::Key_Space, Qt::ShiftModifier));
    EXPECT_TRUE(press(list, Qt::Key_End));
    EXPECT_TRUE(press(list, Qt::Key_A, Qt::ControlModifier));
    EXPECT_FALSE(press(list, Qt::Key_Return));  // not activatable: left to the enclosing elements
    EXPECT_FALSE(press(list, Qt::Key_X));
    EXPECT_EQ(g_row_events, (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {3, 2}, {9, 0}, {9, 16}}));
    EXPECT_TRUE(
        xaml_test::pump_until([&] { return scroll_bar(list)->value() == 10 * 44 - 100; }));  // the last row in view
    drop_bound_list(list);
}

// A selected row's texts, drawn in their theme's colours, stay readable, the
// secondary line (a history row's address) too: on the dark theme the
// selection was the accent lightened to near white, under white titles, and
// on the light theme a strong blue that left the grey address at a contrast
// of 2.4.
TEST_F(List, TheSelectionStaysUnderReadableTextInBothThemes) {
    VuroXamlHandle list = bound_list(20, [](std::int32_t) { return 20.0; });
    vuro_winui_list_frame(list, 100, 100);
    vuro_winui_list_reload(list, 3);
    const std::int32_t rows[] = {1};
    vuro_winui_list_select(list, rows, 1);
    struct Theme {
        QColor text, secondary, base, accent;
    };
    const Theme themes[] = {
        {QColor(0x1B, 0x1B, 0x1B), QColor(0x5D, 0x5D, 0x5D), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x5F, 0xB8)},
        {QColor(0xFF, 0xFF, 0xFF), QColor(0xC8, 0xC8, 0xC8), QColor(0x2D, 0x2D, 0x2D), QColor(0x60, 0xCD, 0xFF)}};
    for (const Theme& theme : themes) {
        QPalette colors;
        colors.setColor(QPalette::WindowText, theme.text);
        colors.setColor(QPalette::PlaceholderText, theme.secondary);
        colors.setColor(QPalette::Base, theme.base);
        colors.setColor(QPalette::Highlight, theme.accent);
        qt::widget_of(list)->setPalette(colors);
        const auto span = row_span(list, 1);
        ASSERT_TRUE(span);
        const QColor fill = qt::widget_of(list)->grab().toImage().pixelColor(50, (span->first + span->second) / 2);
        const std::string name = theme.text.name().toStdString() + " on " + fill.name().toStdString();
        EXPECT_GT(std::abs(fill.lightness() - theme.text.lightness()), 100) << name;
        EXPECT_GE(contrast(fill, theme.text), 4.5) << name;
        EXPECT_GE(contrast(fill, theme.secondary), 4.5) << name;
        EXPECT_NE(fill, theme.base) << name;
    }
    drop_bound_list(list);
}

TEST_F(List, AnEndRevealWaitsUntilMeasuredRowsSitAtTheBottom) {
    // Rows are estimated at 44 and measure 80: the first scroll falls short.
    VuroXamlHandle list = bound_list(44, [](std::int32_t) { return 80.0; });
    vuro_winui_list_frame(list, 100, 200);
    vuro_winui_list_reload(list, 100);
    xaml_test::pump_pending();
    vuro_winui_list_reveal(list, -1);
    EXPECT_TRUE(xaml_test::pump_until([&] { return row_span(list, 99) == std::pair(120, 200); }))
        << scroll_bar(list)->value() << " of " << scroll_bar(list)->maximum();
    EXPECT_EQ(scroll_bar(list)->value(), scroll_bar(list)->maximum());
    drop_bound_list(list);
}

TEST_F(List, RevealedRowsLandBelowThePinnedHeaderAlsoFromTheKeyboard) {
    g_row_events.clear();
    VuroXamlHandle list = bound_list(20, [](std::int32_t row) { return row == 0 || row == 50 ? 30.0 : 20.0; });
    vuro_winui_list_frame(list, 100, 100);
    vuro_winui_list_reload(list, 100);
    const std::int32_t headers[] = {0, 50};
    vuro_winui_list_headers(list, headers, 2);
    xaml_test::pump_pending();
    vuro_winui_list_reveal(list, 55);
    EXPECT_TRUE(xaml_test::pump_until([&] { return row_span(list, 55) == std::pair(30, 50); }));

    QWidget* viewport = static_cast<QAbstractScrollArea*>(qt::widget_of(list))->viewport();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 35), QPointF(5, 35), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
    EXPECT_TRUE(press(list, Qt::Key_Up));  // row 54 was under the header
    EXPECT_TRUE(xaml_test::pump_until([&] { return row_span(list, 54) == std::pair(30, 50); }));
    EXPECT_EQ(g_row_events, (std::vector<std::pair<int, int>>{{55, 0}, {54, 0}}));
    drop_bound_list(list);
}

TEST_F(List, KeysPassOverHeaderRowsAndHeaderRowsTakeNoPresses) {
    g_row_events.clear();
    VuroXamlHandle list = bound_list(44, [](std::int32_t) { return 44.0; });
    vuro_winui_list_frame(list, 100, 300);
    vuro_winui_list_reload(list, 4);
    const std::int32_t first[] = {0};
    vuro_winui_list_headers(list, first, 1);
    EXPECT_TRUE(press(list, Qt::Key_Home));  // lands on row 1
    const std::int32_t first_two[] = {0, 1};
    vuro_winui_list_headers(list, first_two, 2);
    EXPECT_TRUE(press(list, Qt::Key_End));
    EXPECT_TRUE(press(list, Qt::Key_Up));
    EXPECT_TRUE(press(list, Qt::Key_Up));  // no plain row above: stays on row 2
    EXPECT_EQ(g_row_events, (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}, {2, 0}, {2, 0}}));

    QWidget* viewport = static_cast<QAbstractScrollArea*>(qt::widget_of(list))->viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        QMouseEvent on_header(type, QPointF(5, 10), QPointF(5, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &on_header);
    }
    EXPECT_EQ(g_row_events.size(), 4u);
    EXPECT_TRUE(press(list, Qt::Key_Return));
    EXPECT_EQ(g_row_events.back(), std::pair(2, 4));  // the focus row stayed where the keys left it
    drop_bound_list(list);
}

// Tab into a list puts the keyboard on its first row that is no header and
// rings that row, as the platform's row takes the keyboard with its focus
// visual; nothing showed where the keyboard was until an arrow was pressed.
// A click on a row takes the ring away, as focus frames show for the keys only.
TEST_F(List, TabIntoAListRingsItsFirstRowPastTheHeaders) {
    g_row_events.clear();
    const auto [root, before, before_handle, list] = list_below_a_button(open_window(200, 400), 4, true);
    QWidget* window = before->window();

    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), qt::widget_of(list));
    auto* ring = qt::widget_of(list)->findChild<QWidget*>("vuro_list_focus_ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    const auto span = row_span(list, 1);
    ASSERT_TRUE(span);
    EXPECT_EQ(std::pair(ring->geometry().top(), ring->geometry().bottom() + 1), *span);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(g_row_events, (std::vector<std::pair<int, int>>{{1, 4}}));

    QWidget* viewport = static_cast<QAbstractScrollArea*>(qt::widget_of(list))->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(5, span->first + 5));
    EXPECT_FALSE(ring->isVisible());
    drop_bound_list(list);
    for (VuroXamlHandle handle : {before_handle, root}) vuro_xaml_destroy(handle);
}

// A list emptied while it holds the keyboard (its last row deleted) hands
// it to the control before it; an emptied list without it leaves it be.
TEST_F(List, AListEmptiedUnderTheKeyboardHandsItBack) {
    const auto [root, before, before_handle, list] = list_below_a_button(open_window(200, 400), 2, false);
    QTest::keyClick(before->window()->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), qt::widget_of(list));
    vuro_winui_list_reload(list, 1);
    EXPECT_EQ(QApplication::focusWidget(), qt::widget_of(list)) << "a row is left";
    vuro_winui_list_reload(list, 0);
    EXPECT_EQ(QApplication::focusWidget(), before);
    vuro_winui_list_reload(list, 2);
    vuro_winui_list_reload(list, 0);
    EXPECT_EQ(QApplication::focusWidget(), before);
    drop_bound_list(list);
    for (VuroXamlHandle handle : {before_handle, root}) vuro_xaml_destroy(handle);
}

int g_button_clicks = 0;
void count_click(VuroCtx) { ++g_button_clicks; }

// Rows that are only tapped (the address suggestions) take no keyboard: a
// click on one moved it from the address field, which ended the editing
// and took the row away before the release could tap it. A click on a
// button in such a row (a suggestion's fill-in button) leaves it too.
TEST_F(List, RowsThatAreOnlyTappedLeaveTheKeyboardWhereItWas) {
    g_row_events.clear();
    g_button_clicks = 0;
    const auto [root, before, before_handle, list] = list_below_a_button(open_window(200, 400), 3, false, true);
    VuroXamlHandle fill_in = nullptr;
    for (const VuroListCellInfo& cell : cells_of(list)) {
        if (cell.row == 1) QTest::mouseClick(qt::widget_of(cell.cell), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        if (cell.row != 2) continue;
        fill_in = vuro_xaml_button_new("Fill In", 0, &count_click);
        vuro_xaml_add_child(cell.cell, fill_in);
        vuro_xaml_set_frame(fill_in, 100, 5, 80, 30);
        qt::widget_of(fill_in)->show();
    }
    EXPECT_EQ(QApplication::focusWidget(), before);
    ASSERT_NE(fill_in, nullptr);
    QTest::mouseClick(qt::widget_of(fill_in), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(g_button_clicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), before) << "the button in the row took the keyboard";
    QTest::keyClick(before->window()->windowHandle(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), qt::widget_of(list));
    EXPECT_TRUE(g_row_events.empty());
    drop_bound_list(list);
    for (VuroXamlHandle handle : {fill_in, before_handle, root}) vuro_xaml_destroy(handle);
}

// A reload gives every row its record again (a download's progress does it
// many times a second); a control in a row that is still there keeps the
// keyboard, and a late bind meant for the row's old record finds nothing.
TEST_F(List, AReloadLeavesTheKeyboardOnAControlInARowThatStays) {
    const auto [root, before, before_handle, list] = list_below_a_button(open_window(200, 400), 3, false);
    auto cell_of = [&](std::int32_t row) {
        for (const VuroListCellInfo& cell : cells_of(list))
            if (cell.row == row) return cell;
        return VuroListCellInfo{nullptr, -1, 0, 0.0, 0};
    };
    const VuroListCellInfo before_reload = cell_of(1);
    QPushButton* in_row = nullptr;
    VuroXamlHandle in_row_handle = xaml_test::add_button(before_reload.cell, "Cancel", 0, in_row);
    in_row->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), in_row);

    vuro_winui_list_reload(list, 3);
    EXPECT_EQ(QApplication::focusWidget(), in_row);
    const VuroListCellInfo after_reload = cell_of(1);
    EXPECT_EQ(after_reload.cell, before_reload.cell);
    EXPECT_NE(after_reload.token, before_reload.token);
    vuro_winui_list_bind_cell(list, before_reload.cell, before_reload.token, 200, 80);
    EXPECT_EQ(qt::widget_of(before_reload.cell)->height(), 44);

    vuro_winui_list_reload(list, 1);  // the row is gone, and its cell with it
    EXPECT_FALSE(row_span(list, 1).has_value());
    EXPECT_FALSE(in_row->isVisible());
    drop_bound_list(list);
    for (VuroXamlHandle handle : {in_row_handle, before_handle, root}) vuro_xaml_destroy(handle);
}

// Rows given anew that keep their cells keep their measured height until
// the binding measures them again: back at the estimate of 44, five rows
// measured at 40 no longer fitted the list made to hold them, a scroll bar
// showed, and every row was laid out at the narrower width and then again.
TEST_F(List, RowsGivenAnewKeepTheirMeasuredHeights) {
    VuroXamlHandle list = bound_list(44, [](std::int32_t) { return 40.0; });
    vuro_winui_list_frame(list, 200, 200);
    vuro_winui_list_reload(list, 5);
    ASSERT_TRUE(xaml_test::pump_until([&] { return vuro_winui_list_content_height(list) == 200; }));
    const auto widths = [&] {
        std::vector<double> seen;
        for (const VuroListCellInfo& cell : cells_of(list)) seen.push_back(cell.width);
        return seen;
    };
    EXPECT_EQ(widths(), std::vector<double>(5, 200));

    vuro_winui_list_reload(list, 5);
    EXPECT_EQ(vuro_winui_list_content_height(list), 200);
    EXPECT_EQ(scroll_bar(list)->maximum(), 0);
    EXPECT_EQ(widths(), std::vector<double>(5, 200));

    // A row past the old ones starts at the estimate; one fewer drops its height.
    vuro_winui_list_reload(list, 6);
    EXPECT_EQ(vuro_winui_list_content_height(list), 244);
    vuro_winui_list_reload(list, 4);
    EXPECT_EQ(vuro_winui_list_content_height(list), 160);
    drop_bound_list(list);
}

TEST_F(List, TheCurrentSectionHeaderPinsAndIsPushedUpByTheNext) {
    g_syncs = 0;
    VuroXamlHandle list =
        vuro_winui_list_new(20, 1, 1, 0, &count_sync, &record_row, nullptr, nullptr, nullptr, nullptr);
    vuro_winui_list_frame(list, 100, 100);
    vuro_winui_list_reload(list, 100);
    EXPECT_EQ(vuro_winui_list_pinned_header(list, nullptr, nullptr), -1);  // no headers, no overlay
    const std::int32_t headers[] = {0, 10, 20};
    vuro_winui_list_headers(list, headers, 3);
    for (auto [row, height] : {std::pair{0, 20.0}, {10, 20.0}, {20, 20.0}}) {
        for (const auto& cell : cells_of(list)) {
            if (cell.row == row) vuro_winui_list_bind_cell(list, cell.cell, cell.token, 100, height);
        }
    }
    auto& bar = *scroll_bar(list);
    bar.setValue(0);
    VuroXamlHandle host = nullptr;
    double width = 0;
    EXPECT_EQ(vuro_winui_list_pinned_header(list, &host, &width), -1);  // the header itself is in view

    bar.setValue(50);
    const int syncs = g_syncs;
    EXPECT_EQ(vuro_winui_list_pinned_header(list, &host, &width), 0);
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(qt::list_pin_top(list));  // shown only once its content is placed
    vuro_winui_list_place_pinned_header(list, 0, width, 20);
    EXPECT_EQ(qt::list_pin_top(list), 0);
    EXPECT_GE(g_syncs, syncs);

    bar.setValue(185);  // the next header, 15 below the top, pushes the copy up by 5
    EXPECT_EQ(qt::list_pin_top(list), -5);
    bar.setValue(201);  // the next section: hidden until its content is placed
    EXPECT_EQ(vuro_winui_list_pinned_header(list, &host, &width), 10);
    EXPECT_FALSE(qt::list_pin_top(list));
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

// A screen reader reads the list as a list of its realised rows, each named
// by its content; the list was a nameless pane with no items, so nothing
// was read as the keyboard moved over its rows.
TEST_F(List, ReadsAsAListOfItemsNamedByTheirRowsContent) {
    const auto [root, before, before_handle, list] = list_below_a_button(open_window(200, 400), 4, true);
    ASSERT_TRUE(xaml_test::pump_until([&] { return row_span(list, 3).has_value(); }));

    // The header and the first row show texts, the first row a button too;
    // the second row's content is named; the third shows a text hidden from
    // screen readers.
    std::vector<VuroXamlHandle> content;
    const auto show = [&](VuroXamlHandle parent, VuroXamlHandle child) {
        vuro_xaml_add_child(parent, child);
        content.push_back(child);
        return child;
    };
    for (const VuroListCellInfo& cell : cells_of(list)) {
        if (cell.row == 0) show(cell.cell, vuro_xaml_label_new("Today", 0));
        if (cell.row == 1) {
            show(cell.cell, vuro_xaml_label_new("Harbor Daily", 0));
            show(cell.cell, vuro_xaml_label_new("news.example", 0));
            QPushButton* remove = nullptr;
            content.push_back(xaml_test::add_button(cell.cell, "Remove", 0, remove));
        }
        if (cell.row == 2) {
            VuroXamlHandle panel = show(cell.cell, vuro_xaml_container_new());
            vuro_xaml_set_accessibility(panel, "Weather Skies", "", "", 0, 0, 0);
            show(panel, vuro_xaml_label_new("12:30", 0));
        }
        if (cell.row == 3)
            vuro_xaml_set_accessibility(show(cell.cell, vuro_xaml_label_new("W", 0)), "", "", "", 0, 0, 1);
    }

    QWidget* view = qt::widget_of(list);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::List);
    ASSERT_EQ(accessible->childCount(), 4);
    struct Read {
        QAccessible::Role role;
        QString name;
        bool selectable;
        bool selected;
        bool focused;
        bool operator==(const Read&) const = default;
    };
    const auto read = [&] {
        std::vector<Read> rows;
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* row = accessible->child(i);
            EXPECT_EQ(row->parent(), accessible);
            EXPECT_EQ(accessible->indexOfChild(row), i);
            const QAccessible::State state = row->state();
            rows.push_back({row->role(), row->text(QAccessible::Name), state.selectable != 0, state.selected != 0,
                            state.focused != 0});
        }
        return rows;
    };
    const auto printed = [](const std::vector<Read>& rows) {
        QStringList out;
        for (const Read& row : rows)
            out << QString("%1 %2 %3%4%5")
                       .arg(static_cast<int>(row.role))
                       .arg(row.name)
                       .arg(row.selectable)
                       .arg(row.selected)
                       .arg(row.focused);
        return out.join(" | ").toStdString();
    };
    // The section's header heads the rows; it is not one to choose.
    std::vector<Read> wanted = {{QAccessible::Heading, "Today", false, false, false},
                                {QAccessible::ListItem, "Harbor Daily, news.example", true, false, false},
                                {QAccessible::ListItem, "Weather Skies", true, false, false},
                                {QAccessible::ListItem, "", true, false, false}};
    EXPECT_EQ(read(), wanted) << printed(read());

    QTest::keyClick(before->window()->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);
    wanted[1].focused = true;
    EXPECT_TRUE(xaml_test::pump_until([&] { return read() == wanted; })) << printed(read());
    EXPECT_EQ(accessible->focusChild(), accessible->child(1));
    QTest::keyClick(before->window()->windowHandle(), Qt::Key_Down);
    const std::int32_t chosen[] = {2};
    vuro_winui_list_select(list, chosen, 1);  // as the binding answers the key
    wanted[1].focused = false;
    wanted[2].focused = wanted[2].selected = true;
    EXPECT_EQ(read(), wanted) << printed(read());
    EXPECT_EQ(accessible->focusChild(), accessible->child(2));

    drop_bound_list(list);
    for (auto it = content.rbegin(); it != content.rend(); ++it) vuro_xaml_destroy(*it);
    for (VuroXamlHandle handle : {before_handle, root}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace list_test
