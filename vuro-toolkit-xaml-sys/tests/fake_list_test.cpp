// Row actions and row drags of the recording layer's list, raised on the
// cells a test placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_list.hpp"
#include "vuro/xaml/xaml.h"

namespace fake_list_test {
namespace {

namespace fake = vuro::xaml::fake;

// Places cells in a list by hand and raises row actions and row drags on them. An action goes from
// its cell to the row placed there and on to on_action; a drag first asks on_drop_index and
// reaches on_move only if it may land. The callbacks write to g_seen, and g_answer steers the
// drop, so SetUp resets both.
std::vector<std::string> g_seen;
std::int32_t g_answer = 0;  // < 0 refuses; 0 lands where pointed; else this row
void on_action(VuroXamlHandle, std::int32_t row, std::uint64_t key, std::int32_t side, std::int32_t index) {
    g_seen.push_back("action " + std::to_string(row) + " " + std::to_string(key) + " " + std::to_string(side) + " " +
                     std::to_string(index));
}
// For a drag pointed at row 3, g_answer 0 gives 3, 9 gives 9 and -1 refuses. As 0 means the
// pointed row, it cannot force row 0.
std::int32_t on_drop_index(VuroXamlHandle, std::int32_t, std::int32_t to) {
    return g_answer < 0 ? -1 : (g_answer == 0 ? to : g_answer);
}
void on_move(VuroXamlHandle, std::int32_t from, std::int32_t to) {
    g_seen.push_back("move " + std::to_string(from) + " " + std::to_string(to));
}

class FakeList : public testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        g_seen.clear();
        g_answer = 0;
    }
    void TearDown() override { fake::reset(); }
};

TEST_F(FakeList, ActionsAreDescribedWholeAndReportForThePlacedRow) {
    VuroXamlHandle list =
        vuro_winui_list_new(20, 1, 1, 0, nullptr, nullptr, nullptr, &on_action, &on_drop_index, &on_move);
    VuroXamlHandle cell = vuro_xaml_container_new();
    // The 4 is the row reported below: the cell's placement supplies it, not the action.
    fake::set_list_cells(list, {{cell, 4, 1, 100.0, 1}});
    const double red[4] = {1, 0, 0, 1};
    vuro_winui_list_actions_begin(list, cell);
    vuro_winui_list_action_add(list, cell, 77, 3, -1, "Delete", "E74D", 1, red);
    vuro_winui_list_action_add(list, cell, 77, 0, 0, "Pin", nullptr, 0, nullptr);
    EXPECT_TRUE(fake::row_actions(list, cell).empty());  // installed only by the end
    vuro_winui_list_actions_end(list, cell);
    // The 3 passed for Delete is kept as 1. A null icon leaves an empty field, hence the two
    // spaces after Pin, and a null colour adds nothing at the end.
    EXPECT_EQ(fake::row_actions(list, cell),
              (std::vector<std::string>{"1 -1 77 Delete E74D 1 1,0,0,1", "0 0 77 Pin  0"}));
    fake::invoke_row_action(list, cell, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"action 4 77 1 -1"}));

    fake::set_list_cells(list, {});  // recycled: the old items stay quiet
    fake::invoke_row_action(list, cell, 1);
    EXPECT_EQ(g_seen.size(), 1u);
    for (VuroXamlHandle handle : {cell, list}) vuro_xaml_destroy(handle);
}

TEST_F(FakeList, RowDragsMoveOnlyInReorderableListsWhereTheBindingSays) {
    VuroXamlHandle fixed =
        vuro_winui_list_new(20, 1, 1, 0, nullptr, nullptr, nullptr, &on_action, &on_drop_index, &on_move);
    VuroXamlHandle list =
        vuro_winui_list_new(20, 1, 1, 1, nullptr, nullptr, nullptr, &on_action, &on_drop_index, &on_move);
    // Five drags give two moves. The fixed list ignores its drag, 2 to 2 is no move, the drag from
    // 5 lands on 9 instead of the pointed 1, and the last is refused.
    fake::drag_row(fixed, 1, 3);
    fake::drag_row(list, 1, 3);
    fake::drag_row(list, 2, 2);
    g_answer = 9;
    fake::drag_row(list, 5, 1);
    g_answer = -1;
    fake::drag_row(list, 1, 3);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"move 1 3", "move 5 9"}));
    for (VuroXamlHandle handle : {fixed, list}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace fake_list_test
