#include <fmt/format.h>
#include <gtest/gtest.h>

#include "actions/commands.hpp"
#include "actions/site_settings.hpp"
#include "browser/find_search.hpp"
#include "browser/navigation.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "pellix/preferences/keys.hpp"
#include "view_fixture.hpp"
#include "vuro/webview/web_command.hpp"
#include "vuro/xaml/fake_services.hpp"

namespace pellix {
namespace view_commands_test {
namespace {

using testing::BrowserTest;
using Keys = std::vector<std::string>;

class ViewCommandsTest : public BrowserTest {};

TEST(ViewZoomTest, StepsThroughTheLevelsAndStopsAtTheEnds) {
    struct Case {
        std::int64_t from, in, out;
    };
    const Case cases[] = {
        {100, 115, 85},  {300, 300, 250}, {50, 75, 50}, {260, 300, 250},
        {110, 115, 100}, {40, 50, 40},  // below the range zoom out passes it on for the setter to clamp
        {320, 300, 300}, {75, 85, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view_zoom_in_percent(c.from), c.in) << "in from " << c.from;
        EXPECT_EQ(view_zoom_out_percent(c.from), c.out) << "out from " << c.from;
    }
}

TEST_F(ViewCommandsTest, ZoomCommandsSetTheSelectedTabAndResetFollowsThePreference) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        const BrowserTab t = selected(b);
        view_command_zoom_in(b)();
        EXPECT_EQ(t.zoom.get_untracked(), 115);
        view_command_zoom_out(b)();
        view_command_zoom_out(b)();
        EXPECT_EQ(t.zoom.get_untracked(), 85);
        view_command_zoom_reset(b)();
        EXPECT_EQ(t.zoom.get_untracked(), 100);
        vuro::prefs_i64_set(kPrefZoom, 125);
        view_command_zoom_reset(b)();
        EXPECT_EQ(t.zoom.get_untracked(), 125);
        // Without a selected tab nothing happens.
        b.selected_key.set(std::nullopt);
        view_command_zoom_in(b)();
        EXPECT_EQ(t.zoom.get_untracked(), 125);
    });
}

TEST_F(ViewCommandsTest, NewTabIsPrivateOnlyFromThePrivateOverviewAndStartsEditing) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        view_command_new_private_tab(b)();
        sync_views(b);
        EXPECT_TRUE(selected(b).is_private);
        EXPECT_TRUE(b.address.editing.get_untracked());
        b.address.editing.set(false);

        view_command_new_tab(b)();  // the selected tab is private, but no overview shows
        sync_views(b);
        EXPECT_FALSE(selected(b).is_private);
        EXPECT_TRUE(b.address.editing.get_untracked());

        b.selected_key.set("1");
        b.overview_shown.set(true);
        view_command_new_tab(b)();
        sync_views(b);
        EXPECT_TRUE(selected(b).is_private);
        EXPECT_FALSE(b.overview_shown.get_untracked());
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 3u);
    });
}

TEST_F(ViewCommandsTest, TabSelectionCommandsWrapAndOnlyLastTabReachesPastTheEnd) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(3);
        struct Step {
            Command command;
            std::string selected;
        };
        const Step steps[] = {
            {view_command_select_tab_number(b, 4), "1"},  // "tab 5" with three tabs: no such tab
            {view_command_previous_tab(b), "3"},         {view_command_next_tab(b), "1"},
            {view_command_select_tab_number(b, 1), "2"}, {view_command_select_tab_number(b, 8), "3"},  // "last tab"
        };
        for (const auto& step : steps) {
            step.command();
            EXPECT_EQ(b.selected_key.get_untracked(), step.selected);
        }
        view_command_close_other_tabs(b, "3")();
        sync_views(b);
        EXPECT_EQ(b.tab_keys.get_untracked(), Keys{"3"});
        view_command_next_tab(b)();
        view_command_previous_tab(b)();
        EXPECT_EQ(b.selected_key.get_untracked(), "3");
        view_command_reopen_last_closed_tab(b)();
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 2u);
        view_command_close_selected_tab(b)();
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 1u);
    });
}

TEST_F(ViewCommandsTest, DocumentTabsSelectOnlyListedKeysAndCloseThroughTheirHandler) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(2);
        view_document_tab_select(b, "9")();
        EXPECT_EQ(b.selected_key.get_untracked(), "1");
        view_document_tab_select(b, "2")();
        EXPECT_EQ(b.selected_key.get_untracked(), "2");
        std::vector<std::string> handed;
        view_document_tab_close(
            b, "1", vuro::SharedFn<void(std::string_view)>([&](std::string_view key) { handed.emplace_back(key); }))();
        EXPECT_EQ(handed, Keys{"1"});
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1", "2"}));
        view_document_tab_close(b, "1", std::nullopt)();
        EXPECT_EQ(b.tab_keys.get_untracked(), Keys{"2"});
    });
}

