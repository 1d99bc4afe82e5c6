#include <gtest/gtest.h>

#include "browser_fixture.hpp"
#include "view_fixture.hpp"
#include "views/list_rows.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/pieces/basic/controls.hpp"

namespace pellix {
namespace view_list_rows_test {
namespace {

using testing::BrowserTest;
using Kind = HistoryDateGroup::Kind;

class ListRowsTest : public BrowserTest {};

TEST_F(ListRowsTest, SectionKeysFollowTheSectionsIdentity) {
    on_browser_thread([&] {
        EXPECT_EQ(view_history_section_key_of({Kind::Older, 7}), view_history_section_key_of({Kind::Older, 7}));
        EXPECT_NE(view_history_section_key_of({Kind::Weekday, 7}), view_history_section_key_of({Kind::Older, 7}));
        EXPECT_NE(view_history_section_key_of({Kind::Weekday, 1}), view_history_section_key_of({Kind::Weekday, 2}));
        // Only the weekday and date kinds carry their number.
        EXPECT_EQ(view_history_section_key_of({Kind::Today, 5}), view_history_section_key_of({Kind::Today, 0}));
        const auto sections = vuro::signal_new(std::vector<HistoryDateGroup>{{Kind::Yesterday, 0}, {Kind::Older, 9}});
        EXPECT_EQ(view_history_section_key(sections, 1), view_history_section_key_of({Kind::Older, 9}));
        EXPECT_EQ(view_history_section_key(sections, 5), view_history_section_key_of({Kind::Today, 0}));
    });
}

TEST_F(ListRowsTest, AMoveTheBrowserDeclinesReachesTheTreeUnchanged) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        const vuro::NodeId node = tree.mount(vuro::pieces::box_piece(vuro::pieces::SpacerPiece{}));
        std::vector<vuro::PieceEvent::TreeRowMoved> reached;
        vuro::tree_attach_event_handler(node, [&](const vuro::PieceEvent& event) {
            if (const auto* moved = std::get_if<vuro::PieceEvent::TreeRowMoved>(&event.value))
                reached.push_back(*moved);
        });
        const vuro::PieceEvent::TreeRowMoved moved{4, 2, 1};
        view_tree_move(TreeMoveHandler([](const auto&) { return true; }), node, moved);
        vuro::reactive_drain();
        EXPECT_TRUE(reached.empty());
        view_tree_move(TreeMoveHandler([](const auto&) { return false; }), node, moved);
        vuro::reactive_drain();
        ASSERT_EQ(reached.size(), 1u);
        EXPECT_EQ(reached[0].source, 4u);
        EXPECT_EQ(reached[0].new_parent, 2u);
        EXPECT_EQ(reached[0].position, 1u);
    });
}

// The native list's row-action callback reaches the list only for a row
// that is still there.
TEST_F(ListRowsTest, ARowActionOfARowStillThereReachesTheList) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        const vuro::NodeId node = tree.mount(vuro::pieces::box_piece(vuro::pieces::SpacerPiece{}));
        std::vector<vuro::PieceEvent::RowAction> reached;
        vuro::tree_attach_event_handler(node, [&](const vuro::PieceEvent& event) {
            if (const auto* action = std::get_if<vuro::PieceEvent::RowAction>(&event.value)) reached.push_back(*action);
        });
        view_list_perform_row_action(3, node, 2, 1, 4);
        view_list_perform_row_action(3, node, 3, 0, 0);
        vuro::reactive_drain();
        ASSERT_EQ(reached.size(), 1u);
        EXPECT_EQ(reached[0].a, 2u);
        EXPECT_EQ(reached[0].b, 4u);
        EXPECT_EQ(reached[0].second, 1);
    });
}

TEST_F(ListRowsTest, ARowIsActiveWhileItsEntryHasStateOne) {
    on_browser_thread([&] {
        const auto entries = vuro::signal_new(std::vector<RowStateEntry>{{"a", 1}, {"b", 2}, {"a", 0}});
        const auto state = std::make_shared<const RowState>(
            RowState{vuro::signal_new(std::optional<std::string>()), [entries] { return entries.get(); }});
        const std::vector<std::pair<std::optional<std::string>, bool>> cases{
            {std::nullopt, false}, {"a", true}, {"b", false}, {"c", false}};
        for (const auto& [key, active] : cases) {
            state->key.set(key);
            EXPECT_EQ(view_row_state_active(state), active) << key.value_or("no key");
        }
        // Asked again, it still reads its state.
        entries.set({{"a", 2}});
        state->key.set("a");
        EXPECT_FALSE(view_row_state_active(state));
    });
}

}  // namespace
}  // namespace view_list_rows_test
}  // namespace pellix
