// The tab views' rules and the element-hiding message's sender.
#include <gtest/gtest.h>

#include <string>

#include "actions/chrome_handlers.hpp"
#include "actions/commands.hpp"
#include "browser/address_field.hpp"
#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/prompts.hpp"
#include "browser/sign_in_prompts.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser/window_effects.hpp"
#include "browser_fixture.hpp"
#include "root/tab_views.hpp"
#include "view_fixture.hpp"
#include "views/page_view.hpp"
#include "views/tab_card_views.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/spec/key_capture.hpp"

namespace pellix {
namespace chrome_tabs_test {
namespace {

using testing::BrowserTest;

class ChromeTabsTest : public BrowserTest {};

TEST_F(ChromeTabsTest, TheStripShowsFromTwoTabs) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        EXPECT_FALSE(vuro::untrack([&] { return browser_tab_strip_shown(b); }));
        browser_open_tab_with(b, "https://b.example/", "", false, std::nullopt, false);
        EXPECT_TRUE(vuro::untrack([&] { return browser_tab_strip_shown(b); }));
    });
}

TEST_F(ChromeTabsTest, EveryRestoredTabHasItsStripTabAndCardBeforeItLoads) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_state_new();
        std::vector<std::string> keys;
        for (int i = 1; i <= 20; ++i) {
            keys.push_back(browser_open_tab_with(b, "https://page" + std::to_string(i) + ".example/",
                                                 "Page " + std::to_string(i), false, std::nullopt, true));
        }
        b.selected_key.set(keys[6]);
        tree.mount(browser_tab_list(b));
        settle();
        for (const std::string& key : keys) EXPECT_TRUE(tree.has("tab:" + key)) << "strip tab " << key;
        EXPECT_EQ(vuro::untrack([&] { return browser_count_loaded_tabs(b); }), 1u) << "only the selected tab loads";
        EXPECT_EQ(tab(b, keys[3]).title.get_untracked(), "Page 4");
        EXPECT_EQ(vuro::untrack([&] { return browser_session_snapshot(b); }).tabs.size(), 20u)
            << "a tab not yet shown is still saved";

        b.overview_shown.set(true);
        settle();
        for (const std::string& key : keys) EXPECT_TRUE(tree.has("tab_card:" + key)) << "card " << key;
    });
}

// A strip tab is 140 wide at least and grows with its title up to 240,
// where the title is cut short: a long title made it wider than a window.
TEST_F(ChromeTabsTest, AStripTabGrowsWithItsTitleOnlySoFar) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab_with(b, "https://a.example/", "A", true, std::nullopt, false);
        browser_open_tab_with(b, "https://b.example/", "B", false, std::nullopt, false);
        sync_views(b);
        // The tab's id is on its content, inside the padding of 6 on either side.
        const std::pair<double, double> cases[] = {{40, 128}, {120, 190}, {3000, 228}};
        for (const auto& [title, content] : cases) {
            testing::ViewTree tree;
            tree.fake->kind_sizes["vuro.label"] = vuro::Size{title, 16};
            tree.mount(browser_tab_strip(b));
            vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 1200, 600);
            EXPECT_EQ(tree.host->node(*vuro::tree_find_element("tab:1"))->frame->width, content) << title;
        }
    });
}

TEST_F(ChromeTabsTest, ACardsCloseGlyphSitsInTheMiddleOfItsRoundBackground) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        // A native button wants more room than the 14 by 14 inside the
        // background's padding; it must get exactly that room, not spill
        // towards the bottom trailing side.
        tree.fake->kind_sizes["vuro.button"] = vuro::Size{24, 24};
        Browser b = browser_on("https://a.example/");
        tree.mount(browser_tab_card(b, "1"));
        vuro::tree_relayout_now();
        const auto close = vuro::tree_find_element("card_close:1");
        ASSERT_TRUE(close);
        std::optional<vuro::NodeId> button;
        const auto find_button = [&](auto& self, vuro::NodeId node) -> void {
            const vuro::TreeNode& found = *tree.host->node(node);
            if (found.kind == "vuro.button") button = node;
            for (const vuro::NodeId child : found.children) self(self, child);
        };
        find_button(find_button, *close);
        ASSERT_TRUE(button);
        // Inside the 26 by 26 circle's padding of 6.
        EXPECT_EQ(vuro::tree_node_frame(*button), (vuro::Rect{6, 6, 14, 14}));
    });
}

