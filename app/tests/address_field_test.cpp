#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "actions/commands.hpp"
#include "browser/address_field.hpp"
#include "browser/navigation.hpp"
#include "browser/tab_set.hpp"
#include "browser/window_effects.hpp"
#include "browser_fixture.hpp"
#include "pellix/preferences/keys.hpp"
#include "vuro/http/simulation.hpp"
#include "vuro/http/transport_slot.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {
namespace address_field_test {
namespace {

namespace http = vuro::http;
using testing::BrowserTest;

// The search engine's suggestion service, simulated: it answers every query
// with two texts and counts the requests.
struct SuggestionService {
    std::shared_ptr<std::atomic<int>> requests = std::make_shared<std::atomic<int>>(0);

    SuggestionService() {
        auto network = http::HttpSimulation::create();
        network->set_intercept_all(true);
        network->add_http_handler(
            [](std::string_view, std::string_view url) { return url.find("/ac/") != std::string_view::npos; },
            [requests = requests](http::TransportRequest) -> std::expected<http::SimulatedResponse, http::HttpError> {
                requests->fetch_add(1);
                http::SimulatedResponse response;
                const std::string body = R"(["har",["harbour tides","harbour ferries"]])";
                response.chunks.emplace_back(body.begin(), body.end());
                return response;
            });
        http::http_install_simulation(*http::http_transport_slot(), network);
    }
};

class AddressFieldTest : public BrowserTest {
protected:
    // A browser on `url` with the address field's effects, as the toolbar makes them.
    Browser editable_browser_on(const std::string& url) {
        Browser b = browser_on(url);
        address_text_effect(b);
        address_editing_effect(b);
        return b;
    }
    // Types `text` and waits for the library's answer to be applied.
    void type(const Browser& b, const std::string& text) {
        const auto before = b.address.library_matches.get_untracked();
        browser_address_query_changed(b.address, b, text);
        settle_until([&] { return b.address.library_matches.get_untracked() != before; });
    }
    // The harbour master's page visited, and "harb" typed into a fresh
    // browser's field.
    Browser typed_harb() {
        visit("https://harbourmaster.example/", "Harbour master", browser_now_ms());
        Browser b = editable_browser_on("");
        b.address.editing.set(true);
        settle();
        type(b, "harb");
        return b;
    }
    static std::vector<std::string> rows_of(const Browser& b) {
        std::vector<std::string> out;
        for (const auto& row : b.address.suggestions.get_untracked()) {
            std::visit(
                [&](const auto& r) {
                    if constexpr (requires { r.query; })
                        out.push_back("search:" + r.query);
                    else
                        out.push_back("url:" + r.url);
                },
                row.row);
        }
        return out;
    }

    SuggestionService service;
};

TEST_F(AddressFieldTest, TheRestingTextFollowsThePageAndEditingSelectsIt) {
    on_browser_thread([&] {
        Browser b = editable_browser_on("");
        browser_tab_navigate(selected(b), "https://www.resting.example/path");
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "resting.example");
        b.address.editing.set(true);
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "https://www.resting.example/path");
        EXPECT_EQ(b.address.selection.get_untracked(), (AddressBar::Selection{0, 32}));
        b.address.editing.set(false);
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "resting.example");

        // A results page of the current engine shows its search terms.
        browser_navigate_typed(b, TypedAddress::search("tide tables"), false);
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "tide tables");
        selected(b).on_start_page.set(true);
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "");
    });
}

