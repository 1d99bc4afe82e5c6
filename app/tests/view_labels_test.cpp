#include <gtest/gtest.h>

#include "actions/chrome_labels.hpp"
#include "actions/chrome_predicates.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "pellix/preferences/keys.hpp"
#include "view_fixture.hpp"
#include "views/chrome_colors.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/localization/catalog.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"

namespace pellix {
namespace view_labels_test {
namespace {

using testing::BrowserTest;

// Just enough of the browser's catalog to see which key and arguments a label chose.
constexpr vuro::CatalogEntry kCatalog[] = {
    {"en",
     "address_placeholder = Search {$engine}\n"
     "blocked_count = {$n} blocked\n"
     "blocking_site_default = Default ({$level})\n"
     "blocking_light = Light\n"
     "blocking_off = Off\n"
     "tab_count = {$n} tabs\n"
     "actual_size_percent = Actual {$percent}%\n"
     "find_count = {$current} of {$total}\n"
     "find_none = Not found\n"
     "request_mobile_site = Mobile\n"
     "request_desktop_site = Desktop\n"
     "add_bookmark = Add\n"
     "remove_bookmark = Remove\n"},
};

class ViewLabelsTest : public BrowserTest {
protected:
    static void install_catalog() { vuro::l10n_set_app_catalog("en", kCatalog); }
    static std::string plain(const std::string& text) { return vuro::l10n_strip_isolation_marks(text); }
};

TEST_F(ViewLabelsTest, WithoutATabLabelsShowDefaultsAndOnlyReopenFollowsItsCount) {
    on_browser_thread([&] {
        install_catalog();
        Browser b = browser_state_new();
        const auto bookmarks = vuro::signal_new(std::vector<Bookmark>{});
        EXPECT_EQ(plain(view_zoom_percent_text(b)), "Actual 100%");
        EXPECT_EQ(plain(view_blocked_count_text(b)), "0 blocked");
        EXPECT_EQ(plain(view_desktop_site_text(b)), "Desktop");
        EXPECT_EQ(plain(view_bookmark_text(b, bookmarks)), "Add");
        EXPECT_EQ(view_bookmark_symbol(b, bookmarks), kSymbolNotBookmarked);
        EXPECT_FALSE(view_page_actions_available(b));
        EXPECT_FALSE(view_page_is_loading(b));
        EXPECT_FALSE(view_back_available(b));
        EXPECT_FALSE(view_forward_available(b));
        EXPECT_FALSE(view_desktop_site_mode(b));
        EXPECT_FALSE(view_find_bar_shown(b));
        EXPECT_FALSE(view_reopen_available(b));
        b.closed_count.set(1);
        EXPECT_TRUE(view_reopen_available(b));
        EXPECT_EQ(view_address_trailing_state(b), AddressTrailingState{});
    });
}

TEST_F(ViewLabelsTest, LabelsFollowTheSelectedTab) {
    on_browser_thread([&] {
        install_catalog();
        Browser b = browser_on("https://page.example/a#top");
        const BrowserTab t = selected(b);
        t.zoom.set(150);
        t.blocked_count.set(3);
        t.desktop_site.set(true);
        EXPECT_EQ(plain(view_zoom_percent_text(b)), "Actual 150%");
        EXPECT_EQ(plain(view_blocked_count_text(b)), "3 blocked");
        EXPECT_EQ(plain(view_desktop_site_text(b)), "Mobile");
        EXPECT_TRUE(view_desktop_site_mode(b));
        EXPECT_TRUE(view_page_actions_available(b));
        EXPECT_FALSE(view_more_menu_desktop_site_available(b));
        EXPECT_EQ(plain(view_tab_count_text(b.tab_keys)), "1 tabs");
    });
}

TEST_F(ViewLabelsTest, PlaceholderNamesThePresetOrTheCustomEnginesHost) {
    on_browser_thread([&] {
        install_catalog();
        vuro::prefs_string_set(kPrefSearchEngine, "duckduckgo");
        EXPECT_EQ(plain(view_address_placeholder_text()), "Search DuckDuckGo");
        vuro::prefs_string_set(kPrefSearchEngine, "custom");
        vuro::prefs_string_set(kPrefSearchCustom, "https://www.find.example/?q=%s");
        EXPECT_EQ(plain(view_address_placeholder_text()), "Search find.example");
    });
}

TEST_F(ViewLabelsTest, SiteDefaultNamesTheStoredLevelAndUnknownLevelsReadAsLight) {
    on_browser_thread([&] {
        install_catalog();
        vuro::prefs_string_set(kPrefBlockingLevel, "off");
        EXPECT_EQ(plain(view_site_blocking_default_text()), "Default (Off)");
        vuro::prefs_string_set(kPrefBlockingLevel, "medium");
        EXPECT_EQ(plain(view_site_blocking_default_text()), "Default (Light)");
    });
}

TEST_F(ViewLabelsTest, FindCountIsEmptyWithoutTextAndPassesCountsUnchanged) {
    on_browser_thread([&] {
        install_catalog();
        Browser b = browser_on("https://page.example/");
        const BrowserTab t = selected(b);
        struct Case {
            const char* query;
            FindMatches matches;
            const char* shown;
        };
        const Case cases[] = {
            {"", {2, 5}, ""},
            {"x", {0, 0}, "Not found"},
            {"x", {2, 5}, "2 of 5"},
            {"x", {7, 5}, "7 of 5"},  // not clamped
        };
        for (const auto& c : cases) {
            t.find_query.set(c.query);
            t.find_matches.set(c.matches);
            EXPECT_EQ(plain(view_find_count_text(t)), c.shown) << c.query << " " << c.matches.current;
            EXPECT_EQ(view_find_has_matches(t), c.matches.total != 0);
        }
    });
}

TEST_F(ViewLabelsTest, OnlyPagesWithAPageKeyCountAsBookmarked) {
    on_browser_thread([&] {
        install_catalog();
        const auto bookmarks = vuro::signal_new(std::vector<Bookmark>{
            Bookmark{1, "https://page.example/a", "A", 0, 0},
            Bookmark{2, "about:blank", "Blank", 1, 0},
        });
        Browser page = browser_on("https://page.example/a#section");
        EXPECT_TRUE(view_page_bookmarked(selected(page), bookmarks));
        EXPECT_EQ(plain(view_bookmark_text(page, bookmarks)), "Remove");
        EXPECT_EQ(view_bookmark_symbol(page, bookmarks), kSymbolBookmarked);
        for (const char* url : {"about:blank", "data:text/plain,a", "https://page.example/b"}) {
            Browser other = browser_on(url);
            EXPECT_FALSE(view_page_bookmarked(selected(other), bookmarks)) << url;
        }
    });
}

TEST_F(ViewLabelsTest, APageSignedInThroughItsAddressMatchesItsBookmarkWithoutThem) {
    on_browser_thread([&] {
        install_catalog();
        const auto bookmarks =
            vuro::signal_new(std::vector<Bookmark>{Bookmark{1, "https://page.example/a", "A", 0, 0}});
        EXPECT_TRUE(view_page_bookmarked(selected(browser_on("https://ann:secret@page.example/a")), bookmarks));
        EXPECT_TRUE(view_page_bookmarked(selected(browser_on("https://ann@page.example/a#top")), bookmarks));
        EXPECT_FALSE(view_page_bookmarked(selected(browser_on("https://ann:secret@page.example/b")), bookmarks));
    });
}

TEST(ViewSuggestionTextTest, TitlesAndSymbolsByForm) {
    using S = AddressSuggestion;
    struct Case {
        AddressSuggestion row;
        std::string title;
        std::string_view symbol;
    };
    const Case cases[] = {
        {S{S::Search{"cats", true}}, "cats", "search"},
        {S{S::GoTo{"https://www.example.com/"}}, "https://www.example.com", "globe"},
        {S{S::Page{"https://a.example/x", "   ", PageSuggestionKind::Bookmark}}, "https://a.example/x", "star"},
        {S{S::Page{"https://a.example/", "A site", PageSuggestionKind::History}}, "A site", "history"},
        {S{S::Page{"https://a.example/", "A", PageSuggestionKind::Completion}}, "A", "star_fill"},
        {S{S::Page{"https://a.example/", "A", PageSuggestionKind::OpenTab}}, "A", "tab_switch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view_suggestion_title(c.row), c.title);
        EXPECT_EQ(view_suggestion_symbol(c.row), c.symbol) << c.title;
    }
}

TEST_F(ViewLabelsTest, CompactBarsGiveWayToTheFindBarAndShowWithoutATab) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser none = browser_state_new();
        Browser b = browser_on("https://page.example/");
        vuro::app_ambient_override_size_class(vuro::SizeClass{vuro::WidthClass::Expanded, vuro::HeightClass::Medium});
        EXPECT_FALSE(view_compact_bottom_bar_shown(none));
        EXPECT_FALSE(view_compact_page_actions(b));
        vuro::app_ambient_override_size_class(vuro::SizeClass{vuro::WidthClass::Compact, vuro::HeightClass::Medium});
        EXPECT_TRUE(view_compact_bottom_bar_shown(none));
        EXPECT_TRUE(view_compact_bottom_bar_shown(b));
        EXPECT_TRUE(view_compact_page_actions(b));
        selected(b).find_shown.set(true);
        EXPECT_FALSE(view_compact_bottom_bar_shown(b));
        EXPECT_TRUE(view_find_bar_shown(b));
    });
}

TEST_F(ViewLabelsTest, ColoursFollowTheAppearance) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        vuro::FakeBackend* fake = tree.fake;
        fake->is_dark = false;
        vuro::app_sync_system_dark_mode();
        const vuro::Color light[] = {view_hover_overlay(), view_tab_strip_overlay(), view_tab_strip_shadow(),
                                     view_raised_surface(), view_grouped_background()};
        EXPECT_EQ(light[1], (vuro::Color{0, 0, 0, 0.07}));
        EXPECT_EQ(light[2], kTransparent);
        EXPECT_EQ(light[3], (vuro::Color{1, 1, 1, 1}));
        fake->is_dark = true;
        vuro::app_sync_system_dark_mode();
        EXPECT_EQ(view_hover_overlay(), (vuro::Color{1, 1, 1, 0.09}));
        EXPECT_EQ(view_tab_strip_overlay(), kTransparent);
        EXPECT_EQ(view_tab_strip_shadow(), (vuro::Color{0, 0, 0, 0.35}));
        EXPECT_EQ(view_raised_surface(), (vuro::Color{58 / 255.0, 58 / 255.0, 60 / 255.0, 1}));
        EXPECT_EQ(view_grouped_background(), (vuro::Color{28 / 255.0, 28 / 255.0, 30 / 255.0, 1}));
        const vuro::Color role3 = vuro::app_theme_color(3);
        EXPECT_DOUBLE_EQ(view_lifted_fill().red, role3.red + 0.06);
        const auto highlighted = vuro::signal_new(std::optional<std::size_t>(2));
        EXPECT_EQ(view_suggestion_row_background(highlighted, 1), kTransparent);
        EXPECT_DOUBLE_EQ(view_suggestion_row_background(highlighted, 2).alpha, 0.22);
    });
}

}  // namespace
}  // namespace view_labels_test
}  // namespace pellix
