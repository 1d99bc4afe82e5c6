// The settings window on the real native layer, offscreen: opening it shows
// the settings stack, whose root page holds the only section's cards with the
// card colours over the page, and the cards and controls carry the rows'
// titles as their accessible names. With several sections the window shows
// the sidebar's menu beside the selected section's page.
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testing.hpp"

#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/settings/card_renderer.hpp"
#include "vuro/settings/card_row.hpp"
#include "vuro/settings/settings_surface.hpp"
#include "vuro/toolkit/native_element.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/xaml_backend.hpp"
#include "vuro/xaml/navigation.h"
#include "vuro/xaml/settings_cards.h"
#include "vuro/xaml/xaml.h"

namespace vuro::settings {
namespace settings_window_test {
namespace {

struct Seen {
    bool opened = false;
    std::vector<std::string> card_names;
    std::optional<std::uint32_t> card_pixel;  // 0xAARRGGBB
    std::optional<std::uint32_t> page_pixel;
    std::string toggle_name;
    bool toggle_shown = false;      // the row's control is drawn inside its card
    std::vector<bool> icons_first;  // per menu item, after the symbols were given
    std::vector<bool> icons_after;  // after the items were set again
    bool timed_out = false;
};

VuroXamlHandle handle_of(NodeId node) {
    const std::optional<NativeElement> native = tk_native_element(node);
    return native ? native->object : nullptr;
}

std::vector<NodeId> nodes_of_kind(NodeId from, std::string_view kind) {
    std::vector<NodeId> found;
    const auto* node = with_tree([&](TreeHost& tree) { return dynamic_cast<NativeTreeHost&>(tree).node(from); });
    if (node == nullptr) return found;
    if (node->kind == kind) found.push_back(from);
    for (NodeId child : node->children)
        for (NodeId below : nodes_of_kind(child, kind)) found.push_back(below);
    return found;
}

void look_at_window(Seen& seen) {
    const std::optional<NodeId> root = app_window_find_by_id(kPreferencesWindowId);
    seen.opened = root.has_value();
    if (!root) return;
    tree_relayout_now();
    const VuroXamlHandle content = handle_of(*root);
    if (content == nullptr) return;
    for (NodeId card : nodes_of_kind(*root, kCardKind)) {
        const VuroXamlHandle handle = handle_of(card);
        if (handle == nullptr) continue;
        seen.card_names.push_back(xaml::qt::accessible_name_for_tests(handle));
        if (!seen.card_pixel && !xaml::qt::is_button_for_tests(handle)) {
            seen.card_pixel = xaml::qt::element_pixel_for_tests(content, handle, 12);
            seen.page_pixel = xaml::qt::element_pixel_for_tests(content, handle, -6);
        }
    }
    for (NodeId toggle : nodes_of_kind(*root, "vuro.toggle"))
        if (const VuroXamlHandle handle = handle_of(toggle)) {
            seen.toggle_name = xaml::qt::accessible_name_for_tests(handle);
            seen.toggle_shown = xaml::qt::shown_for_tests(handle);
        }
}

// The windows go with the tree they were built in, so that the next run
// opens its own.
void close_and_quit() {
    app_window_close_all();
    vuro_xaml_quit();
}

// Items get their section's symbol; an empty entry leaves its item alone, and
// items that arrive later get theirs from the change handler.
void give_a_navigation_view_symbols(Seen& seen) {
    const VuroXamlHandle nav = vuro_xaml_nav_new(0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, "", nullptr);
    const std::string square = "M4 4h16v16H4z";
    const std::string symbols = square + "\x1F\x1F" + square + "\x1F" + square;
    vuro_xaml_nav_set_items(nav, "A\nB\nC", "", "", "", "", "", "", "");
    vuro_settings_xaml_sidebar_symbols(nav, symbols.c_str());
    seen.icons_first = xaml::qt::nav_menu_icons_for_tests(nav);
    vuro_xaml_nav_set_items(nav, "A\nB\nC\nD", "", "", "", "", "", "", "");
    seen.icons_after = xaml::qt::nav_menu_icons_for_tests(nav);
    vuro_xaml_destroy(nav);
}

// A light-themed application of its own, so runs do not share saved state.
AppDescription light_app(const std::string& name, double width, double height) {
    setenv("VURO_APP_ID", ("org.pellix.test." + name + std::to_string(getpid())).c_str(), 1);
    setenv("VURO_THEME", "light", 1);
    AppDescription description = spec_app_default();
    description.window_size = {width, height};
    return description;
}

void install_native_tree(VuroXamlHandle root, double width, double height) {
    auto backend = std::make_unique<XamlBackend>();
    backend->tk_set_event_sink(
        [](std::uint64_t node, PieceEvent event) { tree_post_node_event(node, std::move(event)); });
    tree_install(std::make_unique<NativeTreeHost>(std::move(backend), root, width, height));
    const RendererRegistration registrations[] = {&settings_register_card_renderer};
    tk_renderers_install(tk_renderers_build(registrations));
}

// Each test runs the loop once in this process: afterwards it takes down
// what the program's own end takes down (the tree, the main root) and the
// layer's main window, so that the next run starts from nothing and leaves
// nothing behind.
class SettingsWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The closed windows' elements are destroyed by the next layout pass,
        // which the loop, quit at once, never ran.
        tree_relayout_now();
        tree_install(nullptr);
        tk_main_root_free();
        xaml::qt::reset_layer_for_tests();
    }
};

TEST_F(SettingsWindowTest, OpensWithItsCardsPaintedAndNamed) {
    AppDescription description = light_app("Settings", 480, 400);
    Seen seen;
    const TkRunEnd end = tk_run(std::move(description), [&](VuroXamlHandle root, double width, double height) {
        install_native_tree(root, width, height);

        with_owner(reactive_root_owner(), [] {
            const Signal<bool> pop_ups = signal_new(true);
            SettingsSection browsing{.title = "Browsing", .id = "browsing"};
            browsing = std::move(browsing)
                           .row(SettingsRow{.kind = SettingsToggle{pop_ups}, .title = "Block pop-ups"})
                           .row(SettingsRow{.kind = SettingsLink{"https://example.org/help"}, .title = "Help"});
            Preferences model = Preferences{}.section(std::move(browsing));
            model.mode = SettingsMode::Window;
            install(std::move(model));
            settings_open_window();
        });
        tk_post([&] {
            look_at_window(seen);
            give_a_navigation_view_symbols(seen);
            close_and_quit();
        });
        tk_post_delayed(20000, [&] {
            seen.timed_out = true;
            vuro_xaml_quit();
        });
    });

    EXPECT_EQ(end, TkRunEnd::Quit);
    EXPECT_FALSE(seen.timed_out);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.card_names, (std::vector<std::string>{"", "Help"}))
        << "a plain card carries no name of its own; a clickable one is named by its title";
    EXPECT_EQ(seen.toggle_name, "Block pop-ups");
    EXPECT_TRUE(seen.toggle_shown);
    ASSERT_TRUE(seen.card_pixel && seen.page_pixel);
    EXPECT_EQ(seen.icons_first, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(seen.icons_after, (std::vector<bool>{true, false, true, true}));
    // The light card's translucent white fill lightens the page under it.
    const auto channel = [](std::uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); };
    EXPECT_GT(channel(*seen.card_pixel, 16), channel(*seen.page_pixel, 16) + 3);
    EXPECT_EQ(channel(*seen.card_pixel, 16), channel(*seen.card_pixel, 0));
    EXPECT_EQ(channel(*seen.card_pixel, 16), channel(*seen.card_pixel, 8));
}