TEST_F(ViewCommandsTest, MenuBarReloadAndStopEachActOnlyInTheirStateWhileTheButtonToggles) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        const BrowserTab t = selected(b);
        t.progress.set(0.5);
        view_command_on_selected_tab(b, view_tab_reload_unless_loading)();
        EXPECT_EQ(t.progress.get_untracked(), 0.5);
        view_command_on_selected_tab(b, view_tab_stop_if_loading)();
        EXPECT_FALSE(t.progress.get_untracked());
        view_command_on_selected_tab(b, view_tab_stop_if_loading)();
        EXPECT_FALSE(t.progress.get_untracked());
        view_command_on_selected_tab(b, view_tab_reload_unless_loading)();
        EXPECT_EQ(t.progress.get_untracked(), 0.1);
        view_command_reload(b)();  // the toolbar's button stops a loading page
        EXPECT_FALSE(t.progress.get_untracked());
    });
}

TEST_F(ViewCommandsTest, FindOnPageOpensTheBarOnlyOverAPageAndDoneClosesIt) {
    on_browser_thread([&] {
        testing::ViewTree tree;  // the page script goes through the tree
        Browser start = browser_on("");
        view_command_find_on_page(start)();
        EXPECT_FALSE(selected(start).find_shown.get_untracked());

        Browser b = browser_with_pages(1);
        const BrowserTab t = selected(b);
        view_command_find_on_page(b)();
        EXPECT_TRUE(t.find_shown.get_untracked());
        t.find_query.set("needle");
        view_command_find_done(t)();
        settle();
        EXPECT_FALSE(t.find_shown.get_untracked());
        EXPECT_EQ(t.find_query.get_untracked(), "");
    });
}

// The address field and the find bar lie under the tab overview, the
// library sheet and the sign-in sheet: the commands that give them the
// keyboard close these first.
TEST_F(ViewCommandsTest, CommandsForTheChromeCloseTheCoversFirst) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        struct Case {
            const char* name;
            Command (*command)(Browser);
            bool find_bar;  // else the address field
        };
        const Case cases[] = {
            {"open location", view_command_open_location, false},
            {"find", view_command_find_on_page, true},
            {"new tab", view_command_new_tab, false},
            {"new private tab", view_command_new_private_tab, false},
        };
        for (const Case& c : cases) {
            for (const std::string_view cover : {"overview", "library", "sign-in"}) {
                SCOPED_TRACE(fmt::format("{} from the {}", c.name, cover));
                Browser b = browser_with_pages(1);
                b.overview_shown.set(cover == "overview");
                b.library_pane.set(cover == "library" ? std::uint8_t{1} : kLibraryPaneClosed);
                b.sheet.set(cover == "sign-in" ? 1 : 0);
                c.command(b)();
                sync_views(b);
                EXPECT_FALSE(b.overview_shown.get_untracked());
                EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneClosed);
                EXPECT_EQ(b.sheet.get_untracked(), 0);
                if (c.find_bar) {
                    EXPECT_TRUE(selected(b).find_shown.get_untracked());
                } else {
                    EXPECT_TRUE(b.address.editing.get_untracked());
                }
            }
        }

        // Find does nothing over the start page, so the overview stays; a
        // command that leaves the keyboard where it is leaves the covers too.
        Browser start = browser_on("");
        start.overview_shown.set(true);
        view_command_find_on_page(start)();
        EXPECT_TRUE(start.overview_shown.get_untracked());
        Browser b = browser_with_pages(1);
        b.library_pane.set(0);
        view_command_zoom_in(b)();
        EXPECT_EQ(b.library_pane.get_untracked(), 0);
    });
}

// Page commands sent, by the call they end with (the script quotes it).
std::ptrdiff_t page_calls(const testing::ViewTree& tree, std::string_view call) {
    return std::ranges::count_if(tree.fake->updates, [&](const vuro::AnyBox& box) {
        const auto* command = box.get<vuro::webview::WebCommand>();
        const auto* evaluate = command ? std::get_if<vuro::webview::WebCommand::Evaluate>(&command->value) : nullptr;
        return evaluate && evaluate->script.find(call) != std::string::npos;
    });
}

void give_page(const BrowserTab& tab) {
    tab.web_view.node.set(
        vuro::app_mount_leaf_node(vuro::tree_root_node(), "vuro.piece.webview", vuro::AnyBox(0), {}, 0));
}

TEST_F(ViewCommandsTest, TheFindBarSearchesAgainOnlyWhenItsQueryChanges) {
    // Enter in the field publishes its text once more before it runs Next; a
    // search for the same text started over at the first match.
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_with_pages(1);
        const BrowserTab t = selected(b);
        give_page(t);
        browser_find_search_effect(t);
        settle();  // the bar is built
        const auto calls = [&](std::string_view call) { return page_calls(tree, call); };
        t.find_query.set("harbo");
        settle();
        ASSERT_EQ(calls(".search(\\\"harbo\\\")"), 1);
        t.find_query.set("harbo");
        browser_find_next(t);
        settle();
        EXPECT_EQ(calls(".search(\\\"harbo\\\")"), 1);
        EXPECT_EQ(calls(".next()"), 1);
        t.find_query.set("harb");
        settle();
        EXPECT_EQ(calls(".search(\\\"harb\\\")"), 1);
    });
}

