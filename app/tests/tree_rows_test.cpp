#include "library_pane/tree_rows.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vuro/pieces/structure/keyed_item_store.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/testing/support.hpp"

namespace pellix {
namespace tree_rows_test {
namespace {

struct Node {
    std::string key;
    std::optional<std::string> parent;
};

std::uint64_t hash(std::string_view key) { return vuro::pieces::key_hash(key); }

TEST(TreeRows, VisibleRowsFollowExpansionAndTheRulesOfEachRow) {
    vuro::testing::on_fresh_thread([] {
        const std::vector<Node> nodes = {{"A", {}}, {"A1", "A"}, {"A2", "A"}, {"B", {}}, {"B1", "B"}, {"C", {}}};
        vuro::pieces::RowStore<Node> store(vuro::pieces::tree_row_source(
            [nodes] { return nodes; }, [](const Node& n) { return n.key; }, [](const Node& n) { return n.parent; }));
        const std::set<std::uint64_t> expanded = {hash("A"), hash("C")};
        const auto rows = view_tree_visible_rows(store, [&](std::uint64_t key) { return expanded.contains(key); });
        EXPECT_EQ(rows, (std::vector<VisibleRow>{
                            {hash("A"), 0}, {hash("A1"), 1}, {hash("A2"), 1}, {hash("B"), 0}, {hash("C"), 0}}));

        const std::optional<vuro::SharedFn<bool(const Node&)>> none;
        EXPECT_TRUE(view_tree_row_has_children(store, none, hash("B")));
        EXPECT_FALSE(view_tree_row_has_children(store, none, hash("C")));
        const std::optional<vuro::SharedFn<bool(const Node&)>> named_a(
            vuro::SharedFn<bool(const Node&)>([](const Node& n) { return n.key.starts_with("A"); }));
        EXPECT_TRUE(view_tree_row_has_children(store, named_a, hash("A2")));
        EXPECT_FALSE(view_tree_row_has_children(store, named_a, hash("missing")));

        // A row without children shows no mark even while expanded.
        EXPECT_EQ(view_tree_disclosure_text(false, true), "");
        EXPECT_EQ(view_tree_disclosure_text(true, false), "\u25b6");
        EXPECT_EQ(view_tree_disclosure_text(true, true), "\u25bc");

        const auto any = [](std::uint64_t) { return true; };
        EXPECT_TRUE(view_tree_top_level_test(store, any, 1, hash("B")));
        EXPECT_FALSE(view_tree_top_level_test(store, any, 1, hash("B1")));
        EXPECT_FALSE(view_tree_top_level_test(store, any, 1, hash("missing")));
        EXPECT_FALSE(view_tree_top_level_test(store, any, 0, hash("B")));
    });
}

TEST(TreeRows, SidebarHeadersAndTheSplitPage) {
    vuro::pieces::ListRow<std::string> row;
    EXPECT_TRUE(view_sidebar_row_is_header(row));
    row.id = "history";
    EXPECT_FALSE(view_sidebar_row_is_header(row));

    using vuro::SizeClass;
    using vuro::WidthClass;
    const SizeClass compact{WidthClass::Compact, {}};
    const SizeClass medium{WidthClass::Medium, {}};
    EXPECT_TRUE(view_nav_split_visible(0, std::nullopt));
    EXPECT_FALSE(view_nav_split_visible(1, medium));
    for (std::uint8_t mode : {2, 3}) {
        EXPECT_TRUE(view_nav_split_visible(mode, medium)) << int(mode);
        EXPECT_FALSE(view_nav_split_visible(mode, compact)) << int(mode);
        EXPECT_FALSE(view_nav_split_visible(mode, std::nullopt)) << int(mode);
    }
}

}  // namespace
}  // namespace tree_rows_test
}  // namespace pellix
