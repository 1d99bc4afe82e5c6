// Sharing a link: what reaches the tree host, and the previous share's
// actions leaving the action table.
#include <string>

#include "pieces_fixture.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/pieces/menus/share.hpp"

namespace vuro::pieces {
namespace share_test {
namespace {

using testing::Leaf;
using testing::PiecesTest;

using ShareTest = PiecesTest;

TEST_F(ShareTest, ASharedLinkReachesTheHostAndReplacesThePreviousActions) {
    const NodeId anchor = mount(Leaf{});
    tree_set_element_id(anchor, "share_button");
    // The test relies on consecutive action numbers: this call takes one, and the "Copy" action
    // registered while presenting is expected to get the very next, before + 1. Nothing else that
    // takes an action id may come between the two.
    const std::uint64_t before = app_action_id_next();
    ShareRequest first{"https://example.com/", "Example", {}, std::nullopt};
    first = piece_share_add_action(std::move(first), {"Copy", [] {}, 0});
    // The request holds a single anchor, so the second call replaces "elsewhere", an id that no
    // element in this test carries.
    first = piece_share_set_anchor(std::move(first), ElementId{"elsewhere", nullptr});
    first = piece_share_set_anchor(std::move(first), ElementId{"share_button", nullptr});
    EXPECT_EQ(first.anchor->text, "share_button");
    EXPECT_EQ(piece_share_present(std::move(first)), 1u);
    EXPECT_EQ(fake->calls_of("tk_share"), std::vector<std::string>{"tk_share(Example, https://example.com/)"});
    const std::uint64_t first_action = before + 1;
    EXPECT_TRUE(app_menu_action_lookup(first_action));

    // This request brings no actions of its own, so presenting it is enough to drop the old one.
    EXPECT_EQ(piece_share_present({"https://example.org/", "Other", {}, std::nullopt}), 1u);
    EXPECT_FALSE(app_menu_action_lookup(first_action)) << "the previous share's actions are removed";
}

}  // namespace
}  // namespace share_test
}  // namespace vuro::pieces