struct SidebarSeen {
    Seen first;   // the first section's page
    Seen chosen;  // after choosing the second menu row
    std::vector<std::string> titles;
    std::vector<bool> icons;
    double menu_height = 0;
    std::string selected;
    bool chose = false;
};

std::optional<NodeId> sidebar_menu_node() {
    const std::optional<NodeId> root = app_window_find_by_id(kPreferencesWindowId);
    if (!root) return std::nullopt;
    const std::vector<NodeId> menus = nodes_of_kind(*root, "vuro.nav_menu");
    if (menus.size() != 1) return std::nullopt;
    return menus.front();
}

std::optional<VuroXamlHandle> sidebar_menu() {
    const std::optional<NodeId> node = sidebar_menu_node();
    const VuroXamlHandle handle = node ? handle_of(*node) : nullptr;
    return handle ? std::optional(handle) : std::nullopt;
}

TEST_F(SettingsWindowTest, TheSidebarListsTheSectionsAndChoosingOneShowsItsPage) {
    AppDescription description = light_app("SettingsSidebar", 720, 480);
    SidebarSeen seen;
    SharedPreferencesState state;
    // Polls through the event loop until the chosen section's page is up.
    std::function<void(int)> after_choosing = [&](int tries) {
        if (state->selected_section.get_untracked() != "privacy" && tries > 0) {
            tk_post([&, tries] { after_choosing(tries - 1); });
            return;
        }
        seen.selected = state->selected_section.get_untracked();
        look_at_window(seen.chosen);
        close_and_quit();
    };
    const TkRunEnd end = tk_run(std::move(description), [&](VuroXamlHandle root, double width, double height) {
        install_native_tree(root, width, height);

        with_owner(reactive_root_owner(), [&] {
            const Signal<bool> pop_ups = signal_new(true);
            SettingsSection browsing{.title = "Browsing", .icon = std::uint8_t{5}, .id = "browsing"};
            browsing = std::move(browsing).row(SettingsRow{.kind = SettingsToggle{pop_ups}, .title = "Block pop-ups"});
            SettingsSection privacy{.title = "Privacy", .icon = std::string("lock"), .id = "privacy"};
            privacy =
                std::move(privacy).row(SettingsRow{.kind = SettingsLink{"https://example.org/help"}, .title = "Help"});
            SettingsSection plain{.title = "Plain", .icon = std::string("no_such_symbol"), .id = "plain"};
            plain = std::move(plain).row(SettingsRow{.kind = SettingsLink{"https://example.org/"}, .title = "Home"});
            Preferences model =
                Preferences{}.section(std::move(browsing)).section(std::move(privacy)).section(std::move(plain));
            model.mode = SettingsMode::Window;
            state = install(std::move(model));
            open();
        });
        tk_post([&] {
            look_at_window(seen.first);
            if (const std::optional<VuroXamlHandle> menu = sidebar_menu()) {
                seen.titles = xaml::qt::nav_menu_titles_for_tests(*menu);
                seen.icons = xaml::qt::nav_menu_icons_for_tests(*menu);
                if (const std::optional<Rect> frame = tree_node_frame(*sidebar_menu_node()))
                    seen.menu_height = frame->height;
                seen.chose = xaml::qt::nav_menu_choose_for_tests(*menu, 1);
            }
            after_choosing(50);
        });
        tk_post_delayed(20000, [&] {
            seen.first.timed_out = true;
            vuro_xaml_quit();
        });
    });

    EXPECT_EQ(end, TkRunEnd::Quit);
    EXPECT_FALSE(seen.first.timed_out);
    EXPECT_TRUE(seen.first.opened);
    EXPECT_EQ(seen.titles, (std::vector<std::string>{"Browsing", "Privacy", "Plain"}));
    EXPECT_EQ(seen.icons, (std::vector<bool>{true, true, false}))
        << "a built-in and a named symbol show; a name without a glyph shows none";
    EXPECT_GT(seen.menu_height, 400) << "the section list takes the window's height, not its rows'";
    EXPECT_EQ(seen.first.toggle_name, "Block pop-ups");
    EXPECT_EQ(seen.first.card_names, (std::vector<std::string>{""}));
    ASSERT_TRUE(seen.first.card_pixel && seen.first.page_pixel) << "the section's page is painted inside the window";
    const auto red = [](std::uint32_t argb) { return int((argb >> 16) & 0xFF); };
    EXPECT_GT(red(*seen.first.card_pixel), red(*seen.first.page_pixel) + 3);

    EXPECT_TRUE(seen.chose);
    EXPECT_EQ(seen.selected, "privacy");
    EXPECT_EQ(seen.chosen.card_names, (std::vector<std::string>{"Help"})) << "only the chosen section's page is shown";
    EXPECT_EQ(seen.chosen.toggle_name, "");
}

}  // namespace
}  // namespace settings_window_test
}  // namespace vuro::settings
