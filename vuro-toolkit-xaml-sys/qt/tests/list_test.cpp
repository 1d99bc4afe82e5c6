// The virtualised list: a long list realises only the rows around the
// viewport and reuses their cells, stale binds are ignored, program
// selection reports nothing, and reveals scroll rows into place.
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "controls/control_support.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/list.h"

namespace {

using namespace vuro::xaml;

using List = xaml_test::QtLayer;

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

TEST_F(List, RealisesOnlyTheRowsAroundTheViewport) {
    g_syncs = 0;
    VuroXamlHandle list = vuro_winui_list_new(20, 1, 1, 0, &count_sync, &record_row, nullptr, nullptr, nullptr, nullptr);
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
    VuroXamlHandle list = vuro_winui_list_new(20, 1, 1, 0, &count_sync, &record_row, nullptr, nullptr, nullptr, nullptr);
    vuro_winui_list_reveal(list, -1);  // waits for rows and a viewport
    vuro_winui_list_frame(list, 100, 100);
    vuro_winui_list_reload(list, 1000);
    vuro_winui_list_layout(list);
    EXPECT_EQ(scroll_bar(list)->value(), 1000 * 20 - 100);
    vuro_winui_list_reveal(list, 5000);  // beyond the end: the last row at the top, as far as it goes
    EXPECT_EQ(scroll_bar(list)->value(), scroll_bar(list)->maximum());
    vuro_winui_list_reveal(list, 10);
    EXPECT_EQ(scroll_bar(list)->value(), 200);

    const std::int32_t rows[] = {10, 11, 4000};
    vuro_winui_list_select(list, rows, 3);
    EXPECT_TRUE(g_row_events.empty());
    QWidget* viewport = static_cast<QAbstractScrollArea*>(qt::widget_of(list))->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 25), QPointF(5, 25), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    QApplication::sendEvent(viewport, &press);
    EXPECT_EQ(g_row_events, (std::vector<std::pair<int, int>>{{11, 1}}));
    vuro_winui_list_destroy(list);
    vuro_winui_list_select(list, rows, 3);  // gone: nothing happens
    vuro_xaml_destroy(list);
}

bool press(VuroXamlHandle list, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(qt::widget_of(list), &event);
    return event.isAccepted();
}

TEST_F(List, KeysMoveTheFocusRowAndAskForSelection) {
    g_row_events.clear();
    VuroXamlHandle list = vuro_winui_list_new(44, 1, 0, 0, &count_sync, &record_row, nullptr, nullptr, nullptr, nullptr);
    vuro_winui_list_frame(list, 100, 100);
    vuro_winui_list_reload(list, 10);
    EXPECT_TRUE(press(list, Qt::Key_Up));  // stays on row 0 and still reports it
    EXPECT_TRUE(press(list, Qt::Key_PageDown));  // 100 / 44: two rows
    EXPECT_TRUE(press(list, Qt::Key_Down, Qt::ControlModifier));  // moves without a request
    EXPECT_TRUE(press(list, Qt::Key_Space, Qt::ShiftModifier));
    EXPECT_TRUE(press(list, Qt::Key_End));
    EXPECT_TRUE(press(list, Qt::Key_A, Qt::ControlModifier));
    EXPECT_FALSE(press(list, Qt::Key_Return));  // not activatable: left to the enclosing elements
    EXPECT_FALSE(press(list, Qt::Key_X));
    EXPECT_EQ(g_row_events, (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {3, 2}, {9, 0}, {9, 16}}));
    EXPECT_EQ(scroll_bar(list)->value(), 10 * 44 - 100);  // the last row in view
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}

TEST_F(List, TheCurrentSectionHeaderPinsAndIsPushedUpByTheNext) {
    g_syncs = 0;
    VuroXamlHandle list = vuro_winui_list_new(20, 1, 1, 0, &count_sync, &record_row, nullptr, nullptr, nullptr, nullptr);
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

}  // namespace