TEST_F(AddressFieldTest, TypingCompletesInlineAndListsLibraryAndEngineRows) {
    on_browser_thread([&] {
        Browser b = typed_harb();
        const auto completion = b.address.completion.get_untracked();
        ASSERT_TRUE(completion);
        EXPECT_EQ(completion->text, "harbourmaster.example");
        EXPECT_EQ(b.address.text.get_untracked(), "harbourmaster.example");
        EXPECT_EQ(b.address.selection.get_untracked(), (AddressBar::Selection{4, 21}));
        settle_until([&] { return !b.address.engine_suggestions.get_untracked().empty(); });
        const auto rows = rows_of(b);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "search:harbour tides"), rows.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), "url:https://harbourmaster.example/"), rows.end());

        // Removing characters gives no completion, though rows still arrive.
        type(b, "har");
        EXPECT_FALSE(b.address.completion.get_untracked());
        EXPECT_EQ(b.address.text.get_untracked(), "har");

        // Enter on exactly the completed text opens the completion's address.
        type(b, "harbo");
        browser_address_submit(b.address, b);
        EXPECT_EQ(selected(b).url.get_untracked(), "https://harbourmaster.example/");
        EXPECT_FALSE(b.address.editing.get_untracked());
        EXPECT_TRUE(selected(b).typed_navigation.get_untracked());
    });
}

// Ctrl+T on a loaded machine: the new tab's field takes the first keys and
// completes them before the program hears that it has focus. The focus
// report that follows must not put the page's address back over them.
TEST_F(AddressFieldTest, KeysHeardBeforeTheFocusReportStartEditingAndStayInTheField) {
    on_browser_thread([&] {
        visit("https://harbourmaster.example/", "Harbour master", browser_now_ms());
        Browser b = editable_browser_on("");
        browser_tab_navigate(selected(b), "https://www.resting.example/path");
        settle();
        type(b, "harb");
        EXPECT_TRUE(b.address.editing.get_untracked());
        EXPECT_EQ(b.address.text.get_untracked(), "harbourmaster.example");
        b.address.editing.set(true);
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "harbourmaster.example");
        EXPECT_EQ(b.address.query.get_untracked(), "harb");
        EXPECT_EQ(b.address.selection.get_untracked(), (AddressBar::Selection{4, 21}));

        // Focus gained first, as usual: editing starts from the page's address.
        browser_address_reset(b.address, b);
        settle();
        b.address.editing.set(true);
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "https://www.resting.example/path");
        EXPECT_EQ(b.address.selection.get_untracked(), (AddressBar::Selection{0, 32}));
    });
}

TEST_F(AddressFieldTest, UnchangedAndBlankEditsStartNothing) {
    on_browser_thread([&] {
        Browser b = editable_browser_on("");
        b.address.editing.set(true);
        settle();
        type(b, "kite");
        const auto generation = b.address.generation.get_untracked();
        const auto matches = b.address.library_matches.get_untracked();
        browser_address_query_changed(b.address, b, "kite");
        EXPECT_EQ(b.address.generation.get_untracked(), generation);

        const int requests = service.requests->load();
        browser_address_query_changed(b.address, b, "   ");
        settle();
        EXPECT_TRUE(b.address.suggestions.get_untracked().empty());
        EXPECT_TRUE(b.address.engine_suggestions.get_untracked().empty());
        EXPECT_EQ(b.address.library_matches.get_untracked(), matches);
        EXPECT_EQ(service.requests->load(), requests);
    });
}

// Every row of the open list re-reads its record whenever the list is
// written, and its background and selected state whenever the highlight
// is: a key typed with no row highlighted, and an engine answer that gives
// the rows already shown (the service answers each key alike), touch
// neither.
TEST_F(AddressFieldTest, AKeyRewritesTheRowsOnlyWhereTheyChange) {
    on_browser_thread([&] {
        Browser b = typed_harb();
        settle_until([&] { return !b.address.engine_suggestions.get_untracked().empty(); });
        int row_runs = 0;
        int rows_rewritten_alike = 0;
        int highlight_runs = 0;
        int engine_answers = 0;
        vuro::effect_watch_new([s = b.address.suggestions] { return s.get(); },
                               [&](const auto& rows, const auto& before) {
                                   ++row_runs;
                                   if (rows == before) ++rows_rewritten_alike;
                               });
        vuro::effect_watch_new([h = b.address.highlighted] { return h.get(); }, [&](auto&&...) { ++highlight_runs; });
        vuro::effect_watch_new([e = b.address.engine_suggestions] { return e.get(); },
                               [&](auto&&...) { ++engine_answers; });
        type(b, "harbo");
        settle_until([&] { return engine_answers == 1; });
        settle();
        // The library's rows for the new text, and the engine's once they
        // differ from those (which of the two answers first is the run's).
        EXPECT_GE(row_runs, 1);
        EXPECT_EQ(rows_rewritten_alike, 0);
        EXPECT_EQ(highlight_runs, 0);
        const auto rows = rows_of(b);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "search:harbo"), rows.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), "search:harbour tides"), rows.end());

        // With a row highlighted the next key does take the highlight away.
        browser_address_move_highlight(b.address, true);
        settle();
        ASSERT_EQ(highlight_runs, 1);
        type(b, "harbou");
        settle();
        EXPECT_EQ(highlight_runs, 2);
        EXPECT_FALSE(b.address.highlighted.get_untracked());
    });
}

