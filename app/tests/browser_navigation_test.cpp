/*
 * Drives a browser's tabs through navigation without a window or a real web view, and checks the
 * address, title, progress, error and history that result. A test opens a browser through the
 * fixture, starts a navigation, then plays the view's part: it sets `nav_state`, calls the hooks
 * of a `WebViewPiece` or reports a failed load. Effects and posted work run when the test calls
 * `settle`, so an expectation placed before that call checks what happens at once, and one after
 * it what follows from it. Signals are read untracked because the bodies are not reactive
 * computations.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "actions/chrome_predicates.hpp"
#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "library/library_tasks.hpp"
#include "pellix/preferences/keys.hpp"
#include "views/page_view.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/watch.hpp"
#include "vuro/webview/web_view_piece.hpp"

namespace pellix {
namespace browser_navigation_test {
namespace {

using testing::BrowserTest;
using Keys = std::vector<std::string>;

// How a typed address can end without a page of its own: handed over as a
// download (declined here), stopped by the user, or answered with no content.
enum class End { Download, Stop, NoContent };

// Adds the view's side of a conversation to the browser fixture: a failure of a chosen kind, a
// typed address that ends without a page, and the report that the earlier page stays.
class NavigationTest : public BrowserTest {
protected:
    static LoadFailure failure(LoadErrorKind kind) { return LoadFailure{"", kind, -1, "it failed"}; }

    // Starts a typed load and brings it to the chosen end. For `NoContent` nothing more is done
    // here, as that load is ended by the kept page report the caller sends next. The caller must
    // have switched dialogs to scripted mode before a `Download`, or the prompt cannot be answered
    // from the test.
    void type_address_that_shows_no_page(Browser& b, const BrowserTab& t, vuro::webview::WebViewPiece& piece, End end) {
        browser_navigate_current(b, "https://files.example/report.pdf", true);
        if (end == End::Download) {
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(piece.events.prompts.on_download);
            piece.events.prompts.on_download(
                vuro::webview::DownloadRequest{std::nullopt, "https://files.example/report.pdf", "report.pdf", "", 7},
                vuro::webview::PromptResponder(7, [](std::uint64_t, vuro::webview::PromptAnswer) {}));
            // The prompt has to be pending before it is answered, because `answer_dialog` fails
            // when it finds none.
            settle();
            answer_dialog(0);
        } else if (end == End::Stop) {
            // The load has just begun and has progress, so this call stops it. Without progress
            // the same call would reload.
            browser_stop_or_reload(t);
        }
    }

    // The view's report that it still shows `url` (empty: no page at all).
    static void report_kept_page(vuro::webview::WebViewPiece& piece, const std::string& url) {
        // No mounted view connects the address here, so the piece's own address signal is put into
        // the events by hand before the event is delivered.
        piece.events.url_binding = piece.url;
        vuro::webview::webview_page_event(piece.events, vuro::PieceEvent::Named{url, "webview:kept-page", -13});
    }
};

// With no tab to navigate, one is opened under key "1". Its record does not exist until
// `sync_views` has run, so `selected` would fail if it were called earlier.
TEST_F(NavigationTest, NavigatingWithoutATabOpensOneAndLoadsOnTheNextTurn) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_navigate_current(b, "https://first.example/", true);
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1"}));
        sync_views(b);  // the page view builds the record
        settle();
        const BrowserTab t = selected(b);
        EXPECT_EQ(t.url.get_untracked(), "https://first.example/");
        EXPECT_TRUE(t.typed_navigation.get_untracked());
        EXPECT_TRUE(t.loaded.get_untracked());
        EXPECT_TRUE(t.back_to_start_page.get_untracked());  // it left its start page
        // A started load shows a first step of 0.1 before the view has reported anything.
        EXPECT_EQ(t.progress.get_untracked(), 0.1);
    });
}

// The address alone would not reveal a navigation to the page already shown, so the generation,
// which moves with each navigation, is compared as well.
TEST_F(NavigationTest, ExternalSchemesLeaveEveryTabAlone) {
    on_browser_thread([&] {
        Browser b = browser_on("https://stay.example/");
        const BrowserTab t = selected(b);
        const auto generation = t.navigation_generation.get_untracked();
        browser_navigate_current(b, "mailto:someone@example.com", true);
        EXPECT_EQ(t.url.get_untracked(), "https://stay.example/");
        EXPECT_EQ(t.navigation_generation.get_untracked(), generation);
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 1u);
    });
}

// Follows one address through both attempts: http is typed, https is tried with http remembered,
// the first failure goes back to http, and the second is shown as an error.
TEST_F(NavigationTest, TypedHttpIsUpgradedAndFallsBackOnceOnConnectionErrors) {
    on_browser_thread([&] {
        Browser b = browser_on("");
        const BrowserTab t = selected(b);
        browser_navigate_typed(b, TypedAddress::url("http://plain.example/"), true);
        EXPECT_EQ(t.url.get_untracked(), "https://plain.example/");
        EXPECT_EQ(t.upgrade_fallback.get_untracked(), "http://plain.example/");

        // The remembered address is used and cleared in one step, and no error is recorded, since
        // the tab is loading again.
        browser_tab_load_failed(t, failure(LoadErrorKind::Certificate));
        EXPECT_EQ(t.url.get_untracked(), "http://plain.example/");
        EXPECT_FALSE(t.load_error.get_untracked());
        EXPECT_FALSE(t.upgrade_fallback.get_untracked());

        // The same kind of failure as before now ends in an error, because no fallback is left.
        // This is what keeps two failing addresses from taking turns forever.
        browser_tab_load_failed(t, failure(LoadErrorKind::Certificate));
        EXPECT_EQ(t.load_error.get_untracked(), (LoadError{"http://plain.example/", LoadErrorKind::Certificate}));
        EXPECT_FALSE(t.progress.get_untracked());
        EXPECT_TRUE(vuro::untrack([&] { return browser_tab_has_certificate_error(t); }));
    });
}

TEST_F(NavigationTest, OnlyConnectionKindsFallBack) {
    on_browser_thread([&] {
        // The flag says whether the kind leads to a second try over http. Being offline or not
        // finding the host would fail the same way there, so those go straight to the error.
        const std::pair<LoadErrorKind, bool> cases[] = {
            {LoadErrorKind::Offline, false},   {LoadErrorKind::HostNotFound, false}, {LoadErrorKind::Timeout, true},
            {LoadErrorKind::Connection, true}, {LoadErrorKind::Secure, true},        {LoadErrorKind::Other, false},
        };
        for (const auto& [kind, falls_back] : cases) {
            // A new browser for each kind, so that no error or used-up fallback carries over from
            // the kind before.
            Browser b = browser_on("");
            const BrowserTab t = selected(b);
            browser_navigate_typed(b, TypedAddress::url("http://kinds.example/"), false);
            browser_tab_load_failed(t, failure(kind));
            EXPECT_EQ(t.load_error.get_untracked().has_value(), !falls_back) << load_error_kind_name(kind);
        }
    });
}

TEST_F(NavigationTest, SearchesGoToTheEnginesResultsPage) {
    on_browser_thread([&] {
        Browser b = browser_on("");
        browser_navigate_typed(b, TypedAddress::search("red kites"), true);
        const std::string url = selected(b).url.get_untracked();
        // Looks for the encoded words alone, with the space as a plus sign, so the test does not
        // depend on which engine is set.
        EXPECT_NE(url.find("red+kites"), std::string::npos) << url;
    });
}

// One function serves both buttons and decides by the tab's progress: the first call finds a load
// and stops it, the second finds none and starts one.
TEST_F(NavigationTest, StopEndsProgressAndReloadOfAStartPageDoesNothing) {
    on_browser_thread([&] {
        Browser b = browser_on("https://loading.example/");
        const BrowserTab t = selected(b);
        ASSERT_TRUE(t.progress.get_untracked());
        browser_stop_or_reload(t);
        EXPECT_FALSE(t.progress.get_untracked());
        browser_stop_or_reload(t);  // reload
        EXPECT_EQ(t.progress.get_untracked(), 0.1);

        // A second browser on the same thread. The fixture tells their views apart by the
        // browser's `tabs` signal, so equal tab keys do not clash.
        Browser start = browser_on("");
        const BrowserTab s = selected(start);
        const auto generation = s.navigation_generation.get_untracked();
        browser_stop_or_reload(s);
        EXPECT_EQ(s.navigation_generation.get_untracked(), generation);
        EXPECT_FALSE(s.progress.get_untracked());
    });
}

// The start page is laid over the page rather than replacing it: the page stays loaded, going
// forward uncovers it again, and there is nothing to go back to.
TEST_F(NavigationTest, HomeWithoutAnAddressShowsTheStartPageOverThePage) {
    on_browser_thread([&] {
        vuro::prefs_string_set(kPrefHome, "not an address at all");
        Browser b = browser_on("https://away.example/");
        const BrowserTab t = selected(b);
        browser_go_home(b);
        EXPECT_TRUE(t.on_start_page.get_untracked());
        EXPECT_TRUE(t.loaded.get_untracked());
        EXPECT_TRUE(vuro::untrack([&] { return browser_tab_can_go_forward(t); }));
        EXPECT_FALSE(vuro::untrack([&] { return browser_tab_can_go_back(t); }));
        browser_tab_go_forward(t);
        EXPECT_FALSE(t.on_start_page.get_untracked());
        EXPECT_EQ(t.url.get_untracked(), "https://away.example/");

        // A home address without a scheme is completed to https, and going home then navigates the
        // same tab.
        vuro::prefs_string_set(kPrefHome, "home.example");
        browser_go_home(b);
        EXPECT_EQ(t.url.get_untracked(), "https://home.example/");
    });
}

TEST_F(NavigationTest, GoingBackFromTheFirstPageReturnsToTheStartPage) {
    on_browser_thread([&] {
        Browser b = browser_on("");
        const BrowserTab t = selected(b);
        browser_tab_navigate(t, "https://first.example/");
        ASSERT_TRUE(vuro::untrack([&] { return browser_tab_can_go_back(t); }));
        // Recorded by hand to show that returning to the start page also clears the error of the
        // page left behind.
        browser_tab_set_load_error(t, "https://first.example/", LoadErrorKind::Offline);
        browser_tab_go_back(t);  // the web view (none here) has no history
        settle();
        EXPECT_TRUE(t.on_start_page.get_untracked());
        EXPECT_FALSE(t.load_error.get_untracked());
        // Taken after the return, so that the second step back can be shown to start no
        // navigation.
        const auto generation = t.navigation_generation.get_untracked();
        browser_tab_go_back(t);  // on the start page: nothing
        EXPECT_EQ(t.navigation_generation.get_untracked(), generation);
    });
}

// The first end of the content process is mended quietly: the scroll position is kept and the page
// woken. A second one soon after would repeat without end, so the tab then shows an error and
// stays unloaded until the user retries.
TEST_F(NavigationTest, ContentEndingTwiceQuicklyShowsTheErrorPage) {
    on_browser_thread([&] {
        Browser b = browser_on("https://crashy.example/");
        const BrowserTab t = selected(b);
        t.scroll_state.set(ScrollState{640, 0, 0, 0});
        browser_tab_process_gone(b, t);  // the first end is never a repeat
        EXPECT_FALSE(t.load_error.get_untracked());
        EXPECT_EQ(t.restore_scroll.get_untracked(), 640);
        settle();
        EXPECT_TRUE(t.loaded.get_untracked());  // woken on the next turn
        // Follows the first end within moments, which is what makes it count as a repeat.
        browser_tab_process_gone(b, t);
        settle();
        EXPECT_EQ(t.load_error.get_untracked(), (LoadError{"https://crashy.example/", LoadErrorKind::ContentGone}));
        EXPECT_FALSE(t.loaded.get_untracked());
        browser_tab_retry_load(t);
        EXPECT_TRUE(t.loaded.get_untracked());
        EXPECT_FALSE(t.load_error.get_untracked());
    });
}

// Each report is followed by `settle`, since the tab takes over the reported values in effects.
// The title "  Harbour  " arrives trimmed and then survives both a blank title and the title of an
// error page.
TEST_F(NavigationTest, ReportedStateRestartsTheBlockedCountAndKeepsBlankOrErrorTitles) {
    on_browser_thread([&] {
        Browser b = browser_on("https://titles.example/");
        const BrowserTab t = selected(b);
        t.blocked_count.set(5);  // from the page before
        t.nav_state.set(NavState{"https://titles.example/", "  Harbour  ", 0.5, true, true, false});
        settle();
        EXPECT_EQ(t.blocked_count.get_untracked(), 0u);  // a load started
        EXPECT_EQ(t.title.get_untracked(), "Harbour");
        EXPECT_TRUE(t.can_go_back.get_untracked());
        EXPECT_EQ(t.progress.get_untracked(), 0.5);
        // The same load reports 0.3 after 0.5. The bar keeps the higher value, and the blank title
        // is not taken.
        t.nav_state.set(NavState{"https://titles.example/", "   ", 0.3, true, true, false});
        settle();
        EXPECT_EQ(t.title.get_untracked(), "Harbour");
        EXPECT_EQ(t.progress.get_untracked(), 0.5);  // never backwards
        browser_tab_set_load_error(t, "https://titles.example/", LoadErrorKind::Other);
        // With an error set, what the view shows is the error page, so its title must not become
        // the tab's. The report does end the progress.
        t.nav_state.set(NavState{"https://titles.example/", "Error page", 1, false, true, false});
        settle();
        EXPECT_EQ(t.title.get_untracked(), "Harbour");
        EXPECT_FALSE(t.progress.get_untracked());
    });
}

// A view made for a load that has already been asked for first describes its idle state. Taken at
// its word, that would end the load and bring back the reload button too early.
TEST_F(NavigationTest, ANewViewsFirstReportLeavesTheStartedLoadGoing) {
    on_browser_thread([&] {
        Browser b = browser_on("https://fresh.example/");
        const BrowserTab t = selected(b);
        browser_navigate_current(b, "https://fresh.example/next", true);
        ASSERT_TRUE(t.progress.get_untracked());
        // Not loading, at full progress: the same flags as a finished load, but no report of a
        // running load has come before it.
        t.nav_state.set(NavState{"", "", 1, false, false, false});
        settle();
        EXPECT_TRUE(view_page_is_loading(b));
        t.nav_state.set(NavState{"", "", 0.1, true, false, false});
        settle();
        EXPECT_TRUE(view_page_is_loading(b));
        // Idle again, but now after a report that the page was loading, so this one does end the
        // load.
        t.nav_state.set(NavState{"https://fresh.example/next", "Next", 1, false, true, false});
        settle();
        EXPECT_FALSE(view_page_is_loading(b));
    });
}

// The stop and reload states, the history commands and the menu bar built
// from them follow whether the tab loads, not each step of its progress:
// every report of a load repeats its history state, and re-ran them all.
TEST_F(NavigationTest, ProgressStepsRerunOnlyWhatFollowsTheProgress) {
    on_browser_thread([&] {
        Browser b = browser_on("https://steps.example/");
        const BrowserTab t = selected(b);
        // The load must be running before the watches are made. Its start would otherwise change
        // the watched state and add a run to the count.
        t.nav_state.set(NavState{"https://steps.example/", "", 0.1, true, true, false});
        settle();
        int state_runs = 0;
        int progress_runs = 0;
        // The watched value combines three flags that hold still while a load advances. Reading
        // the progress itself in any of them would show up as a run for each step.
        vuro::effect_watch_new(
            [&b] { return std::tuple(view_page_is_loading(b), view_back_available(b), view_forward_available(b)); },
            [&state_runs](auto&&...) { ++state_runs; });
        vuro::effect_watch_new([p = t.progress] { return p.get(); }, [&progress_runs](auto&&...) { ++progress_runs; });
        for (const double step : {0.3, 0.6, 0.9}) {
            t.nav_state.set(NavState{"https://steps.example/", "", step, true, true, false});
            settle();
        }
        // Three steps give three runs of the progress watch, so making a watch does not count as a
        // run, and the zero below is not merely an effect that never ran.
        EXPECT_EQ(progress_runs, 3);
        EXPECT_EQ(state_runs, 0);
        EXPECT_TRUE(view_page_is_loading(b));
        // The end of the load changes the loading flag while the history flags stay the same,
        // which makes one run.
        t.nav_state.set(NavState{"https://steps.example/", "Steps", 1, false, true, false});
        settle();
        EXPECT_FALSE(view_page_is_loading(b));
        EXPECT_EQ(state_runs, 1);
        browser_stop_or_reload(t);  // a reload starts at once
        settle();
        EXPECT_TRUE(view_page_is_loading(b));
        EXPECT_EQ(state_runs, 2);
    });
}

// The tab's title falls back to the host of its address as soon as it heads elsewhere:
// "search.example" becomes "refused.example" before any reply. It must hold through a late report
// about the old page and through the failure of the new one.
TEST_F(NavigationTest, ATabMovingToAnotherAddressDropsThePreviousPagesTitle) {
    on_browser_thread([&] {
        Browser b = browser_on("https://search.example/?q=tides");
        const BrowserTab t = selected(b);
        t.nav_state.set(NavState{"https://search.example/?q=tides", "search.example", 1, false, false, false});
        settle();
        ASSERT_EQ(browser_tab_title(t), "search.example");
        browser_navigate_current(b, "https://refused.example/", true);
        EXPECT_EQ(browser_tab_title(t), "refused.example");
        // The engine still shows the previous page while the new one loads.
        t.nav_state.set(NavState{"https://search.example/?q=tides", "Tides - Search", 0.1, true, false, false});
        settle();
        EXPECT_EQ(browser_tab_title(t), "refused.example");
        // A failed load brings no title of its own, and the one dropped earlier must not return.
        browser_tab_load_failed(t, failure(LoadErrorKind::Connection));
        settle();
        EXPECT_EQ(browser_tab_title(t), "refused.example");
        // Retrying the same address keeps what the tab has.
        t.title.set("Refused");
        browser_tab_retry_load(t);
        EXPECT_EQ(browser_tab_title(t), "Refused");
    });
}

// The overview's card shows its placeholder until the new page's picture,
// never the previous page's.
TEST_F(NavigationTest, ATabLeavingItsPageDropsThePageSnapshot) {
    on_browser_thread([&] {
        Browser b = browser_on("https://first.example/a");
        const BrowserTab t = selected(b);
        const vuro::webview::WebViewPiece piece = browser_tab_web_view(b, t);
        const auto picture = std::make_shared<const std::string>("png");
        // Writes the address to the signal the piece shares with its view, as a page does when it
        // changes address by itself.
        const auto reported = [&](std::string url) { piece.url.get_untracked()->set(std::move(url)); };
        struct Case {
            std::string what;
            std::function<void()> move;
            bool kept;
        };
        // The cases run in order in one tab, each starting at the address the last one left: /a,
        // /a#notes, /a/, a reload there, then /b and another host. Moving a case changes what it
        // tests.
        const std::vector<Case> cases{
            {"a fragment of the same page", [&] { reported("https://first.example/a#notes"); }, true},
            {"the same page reported with a slash", [&] { reported("https://first.example/a/"); }, true},
            {"a reload", [&] { browser_stop_or_reload(t); }, true},
            {"a link to another page", [&] { reported("https://first.example/b"); }, false},
            {"a typed address", [&] { browser_navigate_current(b, "https://second.example/", true); }, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Without this the reload case could find a load still running from the case before
            // and stop it instead.
            t.progress.set(std::nullopt);
            // Every case begins with the same picture, as a case before it may have dropped it.
            t.snapshot.set(picture);
            c.move();
            settle();
            // Compares the shared pointers, so it asks whether this very picture is still held.
            EXPECT_EQ(t.snapshot.get_untracked() == picture, c.kept);
        }
    });
}

// A title that merely spells the page's address is not stored. The tab's own title stays blank and
// the shown one is the host, "plain.example".
TEST_F(NavigationTest, AnUntitledPageNamedByItsAddressKeepsThePublicAddressAsTitle) {
    on_browser_thread([&] {
        Browser b = browser_on("https://plain.example/a");
        const BrowserTab t = selected(b);
        const std::string url = "https://plain.example/a";
        // The engine's stand-ins: its own scheme for the resource host, or
        // the address without a scheme.
        for (const std::string& stand_in :
             std::vector<std::string>{"vuro-resource://plain.example/a", "plain.example/a", url}) {
            SCOPED_TRACE(stand_in);
            t.nav_state.set(NavState{url, stand_in, 0.5, true, false, false});
            settle();
            EXPECT_EQ(t.title.get_untracked(), "");
            EXPECT_EQ(browser_tab_title(t), "plain.example");
        }
        // This looks like an address too, but its path is /b while the page is /a, so it is taken
        // as a title the page chose.
        t.nav_state.set(NavState{url, "plain.example/b", 0.6, true, false, false});
        settle();
        EXPECT_EQ(t.title.get_untracked(), "plain.example/b");
    });
}

TEST_F(NavigationTest, LoadedPagesAreRecordedExceptInPrivateTabs) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab_with(b, "https://visited.example/", "Visited", true, std::nullopt, false);
        browser_open_tab(b, TabSpec{std::nullopt, "https://private-visit.example/", "Secret", true, false}, false,
                         std::nullopt);
        sync_views(b);
        // Read before the pages load, as the writes finish later on the library's worker and the
        // change of revision is the sign of it.
        const auto revision = library_revision().get_untracked();
        // Set by hand because the tab was opened by code, not by typing. It has to reach the
        // history row as `typed` 1 and be cleared, so that the next page does not count as typed.
        tab(b, "1").typed_navigation.set(true);
        browser_tab_page_loaded(tab(b, "1"));
        browser_tab_page_loaded(tab(b, "2"));
        settle_until([&] { return library_revision().get_untracked() > revision; });
        const auto entry = history_of("https://visited.example/");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->title, "Visited");
        EXPECT_EQ(entry->typed, 1);
        EXPECT_FALSE(tab(b, "1").typed_navigation.get_untracked());
        EXPECT_FALSE(history_of("https://private-visit.example/"));
        // One step for two loaded pages: the private tab's page added no change of its own.
        EXPECT_EQ(library_revision().get_untracked(), revision + 1);
    });
}

// The find bar has to close when the page loads, not when the library has stored the visit. The
// write ends later on another thread, and closing the bar then would take away one the user has
// opened in between.
TEST_F(NavigationTest, ALoadedPageClosesTheFindBarButNotOneOpenedWhileTheVisitIsRecorded) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab_with(b, "https://find.example/", "Find", true, std::nullopt, false);
        sync_views(b);
        const BrowserTab t = tab(b, "1");
        const auto revision = library_revision().get_untracked();
        t.find_shown.set(true);
        browser_tab_page_loaded(t);
        EXPECT_FALSE(t.find_shown.get_untracked());
        t.find_shown.set(true);
        settle_until([&] { return library_revision().get_untracked() > revision; });
        // The revision can move before everything posted along with it has run, so the queue is
        // emptied once more before the bar is checked.
        settle();
        EXPECT_TRUE(t.find_shown.get_untracked());
    });
}

TEST_F(NavigationTest, TheViewsReportOfTheAddressIsThePageLoaded) {
    on_browser_thread([&] {
        Browser b = browser_on("https://quick.example/");
        const BrowserTab t = selected(b);
        vuro::webview::WebViewPiece piece = browser_tab_web_view(b, t);
        // Serves as the witness: a loaded page uses up the typed mark, so its clearing shows that
        // the hook was taken as the end of a load.
        t.typed_navigation.set(true);
        const auto generation = t.navigation_generation.get_untracked();
        // Sent at once when a load ends, unlike the batched state reports,
        // between two of which a quick load can pass unseen.
        ASSERT_TRUE(piece.events.on_url_changed);
        piece.events.on_url_changed();
        settle();
        EXPECT_FALSE(t.typed_navigation.get_untracked());
        EXPECT_EQ(t.navigation_generation.get_untracked(), generation + 1);

        // A quick reload's state reports all pass within one delivery, and
        // its last equals the report before it, so none reaches the tab: its
        // end alone says that the reload is over.
        t.nav_state.set(NavState{"https://quick.example/", "Quick", 1.0, false, false, false});
        settle();
        // The reload below depends on this: with progress left over, the call would stop the load
        // instead.
        ASSERT_FALSE(t.progress.get_untracked());
        browser_stop_or_reload(t);
        ASSERT_TRUE(t.progress.get_untracked());
        piece.events.on_url_changed();
        settle();
        EXPECT_FALSE(t.progress.get_untracked()) << "the stop button stays, and a reload key does nothing";
    });
}

// A typed mark left behind by a load that never showed a page would be counted for the next page
// in the tab. The history row of that next page must therefore say `typed` 0.
TEST_F(NavigationTest, ATypedAddressThatShowsNoPageEndsItsLoadAndLeavesTheTabsNextPageUntyped) {
    // The typed address becomes a download (declined here), the user stops
    // it, or its reply has no content, so the view keeps the page before; a
    // link then opens a page in that tab, which is not a typed visit.
    for (const End end : {End::Download, End::Stop, End::NoContent}) {
        on_browser_thread([&] {
            // Puts prompts in the pending list, where `answer_dialog` can find them.
            vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
            Browser b = browser_on("https://files.example/");
            const BrowserTab t = selected(b);
            vuro::webview::WebViewPiece piece = browser_tab_web_view(b, t);
            type_address_that_shows_no_page(b, t, piece, end);
            // A stopped load gets no such report in this test: stopping alone has to end the
            // progress and drop the typed mark.
            if (end != End::Stop) {
                // The view keeps the page it showed, and says so.
                report_kept_page(piece, "https://files.example/");
                EXPECT_EQ(t.url.get_untracked(), "https://files.example/");
            }
            settle();
            EXPECT_EQ(t.progress.get_untracked(), std::nullopt) << "the stop button stays";
            // The library lasts as long as the process, so each way of ending needs an address of
            // its own: next0, next1 and next2. A shared one would let an earlier row answer for a
            // later case.
            const std::string next = "https://files.example/next" + std::to_string(static_cast<int>(end));
            // Moves the tab as a followed link does, by the view's report and without a typed
            // navigation.
            browser_tab_report_address(t, next);
            const auto revision = library_revision().get_untracked();
            piece.events.on_url_changed();
            settle_until([&] { return library_revision().get_untracked() > revision; });
            const auto entry = history_of(next);
            ASSERT_TRUE(entry) << next;
            EXPECT_EQ(entry->typed, 0) << next;
        });
    }
}

TEST_F(NavigationTest, AViewThatNeverShowedAPageKeepingNoneShowsTheStartPage) {
    // The view has never shown a page, so it keeps none and says so with
    // no address: a load that ended by itself (a download, no content)
    // leaves the tab on its start page, not blank under the typed address
    // with a load that never ends; a load the user stopped keeps the
    // address, to load again.
    for (const End end : {End::Download, End::Stop, End::NoContent}) {
        on_browser_thread([&] {
            vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
            Browser b = browser_on("");
            const BrowserTab t = selected(b);
            ASSERT_TRUE(t.on_start_page.get_untracked());
            vuro::webview::WebViewPiece piece = browser_tab_web_view(b, t);
            type_address_that_shows_no_page(b, t, piece, end);
            // The typed address has left the start page by now, so finding the tab there at the
            // end means it came back.
            ASSERT_FALSE(t.on_start_page.get_untracked());
            report_kept_page(piece, "");
            settle();
            const int kind = static_cast<int>(end);
            // The two outcomes are opposites. A stopped load keeps the address, with the start
            // page one step back. The others end on the start page, with no step in either
            // direction.
            const bool stopped = end == End::Stop;
            EXPECT_EQ(t.on_start_page.get_untracked(), !stopped) << kind;
            EXPECT_EQ(t.url.get_untracked(), stopped ? "https://files.example/report.pdf" : "") << kind;
            EXPECT_EQ(t.progress.get_untracked(), std::nullopt) << kind;
            EXPECT_EQ(vuro::untrack([&] { return browser_tab_can_go_back(t); }), stopped) << kind;
            EXPECT_FALSE(vuro::untrack([&] { return browser_tab_can_go_forward(t); })) << kind;
        });
    }
    // So does a tab opened for a link that turns into a download, also when
    // the new view's first report, made before its load started, says it is
    // not loading, and its next ones come after the end of the load.
    for (const bool idle_report_first : {false, true}) {
        on_browser_thread([&] {
            Browser b = browser_on("https://files.example/");
            browser_open_link(b, selected(b), "https://files.example/report.pdf", false);
            // The link opened a new tab, which has no record until the views are synced.
            sync_views(b);
            const BrowserTab t = selected(b);
            ASSERT_EQ(t.url.get_untracked(), "https://files.example/report.pdf");
            vuro::webview::WebViewPiece piece = browser_tab_web_view(b, t);
            // Tries both orders of reports. An idle first report must neither end the load nor
            // make the tab overlook the kept page report that follows.
            if (idle_report_first) {
                t.nav_state.set(NavState{"", "", 1, false, false, false});
                settle();
            }
            report_kept_page(piece, "");
            settle();
            EXPECT_TRUE(t.on_start_page.get_untracked()) << idle_report_first;
            EXPECT_EQ(t.url.get_untracked(), "") << idle_report_first;
            EXPECT_EQ(t.progress.get_untracked(), std::nullopt) << idle_report_first;
        });
    }
}

// Heading for the typed address replaces the title with that address's host, so "Files" has to
// come back once the view says that its page stays.
TEST_F(NavigationTest, APageTheViewKeepsKeepsItsTitle) {
    // A typed address turns into a download, is stopped or has no content:
    // the page before stays, and so does its title in the tab.
    for (const End end : {End::Download, End::Stop, End::NoContent}) {
        on_browser_thread([&] {
            vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
            Browser b = browser_on("https://files.example/");
            const BrowserTab t = selected(b);
            vuro::webview::WebViewPiece piece = browser_tab_web_view(b, t);
            // Gives the page a title of its own, different from its host, so that a title restored
            // can be told from the fallback.
            t.nav_state.set(NavState{"https://files.example/", "Files", 1, false, false, false});
            settle();
            ASSERT_EQ(browser_tab_title(t), "Files");
            type_address_that_shows_no_page(b, t, piece, end);
            report_kept_page(piece, "https://files.example/");
            settle();
            EXPECT_EQ(browser_tab_title(t), "Files") << static_cast<int>(end);
        });
    }
}

}  // namespace
}  // namespace browser_navigation_test
}  // namespace pellix
