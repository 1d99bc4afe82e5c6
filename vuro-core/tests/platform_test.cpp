/*
 * Checks the platform side of the tree host: fixed query answers, calls forwarded to the backend,
 * windows as further roots and the lookup of context menus. The tests drive the HostTest fixture's
 * host over a fake backend, except one that runs NativePlatform alone over a fake of its own
 * facet. Opened windows join the host's list of roots, while menus are kept by node and found by
 * walking up from the node asked about.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/log.hpp"

namespace vuro::testing {
namespace platform_test {
namespace {

using ::testing::ElementsAre;

using PlatformTest = HostTest;

TEST_F(PlatformTest, FixedAnswersOfThisPlatform) {
    // The second round shows that asking does not change an answer.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(host->document_tabs_query_a());
        EXPECT_TRUE(host->document_tabs_query_b());
        EXPECT_TRUE(host->window_tab_group(root).empty());
        EXPECT_FALSE(host->reserved_flag_query());
        EXPECT_FALSE(host->reserved_false_query());
        EXPECT_TRUE(host->reserved_true_query());
        EXPECT_EQ(host->reserved_list_query(), 0u);
        EXPECT_EQ(host->reserved_optional_query(), std::nullopt);
        EXPECT_EQ(host->reserved_text_query(), std::nullopt);
        EXPECT_THAT(host->reserved_bytes_query(), ElementsAre(0));
    }
    // Covers each value a uint8_t can hold: kinds 4, 5 and 6 are unsupported and the others, known
    // or not, are reported as supported.
    for (int kind = 0; kind < 256; ++kind)
        EXPECT_EQ(host->supports_lifecycle_event(static_cast<std::uint8_t>(kind)), kind < 4 || kind > 6) << kind;

    int calls = 0;
    // The callback runs before the call returns, once and without an answer, which is why calls
    // can be checked right away.
    host->request_with_callback([&](std::optional<std::string> answer) {
        ++calls;
        EXPECT_EQ(answer, std::nullopt);
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(PlatformTest, ForwardsReachTheBackend) {
    fake->clear_calls();
    // With a first value of 1 the 0.7 is replaced by 0, whereas 3 passes its 1.5 on without
    // clamping it.
    host->set_taskbar_progress({1, 0.7});
    host->set_taskbar_progress({3, 1.5});
    host->ensure_shell_window(true);
    host->dismiss_presentation(4);
    host->image_cache_put(1, 2, {1, 2, 3});
    host->image_cache_drop(2);
    host->share(root, ShareRequest{"t", "x"});
    host->quit_application();
    EXPECT_THAT(fake->calls(),
                ElementsAre("xaml_set_taskbar_progress(1, 0)", "xaml_set_taskbar_progress(3, 1.5)",
                            "xaml_ensure_shell_window(true)", "xaml_dismiss(4)", "tk_image_cache_put(1, 2, 3 bytes)",
                            "tk_image_cache_drop(2)", "tk_share(t, x)", "xaml_post_quit(0)"));
}

// A facet stands alone over the fake of its own backend facet: no node table,
// no other facet, no other backend role.
TEST(PlatformFacetTest, StandsAloneOverItsBackendFacet) {
    // Derives from FakePlatform alone, so the test would not compile if NativePlatform asked for
    // another backend role.
    struct OnlyPlatform final : FakePlatform {};
    OnlyPlatform backend;
    backend.is_dark = true;
    NativePlatform platform(backend);
    TreePlatform& facet = platform;
    facet.set_theme(ThemeChoice::System);
    EXPECT_EQ(facet.system_dark_mode(), true);
    EXPECT_THAT(backend.calls(), ElementsAre("tk_set_theme(0)", "tk_is_dark()"));
}

TEST_F(PlatformTest, WindowsOpenAsRootsAndAnswerForTheirNativeView) {
    fake->open_window_fails = true;
    // A failed open must leave no half-made root behind, hence the node count before and after.
    const std::size_t before = host->node_count();
    EXPECT_TRUE(std::holds_alternative<OpenWindowResult::Failed>(host->open_native_window({"No", 1, 1}, false).value));
    EXPECT_EQ(host->node_count(), before);

    fake->open_window_fails = false;
    const auto opened = host->open_native_window({"Yes", 320, 240}, true);
    const NodeId window = std::get<OpenWindowResult::Opened>(opened.value).root;
    ASSERT_EQ(host->roots().size(), 2u);
    EXPECT_EQ(host->roots()[1].width, 320);
    EXPECT_TRUE(host->check_window_alive(std::nullopt).has_value());
    EXPECT_TRUE(host->check_window_alive(window).has_value());

    // A wrapper has no native view, so the window command sent to it produces no backend call and
    // the liveness check reports an error.
    const NodeId layout_only = under(root, wrapper());
    fake->clear_calls();
    host->apply_window_command(layout_only, WindowCommand{WindowCommand::Visible{false}});
    host->set_window_title(window, "Renamed");
    EXPECT_THAT(fake->calls(), ElementsAre("tk_set_window_title(" + view_of(window) + ", Renamed)"));
    EXPECT_EQ(host->check_window_alive(layout_only).error(), "window is gone");

    // The window is already listed as a root, so adding it again keeps the count at 2.
    host->add_root(window, 1, 1);
    EXPECT_EQ(host->roots().size(), 2u);
    // Leaves the main root as the last entry, which sets up the special case of the next removal.
    host->remove_root_entry(window);
    EXPECT_EQ(host->roots().size(), 1u);
    host->remove_root(root);  // the only entry stays, its subtree goes
    EXPECT_EQ(host->roots().size(), 1u);
    EXPECT_FALSE(host->contains_node(root));
}

TEST_F(PlatformTest, ContextMenuLookupWalksUpAndPrefersProviders) {
    struct Provider : MenuProvider {
        std::vector<MenuItem> menu_items() override { return {}; }
    };
    // The chain is a wrapper, then a button, then a label, and a lookup climbs it from the node it
    // is given.
    const NodeId outer = under(root, wrapper());
    const NodeId inner = under(outer, button());
    const NodeId leaf = under(inner, label());
    EXPECT_EQ(host->context_menu_for(leaf), std::nullopt);

    host->context_menu(inner, {MenuItem{MenuItem::Separator{}}});
    const std::optional<MenuSource> first = host->context_menu_for(leaf);
    const std::optional<MenuSource> second = host->context_menu_for(leaf);
    using Items = std::shared_ptr<const std::vector<MenuItem>>;
    ASSERT_TRUE(first && std::holds_alternative<Items>(first->value));
    // The items are equal but the pointers differ: each lookup hands out a vector of its own.
    EXPECT_NE(std::get<Items>(first->value), std::get<Items>(second->value));

    const MenuBuilder builder = [] { return std::vector<MenuItem>{}; };
    // The wrapper has no native view of its own, so the builder lands on the button inside it and
    // takes the place of the item list set there.
    host->context_menu_fn(outer, builder);
    EXPECT_TRUE(std::get<MenuBuilder>(host->context_menu_for(inner)->value) == builder);

    auto provider = std::make_shared<Provider>();
    // A provider stays on the very node it was set on, even a wrapper. Asking at outer finds it,
    // while asking at inner meets the builder first.
    host->set_menu_provider(outer, provider);
    EXPECT_EQ(std::get<SharedMenuProvider>(host->context_menu_for(outer)->value), provider);
    EXPECT_TRUE(std::holds_alternative<MenuBuilder>(host->context_menu_for(inner)->value));

    LogCapture log;
    // This wrapper is empty, so no native view exists below it to carry the builder, and the menu
    // is dropped with a log message.
    host->context_menu_fn(under(root, wrapper()), builder);
    EXPECT_TRUE(log.contains("context_menu_fn on a subtree with no native view — menu dropped"));
}

}  // namespace
}  // namespace platform_test
}  // namespace vuro::testing