TEST_F(AddressFieldTest, OnlyTheLastOfQuickEditsAsksTheEngineAndNeitherPrivateTabsNorTheSwitchedOff) {
    on_browser_thread([&] {
        Browser b = editable_browser_on("");
        const int before = service.requests->load();
        browser_address_query_changed(b.address, b, "fer");
        browser_address_query_changed(b.address, b, "ferr");
        settle_until([&] { return !b.address.engine_suggestions.get_untracked().empty(); });
        EXPECT_EQ(service.requests->load(), before + 1);

        Browser hidden = browser_state_new();
        browser_open_tab(hidden, TabSpec{std::nullopt, "", "", true, false}, true, std::nullopt);
        sync_views(hidden);
        type(hidden, "ferry");
        settle();
        EXPECT_EQ(service.requests->load(), before + 1);

        // Turned off in Settings while the window is open: the next edit
        // already keeps to the library.
        vuro::prefs_bool_signal(kPrefSearchSuggestions).set(false);
        type(b, "ferries");
        settle();
        EXPECT_EQ(service.requests->load(), before + 1);
        vuro::prefs_bool_signal(kPrefSearchSuggestions).set(true);
    });
}

// A suggestion service that sends a byte now and then, never four seconds
// apart, has its request given up after ten seconds, where it was held for
// as long as the service kept it up, with its connection: one more for each
// pause in typing.
TEST_F(AddressFieldTest, ASuggestionAnswerThatOnlyTricklesInIsGivenUp) {
    on_browser_thread([&] {
        auto clock = std::make_shared<http::ManualClock>();
        auto network = http::HttpSimulation::with_clock(clock);
        network->set_intercept_all(true);
        network->set_bandwidth(1);
        network->add_http_handler(
            [](std::string_view, std::string_view) { return true; },
            [](http::TransportRequest) -> std::expected<http::SimulatedResponse, http::HttpError> {
                http::SimulatedResponse response;
                for (int i = 0; i < 1000; ++i) response.chunks.push_back(http::Bytes{' '});
                return response;
            });
        http::http_install_simulation(*http::http_transport_slot(), network);
        Browser b = editable_browser_on("");
        browser_address_query_changed(b.address, b, "slow");
        settle_until([&] {
            clock->advance(std::chrono::nanoseconds(0));
            return !network->request_log().empty();
        });
        // Well past the ten seconds, and the four of the last byte's wait.
        for (int second = 0; second < 16; ++second) {
            clock->advance(std::chrono::seconds(1));
            settle();
        }
        EXPECT_EQ(clock->pending(), 0u) << "the answer is still coming";
        EXPECT_TRUE(b.address.engine_suggestions.get_untracked().empty());
    });
}

