#include <gtest/gtest.h>

#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "view_fixture.hpp"
#include "views/chrome_colors.hpp"
#include "views/tab_cards.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/tree_driver.hpp"

namespace pellix {
namespace view_tab_cards_test {
namespace {

using testing::BrowserTest;
using Keys = std::vector<std::string>;
using Rows = std::vector<Keys>;

class TabCardsTest : public BrowserTest {};

TEST_F(TabCardsTest, GridRowsFollowTheWidthAndARowsKeyNamesItsTabs) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        const Keys keys = {"1", "2", "3", "4", "5"};
        vuro::app_ambient_override_size_class(vuro::SizeClass{vuro::WidthClass::Compact, vuro::HeightClass::Medium});
        EXPECT_EQ(view_tab_grid_rows(keys, view_tab_grid_columns()), (Rows{{"1", "2"}, {"3", "4"}, {"5"}}));
        vuro::app_ambient_override_size_class(vuro::SizeClass{vuro::WidthClass::Expanded, vuro::HeightClass::Medium});
        const Rows wide = view_tab_grid_rows(keys, view_tab_grid_columns());
        EXPECT_EQ(wide, (Rows{{"1", "2", "3", "4"}, {"5"}}));
        EXPECT_EQ(view_tab_grid_row_key(wide[0]), "1,2,3,4");
        // Closing a tab of a full row changes that row's key and the next row's.
        const Rows after = view_tab_grid_rows({"1", "3", "4", "5"}, 4);
        EXPECT_EQ(view_tab_grid_row_key(after[0]), "1,3,4,5");
        EXPECT_EQ(after.size(), 1u);
    });
}

TEST_F(TabCardsTest, OnlyAKeyThatParsesSelectsOrKeepsACell) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        for (int i = 0; i < 7; ++i) browser_open_tab_with(b, "https://a.example/", "", false, std::nullopt, false);
        sync_views(b);
        const auto selected = vuro::signal_new(std::optional<std::string>());
        const std::pair<const char*, bool> cases[] = {{"+7", true},
                                                      {"7", true},
                                                      {"7a", false},
                                                      {"", false},
                                                      {"+", false},
                                                      {"-", false},
                                                      {"99999999999999999999", false}};
        for (const auto& [key, selects] : cases) {
            selected.set(std::string(key));
            EXPECT_EQ(view_tab_is_selected(selected, 7), selects) << key;
            EXPECT_EQ(view_tab_still_open(b, key), selects) << key;
        }
        EXPECT_FALSE(view_tab_still_open(b, "8"));
    });
}

TEST_F(TabCardsTest, ThumbnailsShowThePictureATileOrThePlaceholder) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab(b, TabSpec{std::nullopt, "", "", true, false}, true, std::nullopt);
        browser_open_tab(b, TabSpec{std::nullopt, "", "", false, false}, false, std::nullopt);
        browser_open_tab(b, TabSpec{std::nullopt, "https://www.site.example/", "", false, false}, false, std::nullopt);
        sync_views(b);
        const ThumbnailInput private_start = view_card_thumbnail_input(tab(b, "1"));
        EXPECT_EQ(view_thumbnail_kind(private_start), ThumbnailKind::Placeholder);
        EXPECT_EQ(view_placeholder_symbol(private_start), "incognito");
        EXPECT_EQ(view_placeholder_symbol(view_card_thumbnail_input(tab(b, "2"))), "globe");
        const BrowserTab page = tab(b, "3");
        EXPECT_EQ(view_thumbnail_kind(view_card_thumbnail_input(page)), ThumbnailKind::SiteTile);
        page.snapshot.set(std::make_shared<const std::string>("png"));
        EXPECT_EQ(view_thumbnail_kind(view_card_thumbnail_input(page)), ThumbnailKind::Snapshot);
        // A failed load shows the browser's error view, never the picture
        // the engine took of its own error page.
        page.load_error.set(LoadError{"https://www.site.example/", LoadErrorKind::Connection});
        EXPECT_EQ(view_thumbnail_kind(view_card_thumbnail_input(page)), ThumbnailKind::ErrorView);
        EXPECT_EQ(view_tab_tile_letter(page), "S");
    });
}

