/*
 * Checks where the layered container puts its panel, first as plain arithmetic and then through a
 * mounted tree. The second test repeats one size from the table, so the laid-out panel must agree
 * with the computed rectangle.
 */
#include "vuro/core/layered_container.hpp"

#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/container_props.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {
namespace layered_container_test {
namespace {

TEST(LayeredContainerTest, ThePanelIsCentredWithinItsBounds) {
    struct Case {
        bool large;
        double width, height;
        Rect panel;
    };
    // The normal panel is at most 640 by 620, so in 1920 by 1080 it starts at (1920 - 640) / 2 =
    // 640 and (1080 - 620) / 2 = 230. At width 341 the margins would leave 301, the minimum raises
    // that to 320, and 10.5 is floored to 10.
    const Case cases[] = {
        {false, 300, 200, {0, 0, 300, 200}},  // smaller than the minimum: the space wins
        {false, 1920, 1080, {640, 230, 640, 620}}, {true, 1920, 1080, {440, 100, 1040, 880}},
        {false, 500, 500, {20, 40, 460, 420}},  // the margins
        {false, 341, 500, {10, 40, 320, 420}},  // the minimum width, floored position
    };
    for (const Case& c : cases)
        EXPECT_EQ(app_layered_panel_rect(c.large, c.width, c.height), c.panel) << c.width << "x" << c.height;
}

TEST(LayeredContainerTest, MountingBuildsScrimAndPanelThenTheContentInThePanel) {
    testing::install_fake_tree();
    NodeId built_in;
    int builds = 0;
    const NodeId host = app_mount_layered_container(
        tree_root_node(),
        [&](NodeId panel) {
            // Kept so that the panel's frame can be read after layout.
            built_in = panel;
            builds += 1;
            app_mount_leaf_node(panel, "vuro.label", AnyBox(LabelProps{"x", {}}), {}, 0);
        },
        false);
    tree_set_root_size_and_layout(tree_root_node(), 1920, 1080);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(tree_node_frame(built_in), (Rect{640, 230, 640, 620}));
    const std::optional<NodeId> scrim = tree_first_child(host);
    ASSERT_TRUE(scrim.has_value());
    EXPECT_EQ(tree_node_frame(*scrim), (Rect{0, 0, 1920, 1080}));
    // No fixture cleans up here, so the tree must be taken down by hand.
    tree_install(nullptr);
}

}  // namespace
}  // namespace layered_container_test
}  // namespace vuro
