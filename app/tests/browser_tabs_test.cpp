/*
 * Checks how a browser window's tabs are ordered, selected, titled, zoomed, duplicated, put to
 * sleep, closed and reopened. Each test builds a Browser on the browser thread, drives it through
 * the browser_* functions and reads the results back from its signals without tracking them. Keys
 * are tab numbers written as strings and given in opening order; a reopened, duplicated or
 * replacement tab takes the next number, so expected strips can be worked out by hand. Two calls
 * set the order of steps: sync_views comes after tabs are opened and before their records are
 * looked up with tab(), and settle comes before results that depend on effects are read. Site
 * zooms live in the preferences rather than in the Browser, so the zoom tests check both places.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser/window_effects.hpp"
#include "browser_fixture.hpp"
#include "pellix/preferences/keys.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "view_fixture.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {
namespace browser_tabs_test {
namespace {

using testing::BrowserTest;
using Keys = std::vector<std::string>;

class TabSetTest : public BrowserTest {
protected:
    // A browser with `count` plain tabs on pages, the first selected.
    Browser browser_with_pages(int count) {
        Browser b = browser_state_new();
        for (int i = 0; i < count; ++i) {
            browser_open_tab_with(b, "https://page" + std::to_string(i + 1) + ".example/", "", false, std::nullopt,
                                  false);
        }
        // The records of the new tabs are looked up right after this helper returns, so the views
        // are synced here rather than in each test.
        sync_views(b);
        return b;
    }
};

TEST_F(TabSetTest, BackgroundLinksGoAfterTheirOpenerInOrderUntilOneOpensInFront) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(2);
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1", "2"}));
        const BrowserTab first = tab(b, "1");
        // Each step opens one more link from tab 1, and the steps build on each other. Background
        // links 3, 4 and 5 queue up behind tab 1, each after the one before. Link 6 opens in
        // front, still at the end of that queue, but it ends the run, so background link 7 starts
        // a new one directly after tab 1, ahead of 3.
        const std::pair<bool, Keys> steps[] = {
            {true, {"1", "3", "2"}},
            {true, {"1", "3", "4", "2"}},
            {true, {"1", "3", "4", "5", "2"}},
            {false, {"1", "3", "4", "5", "6", "2"}},
            {true, {"1", "7", "3", "4", "5", "6", "2"}},
        };
        for (const auto& [background, expected] : steps) {
            browser_open_link(b, first, "https://link.example/", background);
            EXPECT_EQ(b.tab_keys.get_untracked(), expected) << "background " << background;
        }
        // Link 6 was the only one opened in front. Link 7 came later, in the background, and must
        // leave the selection alone.
        EXPECT_EQ(b.selected_key.get_untracked(), "6");
        // An opener no longer in the strip appends.
        browser_close_tab(b, "1");
        sync_views(b);
        // The spec names tab 1 as the opener although it was closed above. With no position to go
        // after, the tab lands at the end, and its key is 8 because the number of a closed tab is
        // not used again.
        browser_open_tab(b, TabSpec{1, "https://x.example/", "", false, false}, false, std::nullopt);
        EXPECT_EQ(b.tab_keys.get_untracked().back(), "8");
    });
}

TEST_F(TabSetTest, TabNumbersSelectByPositionAndEightOrMoreSelectsTheLast) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(3);
        // Indexes count from zero, so 0 is tab "1" and 1 is tab "2". With three tabs, 8 and 20
        // both mean the last one, while 5 is neither a position in the strip nor large enough to
        // mean the last, so the selection stays. The order matters: the final case expects "2"
        // only because the case before it selected "2".
        const std::pair<std::size_t, std::string> cases[] = {{8, "3"}, {0, "1"}, {20, "3"}, {1, "2"}, {5, "2"}};
        for (const auto& [index, expected] : cases) {
            browser_select_tab_number(b, index);
            EXPECT_EQ(b.selected_key.get_untracked(), expected) << "index " << index;
        }
        // False moves to the right and true to the left. Both directions wrap: right from "3"
        // gives "1", and left from "1" gives "3" again.
        browser_select_adjacent_tab(b, false);
        EXPECT_EQ(b.selected_key.get_untracked(), "3");  // from "2"
        browser_select_adjacent_tab(b, false);
        EXPECT_EQ(b.selected_key.get_untracked(), "1");  // wraps
        browser_select_adjacent_tab(b, true);
        EXPECT_EQ(b.selected_key.get_untracked(), "3");
    });
}

TEST_F(TabSetTest, TitlesFallBackToTheShortAddressOrTheNewTabText) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab_with(b, "https://www.blank-title.example/a", "   ", true, std::nullopt, false);
        browser_open_tab_with(b, "", "", false, std::nullopt, false);
        browser_open_tab(b, TabSpec{std::nullopt, "", "", true, false}, false, std::nullopt);
        sync_views(b);
        // The expected texts are resolved from the same message keys, so the comparison does not
        // depend on the wording or on the language in use.
        const auto text = [](std::string_view key) {
            return vuro::l10n_resolve_text(vuro::piece_l10n_message_new(key));
        };
        EXPECT_EQ(vuro::untrack([&] { return browser_tab_title(tab(b, "1")); }), "blank-title.example");
        EXPECT_EQ(vuro::untrack([&] { return browser_tab_title(tab(b, "2")); }), text("new_tab"));
        EXPECT_EQ(vuro::untrack([&] { return browser_tab_title(tab(b, "3")); }), text("private_tab"));
        EXPECT_FALSE(vuro::untrack([&] { return browser_tab_shows_page(tab(b, "2")); }));
        EXPECT_TRUE(tab(b, "1").loaded.get_untracked());
        EXPECT_FALSE(tab(b, "2").loaded.get_untracked());  // a start page needs no web view
    });
}

TEST_F(TabSetTest, ZoomIsClampedAndKeptPerSite) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        const BrowserTab t = tab(b, "1");
        // The allowed range is 50 to 300 percent: 10 and -5 rise to 50, 1000 falls to 300, and 125
        // passes unchanged. The loop checks the tab and the site's stored zoom alike, so the
        // clamped value is the one saved, not the one asked for.
        const std::pair<std::int64_t, std::int64_t> cases[] = {{10, 50}, {1000, 300}, {-5, 50}, {125, 125}};
        for (const auto& [asked, kept] : cases) {
            browser_set_zoom_percent(t, asked);
            EXPECT_EQ(t.zoom.get_untracked(), kept) << asked;
            EXPECT_EQ(library_site_zoom("page1.example"), kept) << asked;
        }
        browser_set_zoom_percent(t, 100);
        EXPECT_EQ(vuro::prefs_string_signal(kPrefSitesZoom).get_untracked(), "");
    });
}

// The site zooms of the preferences are on disk: a private tab zooms for
// itself, opening at the site's zoom and keeping its own across its loads.
TEST_F(TabSetTest, APrivateTabsZoomStaysWithTheTab) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        // A public tab zooms first, so the site has a stored 125 that both private tabs can start
        // from.
        browser_set_zoom_percent(tab(b, "1"), 125);
        browser_open_tab(b, TabSpec{std::nullopt, "https://page1.example/b", "", true, false}, true, std::nullopt);
        browser_open_tab(b, TabSpec{std::nullopt, "https://page1.example/c", "", true, false}, false, std::nullopt);
        sync_views(b);
        const BrowserTab first = tab(b, "2");
        browser_tab_page_loaded(first);
        settle();
        EXPECT_EQ(first.zoom.get_untracked(), 125);
        // From here the tab and the site differ: the private tab is at 150 while the stored entry
        // must still read page1.example=125.
        browser_set_zoom_percent(first, 150);
        EXPECT_EQ(library_site_zoom("page1.example"), 125);
        EXPECT_EQ(vuro::prefs_string_signal(kPrefSitesZoom).get_untracked(), "page1.example=125");
        // A second load of the same site must not put the stored 125 back over the tab's own 150.
        browser_tab_page_loaded(first);
        settle();
        EXPECT_EQ(first.zoom.get_untracked(), 150);
        // This private tab is on the same site but never zoomed. It gets the stored 125, not the
        // 150 of the first private tab, so private tabs do not share their zooms with each other.
        const BrowserTab other = tab(b, "3");
        browser_tab_page_loaded(other);
        settle();
        EXPECT_EQ(other.zoom.get_untracked(), 125);
    });
}

// A zoom belongs to its site: the site's other pages open now follow it, in
// private tabs too unless they zoomed the site on their own, and a new
// default, chosen in Settings, reaches the open pages of sites without one.
TEST_F(TabSetTest, OpenPagesFollowTheirSitesZoomAndANewDefault) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(2);
        // Installed before any zoom changes, since this test is about open pages following changes
        // made elsewhere.
        browser_site_zooms_effect(b);
        // After these three calls, tabs 1, 3 and 5 are on page1.example, with 3 private; tab 2 is
        // alone on page2.example, and tab 4 is private on page3.example.
        browser_open_tab(b, TabSpec{std::nullopt, "https://page1.example/b", "", true, false}, false, std::nullopt);
        browser_open_tab(b, TabSpec{std::nullopt, "https://page3.example/", "", true, false}, false, std::nullopt);
        browser_open_tab(b, TabSpec{std::nullopt, "https://page1.example/c", "", false, false}, false, std::nullopt);
        sync_views(b);
        browser_set_zoom_percent(tab(b, "2"), 150);
        browser_set_zoom_percent(tab(b, "4"), 175);
        settle();
        // Taken before the default changes, to show afterwards that applying a new default to open
        // pages does not write it down as a zoom of their sites.
        const std::string stored = vuro::prefs_string_signal(kPrefSitesZoom).get_untracked();
        vuro::prefs_i64_signal(kPrefZoom).set(125);
        settle();
        EXPECT_EQ(vuro::prefs_string_signal(kPrefSitesZoom).get_untracked(), stored);
        const auto zooms = [&] {
            std::vector<std::int64_t> all;
            for (const char* key : {"1", "2", "3", "4", "5"}) all.push_back(tab(b, key).zoom.get_untracked());
            return all;
        };
        // Tabs 1, 3 and 5 take the new default of 125 because page1.example has no zoom of its
        // own. Tab 2 keeps the 150 stored for its site, and private tab 4 keeps the 175 it chose
        // itself.
        EXPECT_EQ(zooms(), (std::vector<std::int64_t>{125, 150, 125, 175, 125}));
        // Now page1.example gets its own zoom through tab 1. Tabs 3 and 5 follow to 115, the
        // private one included, while tabs 2 and 4 stay as they were.
        browser_set_zoom_percent(tab(b, "1"), 115);
        settle();
        EXPECT_EQ(zooms(), (std::vector<std::int64_t>{115, 150, 115, 175, 115}));
    });
}

TEST_F(TabSetTest, LazyTabsSleepUntilSelected) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        // The last argument asks for a lazy tab. Both tabs are opened that way, yet the first is
        // loaded at once because it becomes the selected one.
        browser_open_tab_with(b, "https://a.example/", "A", false, std::nullopt, true);
        browser_open_tab_with(b, "https://b.example/", "B", false, std::nullopt, true);
        sync_views(b);
        EXPECT_TRUE(tab(b, "1").loaded.get_untracked());  // the first insert selects it
        EXPECT_FALSE(tab(b, "2").loaded.get_untracked());
        EXPECT_FALSE(tab(b, "2").progress.get_untracked());
        // The effect has to be in place before the selection changes; the loaded state and the
        // entry in viewed_times are read only after settle.
        browser_selection_effect(b);
        browser_select_tab(b, "2");
        settle();
        EXPECT_TRUE(tab(b, "2").loaded.get_untracked());
        EXPECT_TRUE(b.viewed_times.get_untracked().contains("2"));
    });
}

// Selecting a tab number other than the opener's ends the opener's run of
// background tabs; nothing selected, or a key that is no tab number, keeps it.
TEST_F(TabSetTest, OnlyAnotherSelectedTabNumberEndsTheOpenersRun) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(2);
        browser_selection_effect(b);
        settle();
        // A run whose opener is tab 1, planted by hand before each case instead of being built up
        // by opening links.
        const OpenerChain run{1, 2};
        struct Case {
            std::optional<std::string> selected;
            bool kept;
        };
        // Only a plain tab number other than 1 ends the run. "9" ends it although no such tab is
        // open, so the number is not looked up in the strip, while "+1" and "-1" do not count as
        // tab numbers and keep it.
        const Case cases[] = {{std::nullopt, true}, {"overview", true}, {"", true},  {"+1", true},
                              {"2", false},         {"9", false},       {"-1", true}};
        for (const Case& c : cases) {
            // Goes back to the opener and settles before the run is planted. Otherwise the effect
            // could still be reacting to the previous case's selection and clear the new run.
            b.selected_key.set(std::string("1"));
            settle();
            *b.opener_chain->borrow_mut() = run;
            b.selected_key.set(c.selected);
            settle();
            // Copies the chain out, so the borrow ends with this statement and is not held into
            // the next round, which borrows it mutably.
            const OpenerChain now = *b.opener_chain->borrow();
            EXPECT_EQ(now.opener.has_value(), c.kept) << c.selected.value_or("(none)");
        }
    });
}

TEST_F(TabSetTest, DuplicatesGoRightAfterTheirSourceAndKeepItsPrivacy) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(2);
        browser_open_tab(b, TabSpec{std::nullopt, "https://private-dup.example/", "", true, false}, false,
                         std::nullopt);
        sync_views(b);
        // The strip is [1, 2, 3] with 3 private. Duplicating 1 gives [1, 4, 2, 3], duplicating 3
        // gives [1, 4, 2, 3, 5], and the key "-1" changes nothing and uses up no number. Each
        // duplicate is selected as it opens, so 5 ends up selected.
        browser_duplicate_tab(b, "1");
        browser_duplicate_tab(b, "3");
        browser_duplicate_tab(b, "-1");  // names no tab
        sync_views(b);
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1", "4", "2", "3", "5"}));
        EXPECT_EQ(browser_tab_public_url_untracked(tab(b, "4")), "https://page1.example/");
        EXPECT_TRUE(tab(b, "5").is_private);
        EXPECT_EQ(b.selected_key.get_untracked(), "5");
    });
}

TEST_F(TabSetTest, TheOverviewOpensOnceWhateverComesFirst) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        auto shown = vuro::signal_new(false);
        tab_overview_shown_effect(b, shown);
        std::size_t opened = 0;
        // Counts only changes to true. An overview that opened, closed and opened again would end
        // with the right final value but a count of 2, which the checks on the two signals alone
        // would miss.
        vuro::effect_watch_new([o = b.overview_shown] { return o.get(); },
                               [&opened](bool now, bool) { opened += now ? 1 : 0; });
        browser_show_tab_overview(b);
        settle();
        EXPECT_TRUE(b.overview_shown.get_untracked());
        EXPECT_TRUE(shown.get_untracked());
        EXPECT_EQ(opened, 1u);
    });
}

// A command that closes the covers (Open Location, Find, New Tab) while the
// overview waits for the page's picture closes the overview being opened
// too: it never opens over the field the command gave the keyboard. Asked
// for again, it opens.
TEST_F(TabSetTest, ClosingTheCoversCancelsAnOverviewStillWaitingToOpen) {
    on_browser_thread([&] {
        // Declared before the browser, so it is destroyed after it.
        testing::ViewTree tree;
        Browser b = browser_with_pages(1);
        browser_select_tab(b, "1");
        // A live page, whose picture comes no sooner than the overview's timer.
        tab(b, "1").web_view.node.set(vuro::NodeId{1, 4000});
        // With a live page the request does not open the overview at once, which the next check
        // confirms. That gap is what the test needs: the covers are closed while the request is
        // still waiting.
        browser_show_tab_overview(b);
        EXPECT_FALSE(b.overview_shown.get_untracked());
        browser_close_covers(b);
        // Gives the waiting request its chance to finish; without this the check below would pass
        // even if the request had not been cancelled.
        settle();
        EXPECT_FALSE(b.overview_shown.get_untracked());
        browser_show_tab_overview(b);
        settle();
        EXPECT_TRUE(b.overview_shown.get_untracked());
    });
}

// A test that looks up a tab the browser does not have gets a failure that
// names it, and stops there; it never goes on with an empty record.
TEST_F(TabSetTest, LookingUpAMissingTabFailsTheTestInsteadOfCrashing) {
    ::testing::TestPartResultArray failures;
    // Set only by the statement after each lookup, so it stays false only if both lookups leave
    // their lambda instead of returning.
    bool went_on = false;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        // The interceptor covers all threads because the failures are raised inside
        // on_browser_thread. It lives in its own block so that normal reporting is back before the
        // checks below; otherwise their failures would be collected too and not shown.
        on_browser_thread([&] {
            Browser b = browser_state_new();
            (void)tab(b, "9");
            went_on = true;
        });
        // A separate call, because the first failed lookup abandons the rest of its lambda and a
        // second lookup there would not run.
        on_browser_thread([&] {
            Browser b = browser_state_new();
            (void)selected(b);
            went_on = true;
        });
    }
    EXPECT_FALSE(went_on);
    // An assertion rather than an expectation: reading a result past the end of the array aborts
    // the whole test program. The results are in the order they were raised, the lookup by key
    // first.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("no record for tab 9"), std::string::npos);
    EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("no selected tab"), std::string::npos);
}

// Adds nothing to the fixture; it puts the closing tests in a suite of their own while they keep
// browser_with_pages.
class TabClosingTest : public TabSetTest {};

TEST_F(TabClosingTest, ClosingTheSelectedTabPrefersSiblingsThenTheOpener) {
    on_browser_thread([&] {
        // [1, 2]; links from 1 in the background: [1, 3, 4, 2].
        Browser b = browser_with_pages(2);
        browser_open_link(b, tab(b, "1"), "https://c.example/", true);
        browser_open_link(b, tab(b, "1"), "https://d.example/", true);
        sync_views(b);
        ASSERT_EQ(b.tab_keys.get_untracked(), (Keys{"1", "3", "4", "2"}));
        // The choice of a successor matters only when the selected tab closes. Each close below
        // hits the selected tab, since the tab chosen by one step is the one closed by the next.
        browser_select_tab(b, "3");
        browser_close_tab(b, "3");  // sibling to the right
        EXPECT_EQ(b.selected_key.get_untracked(), "4");
        sync_views(b);
        browser_close_tab(b, "4");  // no sibling left: the opener
        EXPECT_EQ(b.selected_key.get_untracked(), "1");
        sync_views(b);
        browser_close_tab(b, "1");  // no opener, no child: the right neighbour
        EXPECT_EQ(b.selected_key.get_untracked(), "2");
        sync_views(b);
        // All three closed tabs had public pages, so all are counted. The entries run from newest
        // to oldest, which puts tab 1, closed last, at the front.
        EXPECT_EQ(b.closed_count.get_untracked(), 3u);
        EXPECT_EQ(vuro::untrack([&] { return browser_closed_tab_entries(b); }).front().second,
                  "https://page1.example/");
    });
}

TEST_F(TabClosingTest, ClosingTheLastTabOpensAFreshStartPageAndKeepsTheOverview) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        // Set by hand, so the test can tell that closing the last tab leaves an open overview
        // open.
        b.overview_shown.set(true);
        browser_close_tab(b, "1");
        sync_views(b);
        // The strip does not become empty: a new tab with the next number takes the place of the
        // closed one and is selected.
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"2"}));
        EXPECT_EQ(b.selected_key.get_untracked(), "2");
        EXPECT_TRUE(tab(b, "2").on_start_page.get_untracked());
        EXPECT_TRUE(b.overview_shown.get_untracked());
    });
}

TEST_F(TabClosingTest, StartPagesPrivateTabsAndBlankPagesAreNotKept) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab_with(b, "", "", true, std::nullopt, false);
        browser_open_tab(b, TabSpec{std::nullopt, "https://secret.example/", "", true, false}, false, std::nullopt);
        browser_open_tab_with(b, "about:blank", "", false, std::nullopt, false);
        browser_open_tab_with(b, "https://kept.example/", "", false, std::nullopt, false);
        sync_views(b);
        // Tab 1 is a start page, tab 2 is private and tab 3 is on about:blank. None of them may
        // enter the closed-tab list, so the count is still zero when tab 4 is closed.
        for (const char* key : {"1", "2", "3"}) browser_close_tab(b, key);
        EXPECT_EQ(b.closed_count.get_untracked(), 0u);
        // This is also the last tab in the strip, and its page is kept all the same.
        browser_close_tab(b, "4");
        EXPECT_EQ(b.closed_count.get_untracked(), 1u);
    });
}

TEST_F(TabClosingTest, ReopeningClampsTheIndexToTheShrunkenStrip) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(4);
        // The rightmost tab goes first, so each one closes at its original index: page4 at 3 and
        // page3 at 2. Page3 is then the newest entry and the first to come back, under the new key
        // 5.
        browser_close_tab(b, "4");
        browser_close_tab(b, "3");
        sync_views(b);
        browser_reopen_last_closed_tab(b);  // page3 at its old index 2
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1", "2", "5"}));
        browser_close_tab(b, "2");
        browser_close_tab(b, "1");
        sync_views(b);
        // The closed list is now page1, page2, page4 from newest to oldest, so entry 2 is page4.
        // Its old index 3 lies beyond the strip [5] and is clamped to the end, giving [5, 6]. Two
        // entries remain.
        browser_reopen_closed_tab(b, 2);  // page4, closed at index 3, into a strip of one
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"5", "6"}));
        sync_views(b);
        EXPECT_EQ(browser_tab_public_url_untracked(tab(b, "6")), "https://page4.example/");
        EXPECT_EQ(b.closed_count.get_untracked(), 2u);
        // With the list emptied, reopening does nothing, and the strip stays at two tabs.
        browser_clear_closed_tabs(b);
        browser_reopen_last_closed_tab(b);
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 2u);
    });
}

TEST_F(TabClosingTest, ReopeningLetsTheClosedTabListBeReadMeanwhile) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(2);
        browser_close_tab(b, "2");
        sync_views(b);
        // The menu bar reads the closed-tab list whenever its count changes.
        std::size_t reads = 0;
        // This watch reads the closed-tab list itself, not just the count, so it can run in the
        // middle of a reopening. Reopening must therefore not hold the list exclusively while it
        // announces the change. The lambda captures the browser by reference and depends on it
        // staying alive.
        vuro::effect_watch_new([&b] { return browser_closed_tab_entries(b).size(); },
                               [&reads](std::size_t, std::size_t) { ++reads; });
        browser_reopen_last_closed_tab(b);
        settle();
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 2u);
        EXPECT_EQ(b.closed_count.get_untracked(), 0u);
        EXPECT_TRUE(browser_closed_tab_entries(b).empty());
        // Only a lower bound, because the number of times the watch runs is not part of what is
        // promised.
        EXPECT_GE(reads, 1u);
    });
}

TEST_F(TabClosingTest, UnloadingKeepsTheSelectedAndTheMostRecentlyUsedTabs) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(5);
        // Fixed times of 10 to 50 make tab 1 the oldest and tab 5 the newest, so the outcome does
        // not depend on how fast the test runs.
        for (int i = 1; i <= 5; ++i) tab(b, std::to_string(i)).last_used.set(i * 10);
        browser_select_tab(b, "2");
        // The limit of 3 includes the selected tab: 2 stays because it is selected, 5 and 4
        // because they are the most recent, and 1 and 3 go to sleep.
        browser_reset_flagged_tabs(b, 3);  // 1 and 3 are the oldest besides the selected
        Keys asleep;
        for (int i = 1; i <= 5; ++i) {
            if (!tab(b, std::to_string(i)).loaded.get_untracked()) asleep.push_back(std::to_string(i));
        }
        EXPECT_EQ(asleep, (Keys{"1", "3"}));
        // Even a limit of zero spares the selected tab, so one tab is still loaded.
        browser_reset_flagged_tabs(b, 0);
        EXPECT_EQ(vuro::untrack([&] { return browser_count_loaded_tabs(b); }), 1u);
        EXPECT_TRUE(tab(b, "2").loaded.get_untracked());
    });
}

}  // namespace
}  // namespace browser_tabs_test
}  // namespace pellix