TEST_F(TabCardsTest, TheSizedThumbnailShowsThePictureTheLetterTileOrThePlaceholder) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_state_new();
        browser_open_tab(b, TabSpec{std::nullopt, "", "", true, false}, true, std::nullopt);
        browser_open_tab(b, TabSpec{std::nullopt, "https://www.site.example/", "", false, false}, false, std::nullopt);
        sync_views(b);
        const BrowserTab start = tab(b, "1");
        const BrowserTab page = tab(b, "2");
        const vuro::NodeId placeholder = tree.mount(view_sized_thumbnail(start, 40));
        const vuro::NodeId tile = tree.mount(view_sized_thumbnail(page, 40));
        EXPECT_TRUE(tree.holds_kind(placeholder, "vuro.image"));
        EXPECT_FALSE(tree.holds_kind(tile, "vuro.image"));
        EXPECT_TRUE(tree.holds_kind(tile, "vuro.label"));  // the site's letter
        page.snapshot.set(std::make_shared<const std::string>("png"));
        settle();
        EXPECT_TRUE(tree.holds_kind(tile, "vuro.image"));
        EXPECT_FALSE(tree.holds_kind(tile, "vuro.label"));
    });
}

TEST_F(TabCardsTest, CardColoursFollowSelectionHighlightAndAppearance) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        const auto selected = vuro::signal_new(std::optional<std::string>("1"));
        const auto highlighted = vuro::signal_new(true);
        tree.fake->is_dark = false;
        vuro::app_sync_system_dark_mode();
        EXPECT_EQ(view_card_background(selected, 1), (vuro::Color{1, 1, 1, 1}));
        EXPECT_EQ(view_card_overlay(selected, 1, highlighted), kTransparent);
        EXPECT_EQ(view_card_overlay(selected, 2, highlighted), (vuro::Color{0, 0, 0, 0.05}));
        tree.fake->is_dark = true;
        vuro::app_sync_system_dark_mode();
        EXPECT_EQ(view_card_background(selected, 1), kTransparent);
        EXPECT_EQ(view_card_overlay(selected, 1, highlighted), (vuro::Color{1, 1, 1, 0.1}));
        highlighted.set(false);
        EXPECT_EQ(view_card_overlay(selected, 2, highlighted), kTransparent);
    });
}

TEST_F(TabCardsTest, TheCloseButtonClosesItsTabAndItsPlaceStaysWhenHidden) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_state_new();
        browser_open_tab_with(b, "https://a.example/", "", true, std::nullopt, false);
        browser_open_tab_with(b, "https://b.example/", "", false, std::nullopt, false);
        sync_views(b);
        const vuro::NodeId hidden = tree.mount(view_tab_close_button(false, b, 1));
        vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 800, 600);
        const auto frame = tree.host->node(hidden)->frame;
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width, 20);
        tree.mount(view_tab_close_button(true, b, 2));
        ASSERT_TRUE(tree.has("tab_close:2"));
        EXPECT_FALSE(tree.has("tab_close:1"));
        vuro::tree_post_node_event(vuro::tree_find_element("tab_close:2")->pack(), vuro::PieceEvent::Tap{});
        vuro::reactive_drain();
        EXPECT_EQ(b.tab_keys.get_untracked(), Keys{"1"});
    });
}

// The card lays the page's picture out at its own shape, read from the
// PNG header the engine's snapshot starts with; other bytes give none.
TEST(SnapshotAspect, ComesFromAPngHeaderOnly) {
    const std::string header =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string("\0\0\x01\xe0\0\0\x01\x06", 8);  // 480 by 262
    struct Case {
        std::string name;
        std::string bytes;
        std::optional<double> aspect;
    };
    const std::vector<Case> cases = {
        {"png header", header, 480.0 / 262},
        {"cut short", header.substr(0, 23), std::nullopt},
        {"zero height", header.substr(0, 20) + std::string(4, '\0'), std::nullopt},
        {"another chunk first", header.substr(0, 12) + "IDAT" + header.substr(16), std::nullopt},
        {"not a png", "GIF89a" + header.substr(6), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(view_snapshot_aspect(c.bytes), c.aspect) << c.name;
}

}  // namespace
}  // namespace view_tab_cards_test
}  // namespace pellix