TEST_F(ViewCommandsTest, AKeptQueryIsCountedOnThePageThatLoadedSinceItsLastSearch) {
    // A new page has none of the old page's highlights: the bar opened on it
    // searches the kept text there instead of showing the old count. A bar
    // built again over the same page (the tab was selected again) keeps its
    // count and current match.
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_with_pages(1);
        const BrowserTab t = selected(b);
        give_page(t);
        t.find_query.set("harbo");
        t.find_matches.set(FindMatches{2, 4});
        {
            const vuro::OwnerKey bar = vuro::reactive_owner_new_child(root_);
            vuro::with_owner(bar, [&] { browser_find_search_effect(t); });
            settle();
            EXPECT_EQ(page_calls(tree, ".search("), 0) << "the same page";
            vuro::reactive_owner_dispose(bar);
        }
        browser_tab_page_loaded(t);
        settle();
        EXPECT_EQ(t.find_matches.get_untracked(), FindMatches{});
        browser_find_search_effect(t);
        settle();
        EXPECT_EQ(page_calls(tree, ".search(\\\"harbo\\\")"), 1) << "the page loaded since";
    });
}

TEST_F(ViewCommandsTest, CopyLinkPutsThePublicAddressOnTheClipboardOnlyWithATab) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        view_command_copy_link(b)();
        EXPECT_EQ(vuro::xaml::fake::clipboard_text(), "https://page1.example/");
        Browser empty = browser_state_new();
        view_command_copy_link(empty)();
        EXPECT_EQ(vuro::xaml::fake::clipboard_text(), "https://page1.example/");
        Browser signed_in = browser_on("http://ann:secret@members.example/p.html");
        view_command_copy_link(signed_in)();
        EXPECT_EQ(vuro::xaml::fake::clipboard_text(), "http://members.example/p.html");
    });
}

TEST_F(ViewCommandsTest, WindowCommandsWriteTheirSignal) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        view_command_hide_toolbar(b)();
        EXPECT_TRUE(b.bars_hidden.get_untracked());
        view_command_open_location(b)();
        EXPECT_TRUE(b.address.editing.get_untracked());
        for (const std::uint8_t pane : {std::uint8_t{1}, std::uint8_t{0}, kLibraryPaneClosed}) {
            view_command_show_library(b, pane)();
            EXPECT_EQ(b.library_pane.get_untracked(), pane);
        }
        b.overview_shown.set(true);
        view_command_close_tab_overview(b)();
        EXPECT_FALSE(b.overview_shown.get_untracked());
        view_command_toggle_desktop_site(b)();
        EXPECT_TRUE(selected(b).desktop_site.get_untracked());
    });
}

TEST_F(ViewCommandsTest, OpenUrlHandlerTakesOnlyHttpAndHttps) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        const auto handler = view_open_url_handler(b);
        for (const char* refused : {"ftp://files.example/", "tel:+123", "not a url", "javascript:alert(1)"}) {
            EXPECT_FALSE(handler(refused)) << refused;
        }
        EXPECT_TRUE(b.tab_keys.get_untracked().empty());
        EXPECT_TRUE(handler("HTTP://Example.com/a"));
        sync_views(b);
        EXPECT_EQ(browser_tab_public_url_untracked(selected(b)), "http://example.com/a");
    });
}

TEST_F(ViewCommandsTest, SiteBlockingChoicesApplyToSubdomainsAndUnknownNamesStoreLight) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab_with(b, "https://www.example.com/", "", true, std::nullopt, false);
        browser_open_tab_with(b, "https://news.example.com/", "", false, std::nullopt, false);
        browser_open_tab_with(b, "about:blank", "", false, std::nullopt, false);
        sync_views(b);
        const auto choice_on = [&](const char* key) {
            b.selected_key.set(key);
            return view_site_blocking_choice(b);
        };
        view_command_site_blocking_level(b, "medium")();
        EXPECT_EQ(choice_on("1"), "light");
        EXPECT_EQ(choice_on("2"), "light");  // the parent's entry covers the subdomain
        view_command_site_blocking_level(b, "off")();
        EXPECT_EQ(choice_on("2"), "off");    // the host's own entry wins
        EXPECT_EQ(choice_on("1"), "light");  // and does not reach the parent
        EXPECT_FALSE(view_site_uses_default_level(b)());
        EXPECT_TRUE(view_site_uses_level(b, "light")());
        view_command_site_blocking_default(b)();
        EXPECT_EQ(choice_on("1"), std::nullopt);
        EXPECT_EQ(choice_on("3"), std::nullopt);  // no site: the default entry is marked
        vuro::prefs_string_set(kPrefBlockingSites, "{not json");
        EXPECT_EQ(choice_on("2"), std::nullopt);
    });
}

}  // namespace
}  // namespace view_commands_test
}  // namespace pellix
