// Trees in the recording layer: shown rows follow expansion, canvases are
// kept across batches, user selection follows the tree's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/xaml.h"

namespace fake_tree_test {
namespace {

namespace fake = vuro::xaml::fake;

// Fills a tree in batches, expands and selects as the user would, and checks which rows show and
// which reports reach g_seen. The same batch is sent twice, so that expansion and node canvases
// have to hold across an update.
std::vector<std::string> g_seen;
void on_expand(VuroCtx, std::uint64_t id, std::int32_t expanded) {
    g_seen.push_back("expand " + std::to_string(id) + (expanded ? " on" : " off"));
}
void on_select(VuroCtx, const std::uint64_t* ids, std::int32_t count) {
    std::string text = "select";
    for (std::int32_t i = 0; i < count; ++i) text.append(" ").append(std::to_string(ids[i]));
    g_seen.push_back(text);
}

class FakeTree : public testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        g_seen.clear();
    }
    void TearDown() override { fake::reset(); }
};

TEST_F(FakeTree, RowsSelectionAndCanvasesFollowTheTreesRules) {
    VuroXamlHandle tree = vuro_xaml_tree_new(3, 36, 0, 1, 1, &on_expand, &on_select, nullptr);
    auto fill = [&] {
        vuro_xaml_tree_begin_update(tree);
        vuro_xaml_tree_add_node(tree, 1, 0, 0, "one", 0, 0, 0);
        vuro_xaml_tree_add_node(tree, 2, 1, 1, "two", 0, 0, 0);
        vuro_xaml_tree_add_node(tree, 3, 7, 1, "orphan", 0, 1, 0);  // unknown parent: a root
        vuro_xaml_tree_end_update(tree);
    };
    fill();
    // Node 2 sits under 1, which starts collapsed, so it has no row until 1 is expanded.
    EXPECT_EQ(fake::tree_rows(tree), (std::vector<std::uint64_t>{1, 3}));
    fake::user_expand_tree_node(tree, 1, true);
    EXPECT_EQ(fake::tree_rows(tree), (std::vector<std::uint64_t>{1, 2, 3}));

    VuroXamlHandle before = vuro_xaml_tree_create_node(tree, 2);
    fill();
    VuroXamlHandle after = vuro_xaml_tree_create_node(tree, 2);
    ASSERT_NE(before, nullptr);
    // The canvas of node 2 outlives the second batch: both calls answer the same element, and both
    // handles need destroying.
    EXPECT_EQ(fake::element_id(before), fake::element_id(after));

    fake::user_select_tree_nodes(tree, {1, 2});
    fake::user_select_tree_nodes(tree, {1, 2});  // unchanged
    fake::user_select_tree_nodes(tree, {3});     // unselectable
    // 99 is not in the tree and is left out, so the program selects 2 without a report. Of the
    // four user selections around this, only the first changes anything and is reported.
    const std::uint64_t ids[] = {2, 99};
    vuro_xaml_tree_select(tree, ids, 2);
    fake::user_select_tree_nodes(tree, {2});  // what the program set already
    EXPECT_EQ(g_seen, (std::vector<std::string>{"expand 1 on", "select 1 2"}));

    // Freeing empties the tree but leaves its handle usable: rows read empty and create_node
    // answers null. The tree handle and both canvas handles are still destroyed afterwards.
    vuro_xaml_tree_free(tree);
    EXPECT_TRUE(fake::tree_rows(tree).empty());
    EXPECT_EQ(vuro_xaml_tree_create_node(tree, 2), nullptr);
    vuro_xaml_destroy(before);
    vuro_xaml_destroy(after);
    vuro_xaml_destroy(tree);
}

}  // namespace
}  // namespace fake_tree_test
