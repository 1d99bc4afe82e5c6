// The native tree over the recording layer: a source fills it in one batch,
// shown rows get their content bound once and placed, expansion shows more
// rows, and a reload releases the content of items that went away.
#include <map>

#include "toolkit_fixture.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_props.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/toolkit/tree_native.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::testing {
namespace tree_native_test {
namespace {

// Item 1 holds 2 and 3; item 4 stands alone while `with_four` holds.
struct Items {
    bool with_four = true;
    std::map<std::uint64_t, int> bound;
    int released = 0;
    int placed = 0;

    TreeSource source() {
        TreeSource s;
        s.child_count = [this](bool has_parent, std::uint64_t parent) -> std::size_t {
            if (!has_parent) return with_four ? 2 : 1;
            return parent == 1 ? 2 : 0;
        };
        s.child_id = [](bool has_parent, std::uint64_t, std::size_t index) -> std::uint64_t {
            return has_parent ? 2 + index : (index == 0 ? 1 : 4);
        };
        s.item_has_children = [](std::uint64_t id) { return id == 1; };
        s.item_flag = [](std::uint64_t) { return false; };
        s.item_expanded = [](std::uint64_t) -> std::uint8_t { return 0; };
        s.item_title = [](std::uint64_t id) { return "item " + std::to_string(id); };
        s.bind_item = [this](std::uint64_t id, TreeContentNode content) {
            if (content != nullptr) ++bound[id];
        };
        s.release_item = [this](TreeContentNode) { ++released; };
        s.place_item = [this](TreeContentNode, double) { ++placed; };
        return s;
    }
};

TEST_F(ToolkitTest, TreeFillsBindsExpandsAndReleases) {
    const std::size_t handles_before = xaml::fake::live_handles();
    VuroXamlHandle tree = tk_create_element("vuro.tree", AnyBox(TreeProps{}), 3);
    Items items;
    tk_tree_set_source(tree, items.source());
    xaml::fake::run_posted();
    EXPECT_EQ(xaml::fake::tree_rows(tree), (std::vector<std::uint64_t>{1, 4}));
    EXPECT_EQ(items.bound, (std::map<std::uint64_t, int>{{1, 1}, {4, 1}}));
    EXPECT_GE(items.placed, 2);

    tk_update_props(tree, "vuro.tree", AnyBox(TreeCommand{TreeCommand::SetExpanded{1, true}}), {});
    xaml::fake::run_posted();
    EXPECT_EQ(xaml::fake::tree_rows(tree), (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(items.bound, (std::map<std::uint64_t, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));

    items.with_four = false;
    tk_update_props(tree, "vuro.tree", AnyBox(TreeCommand{TreeCommand::Reload{}}), {});
    xaml::fake::run_posted();
    EXPECT_EQ(items.released, 1);
    EXPECT_EQ(items.bound.at(1), 1);  // kept content is not bound again
    tk_release_element(tree);
    EXPECT_EQ(xaml::fake::live_handles(), handles_before);
}

}  // namespace
}  // namespace tree_native_test
}  // namespace vuro::testing