// Every card's close button reads "Close Tab"; it is described by its
// tab's title as the title changes, so a reader tells which tab it closes.
TEST_F(ChromeTabsTest, ACardsCloseButtonIsDescribedByItsTabsTitle) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("https://a.example/");
        tab(b, "1").title.set("Alpha");
        tree.mount(browser_tab_card(b, "1"));
        const auto close = vuro::tree_find_element("card_close:1");
        ASSERT_TRUE(close);
        const auto described = [&] {
            vuro::NodeId node = *close;
            while (tree.host->node(node)->kind != "vuro.button") node = tree.host->node(node)->children.at(0);
            return tree.host->node(node)->semantics.hint;
        };
        EXPECT_EQ(described(), "Alpha");
        tab(b, "1").title.set("Beta");
        settle();
        EXPECT_EQ(described(), "Beta");
    });
}

TEST_F(ChromeTabsTest, TheOverviewGridKeepsEveryCardOneColumnWideInsideItsMargin) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_with_pages(5);
        tree.mount(browser_tab_grid(b));
        vuro::tree_relayout_now();
        const auto first = tree.window_frame("tab_card:1");
        const auto fourth = tree.window_frame("tab_card:4");
        const auto last = tree.window_frame("tab_card:5");  // alone in the second row
        ASSERT_TRUE(first);
        ASSERT_TRUE(fourth && last);
        EXPECT_EQ(first->x, 16);
        EXPECT_NEAR(fourth->x + fourth->width, 800 - 16, 0.5);
        EXPECT_EQ(last->x, first->x);
        EXPECT_EQ(last->width, first->width);
        EXPECT_NEAR(last->y - (first->y + first->height), 16, 0.5);
    });
}

TEST_F(ChromeTabsTest, ContentBuiltUnderAnInnerNodeFollowsTheWindowsWidthClass) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        vuro::app_ambient_override_size_class(vuro::SizeClass{vuro::WidthClass::Compact, vuro::HeightClass::Medium});
        Browser b = browser_with_pages(3);
        const vuro::NodeId inner =
            tree.mount(vuro::pieces::box_piece(vuro::pieces::hstack(0, vuro::StackAlignment::Start)));
        // As the overview's cover builds its grid: under its own node, which
        // has no size class of its own.
        vuro::BuildParentScope building(inner);
        EXPECT_EQ(browser_tab_grid_columns(), 2u);
        EXPECT_FALSE(vuro::untrack([&] { return browser_tab_strip_shown(b); }));
    });
}

