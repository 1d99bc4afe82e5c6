/*
 * Checks what goes away with a removed node. remove_node() takes the subtree out of the host at
 * once, but only queues the destruction of its native views in pending_native_destroys(). The next
 * layout_pass() sends the queued work to the backend and empties the queue. In these tests a label
 * or button has a native view and a wrapper has none, so the queue can be shorter than the list of
 * removed nodes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::testing {
namespace disposal_test {
namespace {

using ::testing::ElementsAre;

using DisposalTest = HostTest;

TEST_F(DisposalTest, DeepSubtreesDisposeIterativelyAndDestroyViewsAtTheNextPass) {
    // Deep enough that a recursive walk would exhaust the call stack.
    // Built bottom up, linking each level directly, so building stays linear.
    constexpr int kDepth = 200000;
    const NodeId deepest = label();
    NodeId top = deepest;
    // Starts at 1 because the deepest label is already the first level, which makes kDepth nodes
    // in total.
    for (int i = 1; i < kDepth; ++i) {
        const NodeId level = i % 1000 == 0 ? label() : wrapper();
        host->set_children(level, {top});
        // set_children() is given the child list here, and the link back to the parent is written
        // by hand. The cast is needed because node() returns a pointer to const.
        const_cast<TreeNode*>(host->node(top))->parent = level;
        top = level;
    }
    host->append_child(root, top);
    // Counted after the chain is attached, so the difference after the removal is exactly the
    // chain.
    const std::size_t before = host->node_count();

    host->remove_node(top);
    EXPECT_EQ(host->node_count(), before - kDepth);
    EXPECT_FALSE(host->contains_node(deepest));
    // Native views are the deepest label plus one label for each i that is a multiple of 1000:
    // 1000 to 199000 gives 199, so 200 together, which equals kDepth / 1000.
    ASSERT_EQ(host->pending_native_destroys().size(), static_cast<std::size_t>(kDepth / 1000));
    EXPECT_TRUE(fake->calls_of("tk_destroy_element").empty());

    host->layout_pass();
    EXPECT_EQ(fake->calls_of("tk_destroy_element").size(), static_cast<std::size_t>(kDepth / 1000));
    EXPECT_EQ(fake->calls_of("tk_renderer_destroy_hook").size(), static_cast<std::size_t>(kDepth / 1000));
    EXPECT_TRUE(host->pending_native_destroys().empty());
}

TEST_F(DisposalTest, QueuesOneDestroyPerNativeViewHookFirst) {
    const NodeId text = under(root, label());
    // View names are read before the removal, since the node can't be looked up afterwards.
    const std::string text_view = view_of(text);
    host->remove_node(text);
    const NodeId pair = under(root, wrapper());
    const NodeId first = under(pair, button());
    const NodeId second = under(pair, button());
    const std::string first_view = view_of(first), second_view = view_of(second);
    host->remove_node(pair);
    // One label and two buttons; the wrapper around the buttons adds no entry.
    ASSERT_EQ(host->pending_native_destroys().size(), 3u);
    EXPECT_EQ(host->pending_native_destroys()[0].kind, "vuro.label");

    fake->clear_calls();
    host->layout_pass();
    // Entries keep the order of the removals, so the label comes first. Within the removed pair
    // the later sibling precedes the earlier one. For each view the renderer's hook runs before
    // the element is destroyed, while the view still exists.
    EXPECT_THAT(fake->calls(), ElementsAre("tk_renderer_destroy_hook(vuro.label, " + text_view + ")",
                                           "tk_destroy_element(" + text_view + ")",
                                           "tk_renderer_destroy_hook(vuro.button, " + second_view + ")",
                                           "tk_destroy_element(" + second_view + ")",
                                           "tk_renderer_destroy_hook(vuro.button, " + first_view + ")",
                                           "tk_destroy_element(" + first_view + ")"));
    fake->clear_calls();
    host->layout_pass();  // clean: nothing runs
    EXPECT_TRUE(fake->calls().empty());
}

TEST_F(DisposalTest, ListNodesTakeTheirCellsAndCellOwnersAlong) {
    const NodeId list = under(root, make("vuro.list", true));
    // Made without a parent: the cell is not a child of the list, so a walk over children alone
    // would miss it.
    const NodeId cell = make("vuro.list_cell", true);
    const NodeId row_content = under(cell, label());
    const OwnerKey owner = reactive_owner_new_child(reactive_root_owner());
    bool cleaned = false;
    // Shows that the owner's cleanups really ran, besides the owner no longer being alive.
    on_cleanup(owner, [&] { cleaned = true; });
    // This entry is the one link from the list to the cell and its owner, so removing the list has
    // to go through it to reach both.
    host->list_states()[list].cells[3] = ListCellEntry{.cell = cell, .owner = owner, .in_use = true};

    host->remove_node(list);
    EXPECT_FALSE(host->contains_node(cell));
    EXPECT_FALSE(host->contains_node(row_content));
    EXPECT_TRUE(cleaned);
    EXPECT_FALSE(reactive_owner_alive(owner));
    EXPECT_TRUE(host->list_states().empty());
    // The list and the label inside the cell are destroyed; the cell's view belongs to the native list.
    ASSERT_EQ(host->pending_native_destroys().size(), 2u);
    for (const PendingNativeDestroy& entry : host->pending_native_destroys()) EXPECT_NE(entry.kind, "vuro.list_cell");
}

TEST_F(DisposalTest, ReusedSlotsStartClean) {
    const NodeId node = under(root, label());
    struct Handler : NodeHandler {
        void invoke(const PieceEvent&) override {}
    };
    // From here to the context menu the node gets several kinds of per-node state, none of which
    // may show up on the next node in the same slot.
    host->add_handler(node, std::make_shared<Handler>());
    host->enable_gesture(node, GestureKind::Tap);
    host->link_node(node, root);
    host->set_animation(node, AnimationSpec{.kind = 2});
    host->context_menu(node, {MenuItem{MenuItem::Separator{}}});
    host->remove_node(node);
    // The animation set above must leave the count together with its node.
    EXPECT_EQ(host->animated_nodes(), 0u);

    const NodeId reused = under(root, label());
    // The checks below prove something only if the new node really got the old slot, hence the
    // assertion. The changed generation is what tells an old NodeId from the new one.
    ASSERT_EQ(reused.index, node.index);
    EXPECT_NE(reused.generation, node.generation);
    EXPECT_TRUE(host->handlers_of(reused).empty());
    EXPECT_EQ(host->event_target(reused, GestureKind::Tap), std::nullopt);
    EXPECT_EQ(host->context_menu_for(reused).has_value(), false);
}

TEST_F(DisposalTest, InvalidateSubtreeMeasureMarksOnlyTheSubtree) {
    const NodeId parent = under(root, wrapper());
    const NodeId leaf = under(parent, label());
    // Clears the flags by hand, so that a flag found set later can only come from the
    // invalidation.
    for (NodeId id : {parent, leaf}) const_cast<TreeNode*>(host->node(id))->needs_measure = false;
    host->invalidate_subtree_measure(leaf);
    EXPECT_TRUE(host->node(leaf)->needs_measure);
    // Marking goes down from the given node and not up to its ancestors.
    EXPECT_FALSE(host->node(parent)->needs_measure);
}

}  // namespace
}  // namespace disposal_test
}  // namespace vuro::testing