TEST_F(AddressFieldTest, ArrowsWalkTheRowsAndEscapeStepsBack) {
    on_browser_thread([&] {
        Browser b = editable_browser_on("");
        b.address.editing.set(true);
        settle();
        type(b, "gulls");
        settle_until([&] { return b.address.suggestions.get_untracked().size() >= 3; });
        const std::size_t n = b.address.suggestions.get_untracked().size();
        std::vector<std::optional<std::size_t>> walk;
        for (std::size_t i = 0; i <= n; ++i) {
            browser_address_move_highlight(b.address, true);
            walk.push_back(b.address.highlighted.get_untracked());
        }
        EXPECT_EQ(walk.front(), 0u);
        EXPECT_EQ(walk[n - 1], n - 1);
        EXPECT_FALSE(walk[n]);  // past the last row: no highlight, the typed text back
        EXPECT_EQ(b.address.text.get_untracked(), "gulls");
        browser_address_move_highlight(b.address, false);
        EXPECT_EQ(b.address.highlighted.get_untracked(), n - 1);

        browser_address_close_suggestions(b.address);
        EXPECT_TRUE(b.address.suggestions.get_untracked().empty());
        EXPECT_EQ(b.address.text.get_untracked(), "gulls");
        // Ctrl+L in the field chooses its whole text, for the next typing to replace.
        view_command_open_location(b)();
        EXPECT_TRUE(b.address.editing.get_untracked());
        EXPECT_EQ(b.address.text.get_untracked(), "gulls");
        EXPECT_EQ(b.address.selection.get_untracked(), (AddressBar::Selection{0, 5}));
        browser_address_reset(b.address, b);
        settle();
        EXPECT_FALSE(b.address.editing.get_untracked());
        EXPECT_EQ(b.address.text.get_untracked(), "");
    });
}

TEST_F(AddressFieldTest, EnterNavigatesAddressesSearchesTextAndIgnoresNothing) {
    on_browser_thread([&] {
        Browser b = editable_browser_on("");
        b.address.editing.set(true);
        settle();
        browser_address_query_changed(b.address, b, "   ");
        browser_address_submit(b.address, b);
        EXPECT_TRUE(b.address.editing.get_untracked());  // Empty: still editing

        browser_address_query_changed(b.address, b, "lighthouse.example");
        browser_address_submit(b.address, b);
        EXPECT_EQ(selected(b).url.get_untracked(), "https://lighthouse.example/");

        b.address.editing.set(true);
        settle();
        browser_address_query_changed(b.address, b, "where do puffins nest");
        browser_address_submit(b.address, b);
        EXPECT_NE(selected(b).url.get_untracked().find("where+do+puffins+nest"), std::string::npos);
        settle();

        // An address pasted as it was wrapped over lines opens whole.
        b.address.editing.set(true);
        settle();
        browser_address_query_changed(b.address, b, "lighthouse.example/keepers/\n  log\n");
        EXPECT_EQ(b.address.text.get_untracked(), "lighthouse.example/keepers/log");
        browser_address_submit(b.address, b);
        EXPECT_EQ(selected(b).url.get_untracked(), "https://lighthouse.example/keepers/log");
        settle();
    });
}

TEST_F(AddressFieldTest, AnOpenTabRowSwitchesToThatTab) {
    on_browser_thread([&] {
        Browser b = editable_browser_on("https://first-open.example/");
        browser_open_tab_with(b, "https://second-open.example/#top", "", false, std::nullopt, false);
        sync_views(b);
        const AddressSuggestion row{
            AddressSuggestion::Page{"https://second-open.example/", "", PageSuggestionKind::OpenTab}};
        browser_address_activate(b.address, b, row);
        EXPECT_EQ(b.selected_key.get_untracked(), "2");
        EXPECT_EQ(browser_address_fill_text(row), "https://second-open.example/ ");
    });
}

TEST_F(AddressFieldTest, ANewTabOpenedWhileEditingStartsEditingItsOwnField) {
    on_browser_thread([&] {
        Browser b = editable_browser_on("https://harbour.example/");
        browser_selection_effect(b);
        settle();
        for (const bool typed : {false, true}) {
            b.address.editing.set(true);
            settle();
            if (typed) type(b, "half typed");
            // A menu's command runs inside the turn's batch, ahead of the
            // effects of the selection it makes.
            vuro::reactive_batch([&] { view_command_new_tab(b)(); });
            sync_views(b);
            settle();
            EXPECT_TRUE(selected(b).on_start_page.get_untracked());
            EXPECT_TRUE(b.address.editing.get_untracked()) << "typed: " << typed;
            EXPECT_EQ(b.address.text.get_untracked(), "") << "typed: " << typed;
        }
    });
}

}  // namespace
}  // namespace address_field_test
}  // namespace pellix