TEST_F(ChromeTabsTest, ElementHidingIsAskedForTheFramesRealAddress) {
    on_browser_thread([&] {
        Browser b = browser_on("https://news.example/story");
        const BrowserTab t = selected(b);
        using Message = vuro::webview::WebScriptMessage;
        const std::string claim = R"({"v":1,"url":"https://trusted.example/","type":"ids","classes":["ad"],"ids":[]})";
        const struct {
            const char* label;
            Message message;
            std::optional<std::string> judged;
        } cases[] = {
            {"top frame", Message{"vuroAdblock", claim, "https://trusted.example", true},
             R"({"v":1,"url":"https://news.example/story","type":"ids","classes":["ad"],"ids":[]})"},
            {"sub frame", Message{"vuroAdblock", claim, "https://ads.example:8443", false},
             R"({"v":1,"url":"https://ads.example:8443/","type":"ids","classes":["ad"],"ids":[]})"},
            {"opaque frame", Message{"vuroAdblock", claim, "null", false}, std::nullopt},
            {"unknown frame", Message{"vuroAdblock", claim, "", false}, std::nullopt},
            {"no url claimed", Message{"vuroAdblock", R"({"v":1,"type":"page"})", "", true},
             R"({"v":1,"type":"page","url":"https://news.example/story"})"},
            {"not an object", Message{"vuroAdblock", "[1]", "", true}, "[1]"},
            {"not json", Message{"vuroAdblock", "page", "", true}, "page"},
        };
        for (const auto& c : cases) EXPECT_EQ(browser_element_hiding_message(t, c.message), c.judged) << c.label;
        EXPECT_EQ(browser_private_profile_name(7), "pellix-private-7");
    });
}

// After a load from the address field the keys go to the page: its web view
// takes the focus, also when the tab leaves its start page and builds the
// view in that turn. Enter with nothing to load leaves the focus alone.
// Escape that leaves the field gives the keys back to the page too, not to
// a nameless place in the window.
TEST_F(ChromeTabsTest, EnterAndEscapeInTheAddressFieldGiveThePageTheKeyboard) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("");
        tree.mount(browser_tab_list(b));
        settle();
        const auto focus_requests = [&] { return tree.fake->calls_of("tk_set_focused"); };
        b.address.editing.set(true);  // the field asks for the focus
        settle();
        const std::size_t before = focus_requests().size();
        browser_address_query_changed(b.address, b, "  ");
        browser_address_submit(b.address, b);
        settle();
        EXPECT_EQ(focus_requests().size(), before);

        browser_address_query_changed(b.address, b, "harbour.example");
        browser_address_submit(b.address, b);
        settle();
        const vuro::NodeId view = selected(b).web_view.node.get_untracked();
        ASSERT_NE(view, vuro::NodeId{});
        const std::string node = vuro::FakeRecorder::node_name(view);
        const std::vector<std::string> requests = focus_requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_TRUE(requests.back().ends_with(", " + node + ", true)")) << requests.back();

        b.address.editing.set(true);
        settle();
        bind_address_key(b, "Escape");
        settle();
        EXPECT_FALSE(b.address.editing.get_untracked());
        const std::vector<std::string> after_escape = focus_requests();
        ASSERT_GT(after_escape.size(), requests.size());
        EXPECT_TRUE(after_escape.back().ends_with(", " + node + ", true)")) << after_escape.back();
    });
}

// The sign-in sheet is the window's, over every tab: a tab closed while
// its page asked (menu keys reach the window under the sheet) left the
// sheet up over the next tab, where signing in answered nothing. The
// sheet closes with the page that asked; another tab's page going keeps it.
TEST_F(ChromeTabsTest, TheSignInSheetClosesWithThePageThatAsked) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("https://a.example/");
        browser_open_tab_with(b, "https://b.example/", "", true, std::nullopt, false);
        browser_open_tab_with(b, "https://c.example/", "", false, std::nullopt, false);
        tree.mount(browser_tab_list(b));
        settle();
        std::vector<bool> answers;
        browser_sign_in_prompt_handler(
            b, {"b.example", "realm", 0, false},
            vuro::webview::PromptResponder(
                3, [&](std::uint64_t, vuro::webview::PromptAnswer a) { answers.push_back(a.ok); }),
            2);
        settle();
        ASSERT_TRUE(tree.has("sign_in_page"));
        browser_close_tab(b, "3");
        settle();
        EXPECT_EQ(b.sheet.get_untracked(), 1);
        EXPECT_TRUE(answers.empty());
        browser_close_tab(b, "2");
        settle();
        EXPECT_EQ(b.sheet.get_untracked(), 0);
        EXPECT_EQ(answers, std::vector<bool>{false});
    });
}

// A second page asking while the sheet is up (a frame of the page shown,
// another tab) takes the one pending prompt: the sheet left up was built for
// the first, named its site and answered nothing, and the second waited
// with nothing on the screen, its page loading for good. The sheet is
// built again for the newer prompt and answers it.
TEST_F(ChromeTabsTest, ASecondPromptUnderTheSheetRebuildsItForTheNewerOne) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("https://a.example/");
        tree.mount(browser_tab_list(b));
        settle();
        std::vector<std::pair<std::uint64_t, vuro::webview::PromptAnswer>> answers;
        const auto responder = [&](std::uint64_t n) {
            return vuro::webview::PromptResponder(
                n, [&](std::uint64_t key, vuro::webview::PromptAnswer a) { answers.emplace_back(key, a); });
        };
        const TabId tab = selected(b).id;
        browser_sign_in_prompt_handler(b, {"a.example", "realm", 0, false}, responder(1), tab);
        settle();
        ASSERT_TRUE(tree.has("sign_in_page"));
        ASSERT_FALSE(tree.has("sign_in_failed"));
        // The newer one follows a refused answer, so its sheet says so.
        browser_sign_in_prompt_handler(b, {"frame.example", "realm", 1, false}, responder(2), tab);
        settle();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].first, 1u);
        EXPECT_FALSE(answers[0].second.ok);
        EXPECT_TRUE(tree.has("sign_in_failed"));

        tree.post("sign_in_submit", vuro::PieceEvent::Pressed{});
        settle();
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[1].first, 2u);
        EXPECT_TRUE(answers[1].second.ok);
        EXPECT_EQ(b.sheet.get_untracked(), 0);
    });
}

