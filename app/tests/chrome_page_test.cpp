// The page-side chrome: the error page's texts and the sign-in prompt slot
// with the sheet's answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/find_search.hpp"
#include "browser/sign_in_prompts.hpp"
#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "catalog/chrome_text.hpp"
#include "views/error_page.hpp"
#include "views/sign_in.hpp"

namespace pellix {
namespace chrome_page_test {
namespace {

using testing::BrowserTest;

TEST(FindInPage, TheCountShowsNothingForAnEmptyQueryAndNotFoundWithoutMatches) {
    // The counts are deliberately not zero: an empty query gives no text whatever they say.
    EXPECT_EQ(browser_find_count_text("", {1, 3}), "");
    EXPECT_EQ(browser_find_count_text("word", {0, 0}), chrome_text("find_none"));
    // The pair is the current match and then the total, so {2, 3} is the second of three.
    EXPECT_EQ(browser_find_count_text("word", {2, 3}),
              chrome_text_numbers("find_count", {{"current", 2}, {"total", 3}}));
}

class ChromePageTest : public BrowserTest {};

TEST_F(ChromePageTest, DoneHidesTheBarAndEmptiesTheQuery) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        // The bar is shown and the query filled first, so that both checks below see a change made
        // by browser_find_done.
        t.find_shown.set(true);
        t.find_query.set(std::string("needle"));
        browser_find_done(t);
        settle();
        EXPECT_FALSE(t.find_shown.get_untracked());
        EXPECT_EQ(t.find_query.get_untracked(), "");
    });
}

TEST_F(ChromePageTest, ErrorTextsFollowTheKind) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        // With no error set, the texts equal a default ErrorTexts.
        EXPECT_EQ(vuro::untrack([&] { return browser_error_page(t.load_error); }), ErrorTexts{});
        // names_host tells whether the message has the site's host filled in. Unsupported and
        // Other share their texts, while Offline and ContentGone name no host.
        const struct {
            LoadErrorKind kind;
            const char* title;
            const char* message;
            bool names_host;
        } cases[] = {
            {LoadErrorKind::Offline, "error_offline_title", "error_offline_message", false},
            {LoadErrorKind::HostNotFound, "error_host_title", "error_host_message", true},
            {LoadErrorKind::Certificate, "error_certificate_title", "error_certificate_message", true},
            {LoadErrorKind::Unsupported, "error_other_title", "error_other_message", true},
            {LoadErrorKind::Other, "error_other_title", "error_other_message", true},
            {LoadErrorKind::ContentGone, "error_crashed_title", "error_crashed_message", false},
        };
        for (const auto& c : cases) {
            // The same signal is overwritten in each round without clearing it, so the texts have
            // to follow the latest error. The port and path are there to be dropped: only
            // "shop.example" may appear in the message.
            t.load_error.set(LoadError{"https://shop.example:8443/cart", c.kind});
            const ErrorTexts texts = vuro::untrack([&] { return browser_error_page(t.load_error); });
            EXPECT_EQ(texts.title, chrome_text(c.title)) << c.title;
            const std::string message =
                c.names_host ? chrome_text_string(c.message, "host", "shop.example") : chrome_text(c.message);
            EXPECT_EQ(texts.message, message) << c.title;
        }
    });
}

TEST(ErrorPage, TheHostFallsBackToTheDisplayAddress) {
    // User name, port and path are dropped and the host is put in lower case. The two addresses
    // below yield no host and come back whole.
    EXPECT_EQ(browser_error_host("https://User@Shop.Example:8443/x"), "shop.example");
    EXPECT_EQ(browser_error_host("mailto:someone@example.com"), "mailto:someone@example.com");
    EXPECT_EQ(browser_error_host("not a url"), "not a url");
}

// Answers of the prompts, by prompt number; "dismissed" and "empty" for
// answers that are not accepted.
struct Answers {
    // Kept in order of arrival, each with its responder's number, so a test can tell which prompt
    // was answered and when.
    std::vector<std::pair<std::uint64_t, vuro::webview::PromptAnswer>> seen;
    vuro::webview::PromptResponder responder(std::uint64_t id) {
        // The callback holds a pointer to this object, so an Answers must stay where it is for as
        // long as a responder made from it can still run.
        return vuro::webview::PromptResponder(
            id, [this](std::uint64_t n, vuro::webview::PromptAnswer answer) { seen.emplace_back(n, answer); });
    }
};

TEST_F(ChromePageTest, ASecondPromptAnswersTheFirstEmptyAndTheSheetAnswersTheSecond) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        Answers answers;
        browser_sign_in_prompt_handler(b, {"a.example", "realm", 0, false}, answers.responder(10), 1);
        // This id belongs to the prompt slot and is separate from the responder's number 10. It is
        // kept now because the second prompt will replace the current one.
        const std::uint64_t first = signin_current_prompt_id();
        EXPECT_EQ(b.sheet.get_untracked(), 1);
        browser_sign_in_prompt_handler(b, {"b.example", "realm", 1, false}, answers.responder(11), 1);
        // The arrival of the second prompt alone answers the first, with ok false, so its page is
        // not left waiting.
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].first, 10u);
        EXPECT_FALSE(answers.seen[0].second.ok);
        EXPECT_EQ(b.sign_in_request.get_untracked()->host, "b.example");

        const auto user = vuro::signal_new(std::string("ann"));
        const auto password = vuro::signal_new(std::string("secret"));
        browser_sign_in_submit(b, first, user, password);  // built for the older prompt: answers nothing
        EXPECT_EQ(answers.seen.size(), 1u);
        // An outdated submit still closes the sheet, though it answers nothing. The second prompt
        // stays pending, which is why the next submit can answer it.
        EXPECT_EQ(b.sheet.get_untracked(), 0);

        browser_sign_in_submit(b, signin_current_prompt_id(), user, password);
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[1].first, 11u);
        EXPECT_TRUE(answers.seen[1].second.ok);
        EXPECT_EQ(answers.seen[1].second.user, "ann");
        EXPECT_EQ(answers.seen[1].second.password, "secret");
        // Submitting took the prompt out of its slot, so taking it again finds nothing and no
        // prompt is answered twice.
        EXPECT_FALSE(signin_pending_take(signin_current_prompt_id()));
    });
}

TEST_F(ChromePageTest, ClosingTheSheetDismissesItsPrompt) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        Answers answers;
        browser_sign_in_prompt_handler(b, {"a.example", "realm", 0, false}, answers.responder(5), 1);
        // The dialog gets an owner of its own below the fixture's root, so it can be disposed of
        // alone, as closing the sheet would do.
        const vuro::OwnerKey sheet = vuro::reactive_owner_new_child(root_);
        // The returned view is dropped; what matters is the cleanup that building it ties to the
        // owner.
        vuro::with_owner(sheet, [&] { (void)browser_sign_in_dialog(b); });
        // Building the dialog must not answer by itself, so the one answer below can only come
        // from disposing of the owner.
        EXPECT_TRUE(answers.seen.empty());
        vuro::reactive_owner_dispose(sheet);
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].first, 5u);
        EXPECT_FALSE(answers.seen[0].second.ok);
    });
}

}  // namespace
}  // namespace chrome_page_test
}  // namespace pellix
