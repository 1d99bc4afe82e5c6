/*
 * Checks the bookkeeping between a native tree and its source. A small outline is flattened into
 * rows, and the binding, found by tree handle or by node, holds the current items, the cached
 * content nodes, the selection and whether a refresh is pending. A refresh request answers the
 * node to post to, and taking the snapshot for that node lets the next request through. Native
 * callbacks store their state at once, but their events arrive when the posted calls run.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/toolkit/tree_binding.hpp"
#include "vuro/xaml/elements.h"

namespace vuro::testing {
namespace tree_binding_test {
namespace {

// A tree given as parent -> children; 0 is the root.
TreeSource outline(std::map<std::uint64_t, std::vector<std::uint64_t>> children) {
    // The lambdas are copied into the returned source and outlive this call, so they share
    // ownership of the map.
    auto shared = std::make_shared<std::map<std::uint64_t, std::vector<std::uint64_t>>>(std::move(children));
    auto kids = [shared](bool has_parent, std::uint64_t parent) -> const std::vector<std::uint64_t>& {
        // kids returns a reference, so the empty answer needs storage that outlives the call.
        static const std::vector<std::uint64_t> none;
        auto it = shared->find(has_parent ? parent : 0);
        return it == shared->end() ? none : it->second;
    };
    TreeSource source;
    source.child_count = [kids](bool has_parent, std::uint64_t parent) { return kids(has_parent, parent).size(); };
    source.child_id = [kids](bool has_parent, std::uint64_t parent, std::size_t i) {
        return kids(has_parent, parent)[i];
    };
    source.item_has_children = [shared](std::uint64_t id) { return shared->contains(id); };
    // Simple rules that make expected rows easy to work out: even ids carry the flag, and item 1
    // alone is expanded.
    source.item_flag = [](std::uint64_t id) { return id % 2 == 0; };
    source.item_expanded = [](std::uint64_t id) { return std::uint8_t(id == 1); };
    source.item_title = [](std::uint64_t id) { return "item " + std::to_string(id); };
    return source;
}

std::vector<std::uint64_t> ids_of(const std::vector<TreeItemRow>& rows) {
    std::vector<std::uint64_t> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
}

class TreeBindingTest : public ToolkitTest {
protected:
    TreeBindingTest() {
        tree = vuro_xaml_container_new();
        tree_binding_register(tree, node);
    }
    ~TreeBindingTest() override {
        tree_binding_remove(tree);
        vuro_xaml_destroy(tree);
    }
    VuroXamlHandle tree = nullptr;
    // Initialised before the constructor body runs, so the registration there already sees this
    // value.
    PackedNode node = 0x0000000500000002;
};

TEST_F(TreeBindingTest, ItemsAreAddedDepthFirstWithParents) {
    TreeItemSet seen;
    auto rows = tree_collect_items(outline({{0, {1, 4}}, {1, {2, 3}}}), seen);
    EXPECT_EQ(ids_of(rows), (std::vector<std::uint64_t>{1, 2, 3, 4}));
    // Top-level item 1 has no parent, children, an odd id and the expanded state 1; item 2 below
    // has parent 1, no children and an even id.
    EXPECT_EQ(rows[0], (TreeItemRow{1, 0, false, "item 1", true, false, 1}));
    EXPECT_EQ(rows[1], (TreeItemRow{2, 1, true, "item 2", false, true, 0}));
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(TreeBindingTest, RepeatedIdsAndCyclesAreLeftOutWithTheirSubtree) {
    TreeItemSet seen;
    // Root lists 1 twice; 2's child names its ancestor 1; 3 then lists 1 as well.
    auto rows = tree_collect_items(outline({{0, {1, 1, 3}}, {1, {2}}, {2, {1, 5}}, {3, {1}}}), seen);
    // The walk takes 1, then 2, skips 1 under it and takes 5; back at the root it skips the second
    // 1, takes 3 and skips the 1 below that. One set of seen ids serves the whole walk.
    EXPECT_EQ(ids_of(rows), (std::vector<std::uint64_t>{1, 2, 5, 3}));
}

TEST_F(TreeBindingTest, ReloadReleasesAbsentItemsEachTimeAndRebindsTheSameNode) {
    int content = 0;
    // The address merely serves as a distinct non-null node; nothing is read through it.
    TreeContentNode node_of_7 = &content;
    tree_binding_replace_items(tree, {7, 8});
    tree_binding_cache_node(tree, 7, node_of_7);
    tree_binding_cache_node(tree, 8, nullptr);

    auto [released, selection] = tree_binding_replace_items(tree, {8});
    EXPECT_EQ(released, (std::vector<TreeContentNode>{node_of_7}));
    // Item 7 stays in the cache after it leaves the tree, so its node is reported at every reload
    // until 7 returns, and then it is still the same node.
    EXPECT_EQ(tree_binding_replace_items(tree, {8}).first, (std::vector<TreeContentNode>{node_of_7}));
    EXPECT_TRUE(tree_binding_replace_items(tree, {7, 8}).first.empty());
    EXPECT_EQ(tree_binding_cached_node(tree, 7), node_of_7);
    EXPECT_EQ(tree_binding_cached_node(tree, 8), TreeContentNode{nullptr});  // a null node stays cached
    // No entry gives an empty optional, unlike item 8, whose entry holds null.
    EXPECT_FALSE(tree_binding_cached_node(tree, 9));
    EXPECT_EQ(tree_binding_current_items(tree), (TreeItemSet{7, 8}));
}

TEST_F(TreeBindingTest, RequestsWithoutReloadCoalesceUntilTheSnapshot) {
    tree_binding_set_source(tree, outline({}));
    EXPECT_EQ(tree_refresh_target(tree, false), node);          // expand
    EXPECT_EQ(tree_refresh_target(tree, false), std::nullopt);  // reveal before the refresh ran
    EXPECT_EQ(tree_refresh_target(tree, true), node);           // a reload always posts
    // A snapshot for another node yields nothing and leaves the pending request in place, as the
    // next check shows.
    EXPECT_FALSE(tree_binding_take_snapshot(tree, node + 1));
    EXPECT_EQ(tree_refresh_target(tree, false), std::nullopt);
    EXPECT_TRUE(tree_binding_take_snapshot(tree, node));
    EXPECT_EQ(tree_refresh_target(tree, false), node);
}

TEST_F(TreeBindingTest, UnregisteredTreeStoresNothing) {
    tree_binding_remove(tree);
    // Without a binding there is no node to post to, not even for a reload.
    EXPECT_FALSE(tree_refresh_target(tree, true));
    tree_binding_set_selection(tree, {1});
    EXPECT_TRUE(tree_binding_selection(tree).empty());
    EXPECT_TRUE(tree_binding_replace_items(tree, {1}).second.empty());
    EXPECT_TRUE(tree_binding_current_items(tree).empty());
}

TEST_F(TreeBindingTest, CallbacksStoreSelectionAndPostTheirEvents) {
    const std::uint64_t ids[] = {4, 2};
    tk_on_tree_selection(node, ids, 2);
    tk_on_tree_expansion(node, 9, 1);
    EXPECT_EQ(tree_binding_selection(tree), (std::vector<std::uint64_t>{4, 2}));
    EXPECT_TRUE(events.empty());  // one queue turn later, never inside the callback
    xaml::fake::run_posted();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].node, node);
    EXPECT_EQ(events[0].event.get<PieceEvent::TreeRows>()->rows, (std::vector<std::uint64_t>{4, 2}));
    EXPECT_EQ(events[1].event.get<PieceEvent::TreeRowFlag>()->row, 9u);
    EXPECT_EQ(events[1].event.get<PieceEvent::TreeRowFlag>()->flag, 1);

    // A count of 0 clears the stored selection although the array has entries, and the event is
    // still sent, with no rows.
    tk_on_tree_selection(node, ids, 0);
    xaml::fake::run_posted();
    EXPECT_TRUE(tree_binding_selection(tree).empty());
    EXPECT_TRUE(events.back().event.get<PieceEvent::TreeRows>()->rows.empty());
}

}  // namespace
}  // namespace tree_binding_test
}  // namespace vuro::testing
