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
            if (const auto* moved = std::get_if<vuro::PieceEvent::TreeRowMoved>(&event.value)) reached.push_back(*moved);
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

}  // namespace
}  // namespace view_list_rows_test
}  // namespace pellix
