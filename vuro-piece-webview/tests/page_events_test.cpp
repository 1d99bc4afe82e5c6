/*
 * Checks how reports from a page are read and acted on. Each report arrives as one named event
 * whose number selects its meaning: a positive whole number is the id of a waiting evaluation,
 * while zero and certain negative numbers stand for address changes, links, messages and
 * navigation state. The fixture passes such events to webview_page_event with a context of
 * bindings and handlers, then looks at what was written, sent or opened. State reports are the
 * exception to immediate handling, since they wait for posted work to run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "posted_work.hpp"
#include "view_tree.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/webview/eval.hpp"
#include "vuro/webview/page_events.hpp"

namespace page_events_test {
namespace {

using namespace vuro;
using namespace vuro::webview;

// Keeps every write as well as the current value, so a test can tell a repeated write of the same
// value from no write.
template <class T>
struct RecordingBinding final : Binding<T> {
    T value{};
    std::vector<T> writes;
    T get() override { return value; }
    void set(T v) override {
        writes.push_back(v);
        value = std::move(v);
    }
};

// Joins parts with 0x1f. A separator is added only once there is text before it, so the first part
// must not be empty; an empty last part still leaves a trailing separator.
std::string fields(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        if (!out.empty()) out += '\x1f';
        out += part;
    }
    return out;
}

TEST(NavigationStateText, ReadsAsTheHostWritesIt) {
    struct Case {
        std::string text;
        std::optional<NavigationReport> expected;
    };
    // The first field needs exactly three flag digits. Progress is rounded to two decimals, so
    // 0.999 gives 1.0 and 0.125 gives 0.13, and it is held at zero or above, so -3 gives 0. The
    // title may be missing and otherwise takes all remaining text, separators included; the
    // address may not be missing.
    const std::vector<Case> cases = {
        {fields({"100", "0.999", "https://a/", "T"}), NavigationReport{"https://a/", "T", 1.0, true, false, false}},
        {fields({"011", "0.125", "https://a/"}), NavigationReport{"https://a/", "", 0.13, false, true, true}},
        {fields({"000", " -3 ", "u",
                 "a\x1f"
                 "b"}),
         NavigationReport{"u",
                          "a\x1f"
                          "b",
                          0.0, false, false, false}},
        {fields({"10", "1.00", "u", "t"}), std::nullopt},
        {fields({"100", "x", "u", "t"}), std::nullopt},
        {fields({"100", "inf", "u", "t"}), std::nullopt},
        {fields({"100", "1.00"}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_navigation_state(c.text), c.expected) << c.text;
}

TEST(NumericReportText, NeedsThreeFiniteNumbersAndAFlag) {
    EXPECT_EQ(read_numeric_report(fields({"1", " 2 ", "3", "1"})), (NumericReport{1, 2, 3, true}));
    // Fields after the fourth are ignored, unlike in a navigation state, where the extra text
    // belongs to the title. The flag accepts only 0 or 1.
    EXPECT_EQ(read_numeric_report(fields({"1", "2", "3", "0", "ignored"})), (NumericReport{1, 2, 3, false}));
    EXPECT_EQ(read_numeric_report(fields({"1", "2", "inf", "1"})), std::nullopt);
    EXPECT_EQ(read_numeric_report(fields({"1", "2", "3", "2"})), std::nullopt);
    EXPECT_EQ(read_numeric_report(fields({"1", "2", "3"})), std::nullopt);
}

struct PageEventsFixture : vuro::webview::testing::ViewTree {
    std::shared_ptr<RecordingBinding<std::string>> url = std::make_shared<RecordingBinding<std::string>>();
    WebEventContext context;
    int url_changes = 0;
    int pages_kept = 0;
    bool kept_shows_page = false;

    PageEventsFixture() {
        // The context holds the binding inside a signal, while the fixture keeps its own pointer
        // to the same object to inspect the writes.
        context.url_binding = signal_new(std::shared_ptr<Binding<std::string>>(url));
        context.target = WebCommandTarget{view, false};
        context.on_url_changed = [this] { ++url_changes; };
        context.on_page_kept = [this](bool shows_page) {
            ++pages_kept;
            kept_shows_page = shows_page;
        };
    }
    // Handling runs before this returns, so tests can check most effects directly after a raise.
    void raise(double number, std::string text) {
        webview_page_event(context, PieceEvent::Named{std::move(text), "x", number});
    }
};

TEST_F(PageEventsFixture, TheNumberDecidesWhatAReportDoes) {
    std::vector<std::string> answers;
    webview_eval_with_callback(view, "1", [&](auto result) { answers.push_back(result.value_or("error")); });
    const std::uint64_t id = sent_of<WebCommand::Evaluate>().at(0).request_id;
    // Neither 0.5 nor -2 is the id of a request, so these two leave the evaluation waiting. Only
    // the report carrying its real id completes it, which is why answers holds just 42.
    raise(0.5,
          "1\x1f"
          "0");
    raise(-2,
          "1\x1f"
          "0");
    raise(static_cast<double>(id),
          "1\x1f"
          "42");
    EXPECT_EQ(answers, std::vector<std::string>{"42"});

    raise(0, "https://now/");
    EXPECT_EQ(url->writes, std::vector<std::string>{"https://now/"});
    EXPECT_EQ(url_changes, 1);
    EXPECT_EQ(pages_kept, 0);
    // A load that showed nothing: the address goes back, no new page is
    // announced, and the owner hears that the navigation ended.
    raise(-13, "https://before/");
    EXPECT_EQ(url->writes, (std::vector<std::string>{"https://now/", "https://before/"}));
    EXPECT_EQ(url_changes, 1);
    EXPECT_EQ(pages_kept, 1);
    EXPECT_TRUE(kept_shows_page);
    // A view that never showed a page keeps none: the address stays.
    raise(-13, "");
    EXPECT_EQ(url->writes, (std::vector<std::string>{"https://now/", "https://before/"}));
    EXPECT_EQ(pages_kept, 2);
    EXPECT_FALSE(kept_shows_page);
}

TEST_F(PageEventsFixture, APageMessageIsAnsweredByTheFirstHandlerOfItsName) {
    // Two handlers share a name to show that the order in the list decides: the second echo is
    // never asked.
    context.message_handlers = {
        {"echo", [](WebScriptMessage m) { return std::optional<std::string>("first " + m.payload); }},
        {"echo", [](WebScriptMessage) { return std::optional<std::string>("second"); }},
    };
    const std::string known = write_message_report(5, WebScriptMessage{"echo", "hi", "https://a", true});
    const std::string unknown = write_message_report(6, WebScriptMessage{"other", "", "https://a", true});
    raise(-8, known);
    raise(-8, unknown);
    raise(-8, "not json");
    const auto replies = sent_of<WebCommand::Reply>();
    // Three reports give two replies. The unknown name is still answered under its id, with no
    // value, while text that is not JSON carries no id to answer and is dropped.
    ASSERT_EQ(replies.size(), 2U);
    EXPECT_EQ(replies[0].request_id, 5U);
    EXPECT_EQ(replies[0].value, "first hi");
    EXPECT_EQ(replies[1].request_id, 6U);
    EXPECT_EQ(replies[1].value, std::nullopt);
}

TEST_F(PageEventsFixture, LinksOpenOutsideOnlyAsTheHandlersAndSchemesAllow) {
    // Without a link handler the address goes to the system, subject to the same scheme filter as
    // webview_open_outside.
    raise(-1, "https://elsewhere/");
    raise(-1, "javascript:alert(1)");  // no handler, but never handed to the system
    EXPECT_EQ(opened(), std::vector<std::string>{"tk_open_url(https://elsewhere/)"});

    std::vector<std::string> asked;
    context.on_link = [&](std::string_view url) {
        asked.emplace_back(url);
        return LinkAction::OpenHere;
    };
    // The handler is asked about both addresses, but its OpenHere becomes a Navigate only for the
    // https one. The mailto link is not passed to the system instead, so the count of opened
    // addresses stays at the one from above.
    raise(-1, "mailto:me@example.com");  // does not stay in view: open here does nothing
    raise(-1, "https://here/");
    EXPECT_EQ(asked, (std::vector<std::string>{"mailto:me@example.com", "https://here/"}));
    const auto navigations = sent_of<WebCommand::Navigate>();
    ASSERT_EQ(navigations.size(), 1U);
    EXPECT_EQ(navigations[0].url, "https://here/");
    EXPECT_EQ(opened().size(), 1U);
}

TEST_F(PageEventsFixture, AnUnavailableViewAnswersEvaluationsAndDropsTheRest) {
    // The second field marks the target unavailable. The evaluation is first registered directly
    // on the view, which gives a real waiting id to answer.
    const WebCommandTarget target{view, true};
    std::vector<std::string> answers;
    webview_eval_with_callback(view, "1",
                               [&](auto result) { answers.push_back(result ? std::string("ok") : result.error()); });
    const std::uint64_t id = sent_of<WebCommand::Evaluate>().at(0).request_id;
    // Drops the recorded Evaluate from the set-up, so the check below sees only what the
    // unavailable target lets through.
    fake->updates.clear();
    // The evaluation must end with an error, or its callback would wait forever. The navigation
    // has no one waiting for an answer and is simply discarded.
    webview_target_send(target, WebCommand{WebCommand::Evaluate{id, "x"}});
    webview_target_send(target, WebCommand{WebCommand::Navigate{"https://a/"}});
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(answers, std::vector<std::string>{"Unsupported: private browsing unavailable"});
}

TEST_F(PageEventsFixture, StateReportsReachTheBindingOncePerBurst) {
    auto& posted = vuro::webview::testing::PostedWork::installed();
    // The queue is shared through installed, so work left by an earlier test has to be removed
    // before counting deliveries.
    posted.clear();
    auto state = std::make_shared<RecordingBinding<NavigationReport>>();
    // The cell keeps only the newest report until the posted delivery runs. Three raises before
    // run_later therefore lead to a single write, holding the last report with progress 1.0 and
    // title A.
    context.state_cell = std::make_shared<LatestValueCell<NavigationReport>>(
        signal_new(std::shared_ptr<Binding<NavigationReport>>(state)));
    raise(-5, fields({"100", "0.10", "https://a/", ""}));
    raise(-5, fields({"100", "0.50", "https://a/", ""}));
    raise(-5, fields({"000", "1.00", "https://a/", "A"}));
    posted.run_later();
    ASSERT_EQ(state->writes.size(), 1U);
    EXPECT_EQ(state->writes[0], (NavigationReport{"https://a/", "A", 1.0, false, false, false}));

    raise(-5, fields({"000", "1.00", "https://a/", "A"}));  // what the binding holds already
    posted.run_later();
    EXPECT_EQ(state->writes.size(), 1U);

    // This report differs from the value the binding holds, so it would be written if the cell
    // were not released before the delivery.
    raise(-5, fields({"100", "0.10", "https://b/", ""}));
    context.state_cell->release();  // the owner went: the delivery never writes
    posted.run_later();
    EXPECT_EQ(state->writes.size(), 1U);
}

}  // namespace
}  // namespace page_events_test
