/*
 * Checks how the host attaches, inserts, moves, reorders and removes nodes, and which native calls
 * each change causes. A wrapper has no view of its own, so views below it are attached to the
 * nearest ancestor that has one; h1 in the expected calls is the main root's view. Most tests
 * build a tree, clear the recorded calls and then make the change under test. Where the layout
 * flags matter, a layout pass or a direct write to the node's record resets them first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::testing {
namespace structure_test {
namespace {

using ::testing::ElementsAre;

using StructureTest = HostTest;

TEST_F(StructureTest, MainRootIsTheFirstSlotAndMirrorsNothing) {
    EXPECT_EQ(root, (NodeId{1, 1}));
    // The number is 1 * 2^32 + 1, the two parts of the id packed into one 64-bit value.
    EXPECT_EQ(node_id_text(root), "NodeId(4294967297)");
    EXPECT_EQ(host->node_kind(root), "vuro.container");
    const NodeStateSnapshot root_state = *host->node_state_of(root);
    EXPECT_EQ(root_state.enabled, 0);
    EXPECT_EQ(root_state.number, 0);
    // A node that was just created reports itself enabled, in contrast to the main root, which
    // reports 0.
    const NodeStateSnapshot fresh = *host->node_state_of(wrapper());
    EXPECT_EQ(fresh.enabled, 1);
    EXPECT_EQ(fresh.number, 0);
    EXPECT_TRUE(host->layout_dirty());
}

TEST_F(StructureTest, AttachIndicesCountNativeViewsBeforeTheChild) {
    // root: [wrap1: [a, b, c], d, wrap2: [e, f]]
    const NodeId wrap1 = under(root, wrapper());
    const NodeId a = under(wrap1, label());
    const NodeId b = under(wrap1, label());
    const NodeId c = under(wrap1, label());
    const NodeId d = under(root, label());
    const NodeId wrap2 = wrapper();
    const NodeId e = under(wrap2, label());
    const NodeId f = under(wrap2, label());
    fake->clear_calls();
    // The views of a, b, c and d come first, so e gets index 4 and f gets 5, although wrap2 is
    // only the third child of the root.
    host->append_child(root, wrap2);  // a detached wrapper holding two views attaches both
    EXPECT_THAT(fake->calls_of("tk_attach_child"), ElementsAre("tk_attach_child(h1, " + view_of(e) + ", 4)",
                                                               "tk_attach_child(h1, " + view_of(f) + ", 5)"));
    (void)a, (void)b, (void)c, (void)d;

    // Inserting past the end appends; inserting at 1 lands after wrap1's three views.
    fake->clear_calls();
    const NodeId g = label();
    host->insert_child(root, g, 99);
    const NodeId h = label();
    host->insert_child(root, h, 1);
    EXPECT_THAT(fake->calls_of("tk_attach_child"), ElementsAre("tk_attach_child(h1, " + view_of(g) + ", 6)",
                                                               "tk_attach_child(h1, " + view_of(h) + ", 3)"));
    // The children are now wrap1, h, d, wrap2 and g. That makes five, while the root's view holds
    // eight views, so child positions and native indices must not be mixed up.
    EXPECT_EQ(host->child_count(root), 5u);
    EXPECT_EQ(*host->first_child(root), wrap1);

    // Under a native child the index restarts inside it.
    fake->clear_calls();
    const NodeId inner = under(d, label());
    EXPECT_THAT(fake->calls_of("tk_attach_child"),
                ElementsAre("tk_attach_child(" + view_of(d) + ", " + view_of(inner) + ", 0)"));
}

TEST_F(StructureTest, StructuralFaultsStopWithTheirMessages) {
    const NodeId child = label();
    const NodeId gone = label();
    host->remove_node(gone);
    // Turns a panic into its message. An operation that finishes normally gives "no stop", so a
    // missing panic fails the comparison with a readable text.
    const auto message = [&](auto&& op) {
        try {
            op();
        } catch (const Panic& p) {
            return p.message();
        }
        return std::string("no stop");
    };
    // One of the two ids is live in each call, so the message tells which side was missing.
    EXPECT_EQ(message([&] { host->append_child(gone, child); }), "attach to missing parent");
    EXPECT_EQ(message([&] { host->append_child(root, gone); }), "attach missing child");
}

TEST_F(StructureTest, MoveRefusesRootsAndCyclesAndKeepsSameParent) {
    const NodeId outer = under(root, wrapper());
    const NodeId inner = under(outer, wrapper());
    const NodeId leaf = under(inner, label());
    fake->clear_calls();
    // Moving outer into its own descendant would close a loop and cut both off from the root. The
    // host refuses this, as well as a move into itself and any move of the root.
    EXPECT_FALSE(host->move_node(outer, inner));
    EXPECT_FALSE(host->move_node(outer, outer));
    EXPECT_FALSE(host->move_node(root, leaf));
    // The leaf already has this parent, so the move succeeds without native calls and without
    // changing the list.
    EXPECT_TRUE(host->move_node(leaf, inner));
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_THAT(host->node(inner)->children, ElementsAre(leaf));

    const NodeId stale = label();
    host->remove_node(stale);
    EXPECT_FALSE(host->move_node(stale, root));
    EXPECT_FALSE(host->move_node(leaf, stale));
}

TEST_F(StructureTest, AttachingUnderItsOwnSubtreeIsRefused) {
    const NodeId outer = under(root, wrapper());
    const NodeId inner = under(outer, wrapper());
    const NodeId leaf = under(inner, label());
    fake->clear_calls();
    // These calls report nothing back, so the refusal is read from the unchanged parents, child
    // lists and backend calls. A half-done attach would show up in one of them.
    host->append_child(leaf, outer);
    host->append_child(inner, inner);
    host->insert_child(leaf, inner, 0);
    host->insert_child(outer, outer, 0);
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_EQ(host->parent_of(outer), root);
    EXPECT_EQ(host->parent_of(inner), outer);
    EXPECT_EQ(host->child_count(leaf), 0u);
    EXPECT_THAT(host->node(inner)->children, ElementsAre(leaf));
    EXPECT_THAT(host->node(outer)->children, ElementsAre(inner));
}

TEST_F(StructureTest, MoveDetachesFromTheOldNativeAncestorAndAttachesUnderTheNew) {
    // A label serves as the new parent because it has a view, so the leaf must leave h1 and be
    // attached to that view.
    const NodeId box = under(root, label());
    const NodeId leaf = under(root, label());
    fake->clear_calls();
    EXPECT_TRUE(host->move_node(leaf, box));
    EXPECT_THAT(fake->calls(), ElementsAre("tk_detach_child(h1, " + view_of(leaf) + ")",
                                           "tk_attach_child(" + view_of(box) + ", " + view_of(leaf) + ", 0)"));
    EXPECT_THAT(host->node(root)->children, ElementsAre(box));
    EXPECT_EQ(*host->parent_of(leaf), box);

    // A detached node detaches from the main root's view first.
    const NodeId detached = label();
    fake->clear_calls();
    // The first leaf already takes index 0 in the box, so this view is attached at 1.
    EXPECT_TRUE(host->move_node(detached, box));
    EXPECT_THAT(fake->calls(), ElementsAre("tk_detach_child(h1, " + view_of(detached) + ")",
                                           "tk_attach_child(" + view_of(box) + ", " + view_of(detached) + ", 1)"));
}

TEST_F(StructureTest, InvalidationMeasuresUpToTheBoundaryAndPlacesUpToTheRoot) {
    const NodeId top = under(root, wrapper());
    // Measuring is expected to stop at this layout node, which is why it sits between two
    // wrappers.
    const NodeId boundary = host->create_node("vuro.layout", AnyBox(), std::make_shared<PassThroughLayout>(), {}, false,
                                              true, reactive_root_owner());
    host->append_child(top, boundary);
    const NodeId mid = under(boundary, wrapper());
    const NodeId deep = under(mid, label());
    host->layout_pass();
    ASSERT_FALSE(host->layout_dirty());
    for (NodeId id : {root, top, boundary, mid, deep}) {
        // The flags are reset by hand and each node gets one placeholder cache entry. An emptied
        // cache then shows that invalidation reached the node, and a remaining entry shows that it
        // did not.
        auto* node = const_cast<TreeNode*>(host->node(id));
        node->needs_measure = node->needs_place = false;
        node->measure_cache.assign(1, {});
    }

    host->invalidate_layout(deep);
    // A change in the leaf can alter the measured size of its ancestors up to and including the
    // boundary, so their cached results are dropped.
    for (NodeId id : {deep, mid, boundary}) {
        EXPECT_TRUE(host->node(id)->needs_measure);
        EXPECT_TRUE(host->node(id)->measure_cache.empty());
    }
    // Above the boundary the measured sizes stay valid, but these nodes still have to place their
    // children again, as the next loop over needs_place shows.
    for (NodeId id : {top, root}) {
        EXPECT_FALSE(host->node(id)->needs_measure);
        EXPECT_EQ(host->node(id)->measure_cache.size(), 1u);
    }
    for (NodeId id : {deep, mid, boundary, top, root}) EXPECT_TRUE(host->node(id)->needs_place);
    EXPECT_TRUE(host->layout_dirty());
}

TEST_F(StructureTest, SetChildrenReordersWithoutNativeCallsAndIgnoresAnIdenticalList) {
    const NodeId a = under(root, label());
    const NodeId b = under(root, label());
    host->layout_pass();
    fake->clear_calls();
    // The list equals the current one, so layout must stay settled. The swapped list below marks
    // it dirty.
    host->set_children(root, {a, b});
    EXPECT_FALSE(host->layout_dirty());
    host->set_children(root, {b, a});
    EXPECT_TRUE(host->layout_dirty());
    EXPECT_THAT(host->node(root)->children, ElementsAre(b, a));
    EXPECT_TRUE(fake->calls().empty());
}

TEST_F(StructureTest, RemoveDetachesDisposesAndIsHarmlessTwice) {
    const NodeId box = under(root, wrapper());
    const NodeId leaf = under(box, label());
    // The view's name is read while the leaf exists, because the node is gone after the removal.
    const std::string leaf_view = view_of(leaf);
    host->layout_pass();
    fake->clear_calls();
    host->remove_node(box);
    // Removing the wrapper takes its subtree along. The wrapper has no view, so the leaf's view is
    // the one to detach.
    EXPECT_THAT(fake->calls(), ElementsAre("tk_detach_child(h1, " + leaf_view + ")"));
    EXPECT_FALSE(host->contains_node(box));
    EXPECT_FALSE(host->contains_node(leaf));
    EXPECT_TRUE(host->node(root)->children.empty());

    // This pass settles the layout flag again, so the dirty flag checked at the end comes from the
    // second removal, which marks layout dirty even though the node is already gone.
    host->layout_pass();
    fake->clear_calls();
    host->remove_node(box);
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_TRUE(host->layout_dirty());
}

TEST_F(StructureTest, RemovingADetachedNodeDisposesWithoutTouchingAncestors) {
    const NodeId detached = wrapper();
    const NodeId leaf = under(detached, label());
    host->layout_pass();
    auto* root_node = const_cast<TreeNode*>(host->node(root));
    // Cleared by hand, so that a removal which wrongly marked the root would be noticed.
    root_node->needs_place = false;
    fake->clear_calls();
    host->remove_node(detached);
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_FALSE(host->node(root)->needs_place);
    EXPECT_TRUE(host->layout_dirty());
    EXPECT_FALSE(host->contains_node(leaf));
    // The leaf's view is queued for destruction and not destroyed at once, which fits the empty
    // list of calls above.
    EXPECT_EQ(host->pending_native_destroys().size(), 1u);
}

// Removal takes every listing of a node out of its parent, whatever lists
// hold it: one that set_children listed twice, one that set_children already
// dropped (as a keyed list does before it removes what left), and one that
// moved away and back.
TEST_F(StructureTest, RemovalFindsEveryListingOfTheNode) {
    const NodeId a = under(root, label());
    const NodeId b = under(root, label());
    const NodeId c = under(root, label());
    const NodeId box = under(root, wrapper());
    host->set_children(root, {a, b, a, c, box});
    host->remove_node(a);
    EXPECT_THAT(host->node(root)->children, ElementsAre(b, c, box));

    // This drops b from the list while the node and its attached view live on. The removal below
    // must still detach that view from h1, although the root no longer lists b.
    host->set_children(root, {c, box});
    const std::string b_view = view_of(b);
    fake->clear_calls();
    host->remove_node(b);
    EXPECT_THAT(fake->calls(), ElementsAre("tk_detach_child(h1, " + b_view + ")"));
    EXPECT_FALSE(host->contains_node(b));
    EXPECT_THAT(host->node(root)->children, ElementsAre(c, box));

    ASSERT_TRUE(host->move_node(c, box));
    ASSERT_TRUE(host->move_node(c, root));
    // Coming back appends: the list was c, box and is now box, c. The box must not keep an old
    // entry for c.
    EXPECT_THAT(host->node(root)->children, ElementsAre(box, c));
    EXPECT_TRUE(host->node(box)->children.empty());
    host->remove_node(c);
    EXPECT_THAT(host->node(root)->children, ElementsAre(box));
}

}  // namespace
}  // namespace structure_test
}  // namespace vuro::testing
