/*
 * Checks the lookups and recordings that automation relies on: the toolbar scope of a node, the
 * capture of opened addresses, and the text that identifies a node. The first two need no tree and
 * keep their data in state that outlives a test, so each test empties or switches off what it
 * used.
 */
#include "vuro/core/automation_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {
namespace automation_support_test {
namespace {

using ::testing::ElementsAre;

TEST(AutomationSupportTest, ANodeBelongsToOneToolbarScope) {
    const NodeId node{2, 20};
    app_toolbar_scope_bind(node, NodeId{1, 1});
    app_toolbar_scope_bind(node, NodeId{1, 2});
    EXPECT_EQ(app_toolbar_scope_host_of(node), (NodeId{1, 2}));
    // The second bind replaced the host of the same node rather than adding an entry.
    EXPECT_EQ(tree_core_state().toolbar_scope_members.borrow()->size(), 1u);
    tree_core_state().toolbar_scope_members.borrow_mut()->clear();
}

TEST(AutomationSupportTest, CaptureRecordsOnlyWhileOnAndRestartsEmpty) {
    // The result tells the caller whether the address was recorded; while capture is off nothing
    // is kept and the list itself is absent, not empty.
    EXPECT_FALSE(app_capture_opened_url("https://a.test/"));
    EXPECT_EQ(app_captured_opened_urls(), std::nullopt);
    app_capture_set_opened_urls(true);
    EXPECT_TRUE(app_capture_opened_url("https://b.test/"));
    // Switching on again while already on drops the address recorded before, so only the third one
    // is left below.
    app_capture_set_opened_urls(true);
    EXPECT_TRUE(app_capture_opened_url("https://c.test/"));
    EXPECT_THAT(*app_captured_opened_urls(), ElementsAre("https://c.test/"));
    EXPECT_FALSE(app_capture_announcement("saved"));  // the other capture is separate
    app_capture_set_opened_urls(false);
    EXPECT_FALSE(app_capture_opened_url("https://d.test/"));
    EXPECT_EQ(app_captured_opened_urls(), std::nullopt);
}

TEST(AutomationSupportTest, IdentityTextIsTheElementIdElseTheSemanticsIdentifier) {
    EXPECT_EQ(app_node_identity_text(NodeId{1, 1}), std::nullopt);  // no tree
    testing::install_fake_tree();
    const NodeId root = tree_root_node();
    const NodeId named = app_mount_leaf_node(root, "vuro.label", AnyBox(LabelProps{"a", {}}), {}, 0);
    const NodeId described = app_mount_leaf_node(root, "vuro.label", AnyBox(LabelProps{"b", {}}), {}, 0);
    const NodeId plain = app_mount_leaf_node(root, "vuro.label", AnyBox(LabelProps{"c", {}}), {}, 0);
    with_tree([&](TreeHost& tree) {
        tree.set_element_id(named, "save");
        // This node has both texts, which shows that the element id wins over the identifier.
        tree.set_semantics(named, Semantics{.identifier = "ignored"});
        tree.set_semantics(described, Semantics{.identifier = "cancel"});
    });
    EXPECT_EQ(app_node_identity_text(named), "save");
    EXPECT_EQ(app_node_identity_text(described), "cancel");
    EXPECT_EQ(app_node_identity_text(plain), std::nullopt);
    tree_install(nullptr);
}

}  // namespace
}  // namespace automation_support_test
}  // namespace vuro