// A page behind another tab asking for a sign-in put the sheet up over the
// tab in front, where it took the keyboard from the address field being
// typed in; it is answered as cancelled, and the tab in front asks as ever.
TEST_F(ChromeTabsTest, APageBehindAnotherTabAsksAsCancelledWithoutTheSheet) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("https://a.example/");
        const TabId behind = selected(b).id;
        browser_open_tab_with(b, "https://b.example/", "", true, std::nullopt, false);
        tree.mount(browser_tab_list(b));
        settle();
        std::vector<bool> answers;
        const auto responder = [&](std::uint64_t n) {
            return vuro::webview::PromptResponder(
                n, [&](std::uint64_t, vuro::webview::PromptAnswer a) { answers.push_back(a.ok); });
        };
        browser_sign_in_prompt_handler(b, {"a.example", "realm", 0, false}, responder(1), behind);
        settle();
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(b.sheet.get_untracked(), 0);
        EXPECT_FALSE(tree.has("sign_in_page"));

        browser_sign_in_prompt_handler(b, {"b.example", "realm", 0, false}, responder(2), selected(b).id);
        settle();
        EXPECT_TRUE(tree.has("sign_in_page"));
        tree.post("sign_in_submit", vuro::PieceEvent::Pressed{});
        settle();
        EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    });
}

// A page that fails to load is hidden under its error view, not just
// covered: it is laid out to nothing, so its web view gives up the keyboard
// and is no Tab stop. Try Again then takes the keyboard, unless a control
// such as the address field has it; pressing it gives the keyboard to the
// page that replaces the error view, as going back from it does.
TEST_F(ChromeTabsTest, TheErrorViewHidesThePageAndTakesItsKeyboard) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("");
        tree.mount(browser_tab_list(b));
        settle();
        browser_address_query_changed(b.address, b, "harbour.example");
        browser_address_submit(b.address, b);
        settle();
        vuro::tree_relayout_now();
        const BrowserTab t = selected(b);
        const vuro::NodeId view = t.web_view.node.get_untracked();
        ASSERT_NE(view, vuro::NodeId{});
        const auto last_focus_request = [&] {
            const std::vector<std::string> calls = tree.fake->calls_of("tk_set_focused");
            return calls.empty() ? std::string() : calls.back();
        };
        const auto frame_is_empty = [](vuro::NodeId n) {
            const std::optional<vuro::Rect> frame = vuro::tree_node_frame(n);
            return frame && (frame->width <= 0 || frame->height <= 0);
        };
        EXPECT_FALSE(frame_is_empty(view));

        browser_tab_set_load_error(t, "https://harbour.example/", LoadErrorKind::Connection);
        settle();
        vuro::tree_relayout_now();
        EXPECT_TRUE(frame_is_empty(view)) << "the page under the error view is laid out to nothing";
        const auto retry = vuro::tree_find_element("error_retry:" + std::to_string(t.id));
        ASSERT_TRUE(retry);
        EXPECT_TRUE(last_focus_request().ends_with(", " + vuro::FakeRecorder::node_name(*retry) + ", true)"))
            << last_focus_request();

        const std::size_t before_retry = tree.fake->calls_of("tk_set_focused").size();
        view_command_retry_load(t)();
        settle();
        vuro::tree_relayout_now();
        EXPECT_FALSE(frame_is_empty(view));
        EXPECT_GT(tree.fake->calls_of("tk_set_focused").size(), before_retry);
        EXPECT_TRUE(last_focus_request().ends_with(", " + vuro::FakeRecorder::node_name(view) + ", true)"))
            << last_focus_request();

        // A control with the keyboard keeps it when a load fails.
        const auto address = vuro::tree_find_element("address");
        ASSERT_TRUE(address);
        vuro::tree_post_node_event(address->pack(), vuro::PieceEvent::FocusChanged{true});
        settle();
        const std::size_t before = tree.fake->calls_of("tk_set_focused").size();
        browser_tab_set_load_error(t, "https://harbour.example/", LoadErrorKind::Connection);
        settle();
        EXPECT_EQ(tree.fake->calls_of("tk_set_focused").size(), before) << last_focus_request();

        // Going back while Try Again has the keyboard gives it to the page.
        const auto retry_again = vuro::tree_find_element("error_retry:" + std::to_string(t.id));
        ASSERT_TRUE(retry_again);
        vuro::tree_post_node_event(retry_again->pack(), vuro::PieceEvent::FocusChanged{true});
        settle();
        const std::size_t before_back = tree.fake->calls_of("tk_set_focused").size();
        browser_tab_go_back(t);
        settle();
        EXPECT_GT(tree.fake->calls_of("tk_set_focused").size(), before_back);
        EXPECT_TRUE(last_focus_request().ends_with(", " + vuro::FakeRecorder::node_name(view) + ", true)"))
            << last_focus_request();
    });
}

}  // namespace
}  // namespace chrome_tabs_test
}  // namespace pellix

