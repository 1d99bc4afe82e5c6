/*
 * Checks that requests for the sidebar, sharing and the shortcut menu reach the backend when they
 * should and stay away from it otherwise. Layout-only and removed nodes are refused before any
 * backend call, while a live native node gets the backend's own answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installed_tree_fixture.hpp"
#include "vuro/core/toolbar.hpp"

namespace vuro {
namespace shell_access_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ShellAccessTest : public testing::InstalledTreeTest {};

TEST_F(ShellAccessTest, TheSidebarTogglesOnlyFromALiveNativeNode) {
    const NodeId native = mount("vuro.nav", true);
    const NodeId layout = mount("vuro.layout", false);
    EXPECT_FALSE(tree_toggle_sidebar(layout));
    const NodeId gone = mount("vuro.nav", true);
    tree_remove_node(gone);
    EXPECT_FALSE(tree_toggle_sidebar(gone));
    EXPECT_FALSE(app_sidebar_toggle(gone));
    EXPECT_THAT(fake->calls_of("tk_toggle_sidebar"), IsEmpty());
    EXPECT_TRUE(tree_toggle_sidebar(native));
    // The node is unchanged, so the refusal that follows comes from the backend.
    fake->sidebar_present = false;
    EXPECT_FALSE(tree_toggle_sidebar(native));
}

TEST_F(ShellAccessTest, SharingAnswersAndIgnoresAMissingAnchor) {
    EXPECT_EQ(tree_share_availability(), 0);
    // An anchor id that matches no element does not stop the share.
    EXPECT_TRUE(tree_share("Title", "Text", std::string_view("no.such.element")));
    EXPECT_THAT(fake->calls_of("tk_share"), ::testing::SizeIs(1));
    tree_set_shortcut_menu({});
    EXPECT_THAT(fake->calls(), ::testing::Not(::testing::Contains(::testing::HasSubstr("shortcut"))));
}

}  // namespace
}  // namespace shell_access_test
}  // namespace vuro
