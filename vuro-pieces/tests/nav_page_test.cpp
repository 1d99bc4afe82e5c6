// Page nodes of a navigation node and its pending count.
#include "vuro/pieces/navigation/nav_page.hpp"
#include "pieces_fixture.hpp"

namespace vuro::pieces {
namespace nav_page_test {
namespace {

class NavPageTest : public testing::PiecesTest {
protected:
    // Mounts a bare navigation node directly, without a container or stack, so that the functions
    // under test are the only source of pages.
    NodeId nav_node() {
        return with_owner(owner, [&] {
            return app_mount_piece_node(root, "vuro.nav", AnyBox(0), std::make_shared<PassThroughLayout>(), {}, 0);
        });
    }
};

TEST_F(NavPageTest, PagesAreAppendedUnderTheNavNode) {
    const NodeId nav = nav_node();
    // The size table is passed in by its owner and shared with the page, as the enclosing context
    // does with its page states.
    const auto sizes = std::make_shared<RefCell<std::unordered_map<NodeId, Size>>>();
    const NodeId page = with_owner(owner, [&] { return nav_page_node_create(nav, {"Title", 2}, sizes); });
    EXPECT_EQ(tree_node_kind(page), "vuro.nav_page");
    EXPECT_EQ(tree_first_child(nav), page);
}

TEST_F(NavPageTest, PendingCountSpeaksOnlyWhenItCrossesZero) {
    NavContext context;
    context.nav_node = nav_node();
    // Drops whatever mounting recorded, so the list below holds nothing but messages about the
    // count.
    fake->updates.clear();
    const auto flags = [&] {
        std::vector<bool> out;
        // std::get throws on any other kind of message, so reading the flags also checks that
        // adjusting the count sends nothing else.
        for (const auto& u : updates_of<NavNodeUpdate>())
            out.push_back(std::get<NavNodeUpdate::PendingFlag>(u.value).pending);
        return out;
    };
    nav_pending_count_adjust(context, false);  // at 0: stays 0, says nothing
    EXPECT_EQ(*context.pending_count->borrow(), 0u);
    nav_pending_count_adjust(context, true);
    nav_pending_count_adjust(context, true);
    nav_pending_count_adjust(context, false);
    EXPECT_EQ(*context.pending_count->borrow(), 1u);
    // The count went 0, 0, 1, 2, 1, and only the step from 0 to 1 was announced. Going back to 0
    // below adds the false.
    EXPECT_EQ(flags(), std::vector<bool>{true});
    nav_pending_count_adjust(context, false);
    EXPECT_EQ(flags(), (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace nav_page_test
}  // namespace vuro::pieces