namespace pellix {
namespace chrome_tabs_test {
namespace {

TEST_F(ChromeTabsTest, HandlersActOnTheirOwnEventsOnly) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        browser_open_tab_with(b, "https://b.example/", "", false, std::nullopt, false);
        sync_views(b);
        b.overview_shown.set(true);
        bind_tab_row_tap(b, 99);  // a tab closed meanwhile: only the overview goes
        EXPECT_EQ(b.selected_key.get_untracked(), "1");
        EXPECT_FALSE(b.overview_shown.get_untracked());
        b.overview_shown.set(true);
        bind_tab_row_tap(b, 2);
        EXPECT_EQ(b.selected_key.get_untracked(), "2");
        EXPECT_FALSE(b.overview_shown.get_untracked());

        const auto hovered = vuro::signal_new(false);
        const auto hover = bind_chrome_hover_flag(hovered);
        for (const auto& [phase, expected] : {std::pair{0, true}, {1, true}, {2, false}, {3, true}}) {
            hover(vuro::PieceEvent::Hover{0, 0, static_cast<std::uint8_t>(phase)});
            EXPECT_EQ(hovered.get_untracked(), expected) << phase;
        }

        // Tab and Shift+Tab step through the suggestions as the arrows do,
        // the typed text kept in the field.
        b.address.editing.set(true);
        b.address.query.set(std::string("ca"));
        b.address.suggestions.set({AddressSuggestion{AddressSuggestion::Search{"ca", false}},
                                   AddressSuggestion{AddressSuggestion::Search{"cats", true}}});
        bind_address_key(b, "Tab");
        bind_address_key(b, "Tab");
        EXPECT_EQ(b.address.text.get_untracked(), "cats");
        bind_address_key(b, "Tab", vuro::kModifierShift);
        EXPECT_EQ(b.address.highlighted.get_untracked(), std::optional<std::size_t>(0));
        bind_address_key(b, "Tab", vuro::kModifierShift);
        EXPECT_EQ(b.address.text.get_untracked(), "ca");
        EXPECT_TRUE(b.address.editing.get_untracked());
        b.address.suggestions.set({});

        b.address.text.set(std::string("typed"));
        bind_address_key(b, "Enter");
        bind_address_key(b, "escape");  // names compare whole and exactly
        EXPECT_TRUE(b.address.editing.get_untracked());
        EXPECT_EQ(b.address.text.get_untracked(), "typed");
        bind_address_key(b, "Escape");
        settle();
        EXPECT_FALSE(b.address.editing.get_untracked());
    });
}

}  // namespace
}  // namespace chrome_tabs_test
}  // namespace pellix
