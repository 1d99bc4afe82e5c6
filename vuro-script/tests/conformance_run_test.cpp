// Conformance runs over small registries with a fake interpreter: the
// report a driver collects, the tests that are set aside, and the actions'
// steps and retries. The run task and the timers are driven by hand.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/json_write.hpp"
#include "vuro/script/conformance_run.hpp"

namespace conformance_run_test {
namespace {

namespace script = vuro::script;
namespace action = vuro::script::action;
using script::RegisteredTest;
using script::TestOutcome;
using vuro::StepReply;

// The application side of a run: a fake interpreter, timers fired by hand
// (only the short ones: a test's time limit never fires unless asked), and
// the spawned run task polled by hand.
struct FakeApp {
    // Read through the host at each request, so a test may replace or clear this list between runs
    // and the next request sees the new one.
    std::vector<RegisteredTest> tests;
    std::vector<std::string> steps;                         // op names, in the order run
    std::map<std::string, std::vector<StepReply>> replies;  // queued replies by op; success when none
    // Delay in milliseconds and the callback. No clock runs here: an entry waits until settle
    // accepts its delay, and one longer than the limit stays queued.
    std::vector<std::pair<std::uint32_t, vuro::OnceFn<void()>>> timers;
    std::vector<vuro::BoxFuture<void>> tasks;
    // One entry for each call of the host's capture hook, so both the order and the number of
    // calls can be checked.
    std::vector<bool> capture;
    // The answer show_page gives for whichever test is asked about; false plays an app without a
    // test host.
    bool has_host = true;
    int pages_cleared = 0;
    // Level by capability code; a code that is not in the map reads as level 0.
    std::map<std::uint8_t, std::uint8_t> levels;

    StepReply run_step(const vuro::Step& step) {
        const std::string op(vuro::ser_step_op_name(step));
        // Recorded before the reply is chosen, so a step that fails and is tried again counts once
        // for each attempt.
        steps.push_back(op);
        // Indexing creates an empty queue for an op that no test set up, and the empty queue then
        // means success. A queue that runs dry behaves the same way, so a test that needs lasting
        // failure has to queue enough replies.
        auto& queue = replies[op];
        if (queue.empty()) return StepReply::success();
        StepReply reply = queue.front();
        queue.erase(queue.begin());
        return reply;
    }

    // Polls the tasks until they finish, firing timers of at most `fire_up_to` ms.
    void settle(std::uint32_t fire_up_to = 1000) {
        // This waker does nothing, so no wake-up is noticed: each round simply polls every
        // remaining task again.
        const vuro::Waker waker = vuro::Waker::noop();
        vuro::Context cx(waker);
        // The round limit turns a task that never finishes into a failed expectation instead of a
        // hang. The longest case below, 51 toggle attempts with a pause between them, fits well
        // inside 200 rounds.
        for (int round = 0; round < 200 && !tasks.empty(); ++round) {
            // A finished task is dropped at once, since a completed future must not be polled
            // again. A task must not spawn another from inside its poll: the push_back would
            // change the vector that is being walked here.
            std::erase_if(tasks, [&](vuro::BoxFuture<void>& task) { return task->poll(cx).is_ready(); });
            // Due callbacks are first moved out of the list and only then called, because a
            // callback may add a timer, which would change the vector during the walk.
            std::vector<vuro::OnceFn<void()>> due;
            std::erase_if(timers, [&](auto& timer) {
                // The delay is only compared with the limit, never waited for: with a limit of
                // 1000, timers of 60 and 900 ms fire in the same round and one of 2500 ms stays.
                if (timer.first > fire_up_to) return false;
                due.push_back(std::move(timer.second));
                return true;
            });
            for (auto& fire : due) fire();
        }
    }
};

// Each hook holds a shared pointer to the same app, so the app lives as long as the installed host
// does and the test can go on changing it after this returns.
std::shared_ptr<FakeApp> install_app() {
    auto app = std::make_shared<FakeApp>();
    script::ConformanceHost host;
    host.tests = [app] { return app->tests; };
    host.capability_level = [app](std::uint8_t code) {
        const auto it = app->levels.find(code);
        return it == app->levels.end() ? std::uint8_t{0} : it->second;
    };
    host.capture = [app](bool on) { app->capture.push_back(on); };
    host.show_page = [app](const RegisteredTest&) { return app->has_host; };
    host.clear_page = [app] { ++app->pages_cleared; };
    host.actions.run_step = [app](vuro::Step step, std::uint32_t) { return app->run_step(step); };
    host.actions.timer = [app](std::uint32_t ms, vuro::OnceFn<void()> fire) {
        app->timers.emplace_back(ms, std::move(fire));
    };
    host.spawn = [app](vuro::BoxFuture<void> task) {
        app->tasks.push_back(std::move(task));
        // With a limit of 0 only timers without delay fire. A run that needs no pause can
        // therefore finish inside the request that started it, while one waiting for a retry is
        // left pending until the test calls settle.
        app->settle(0);  // the executor polls a new task at once
    };
    script::conformance_set_host(std::move(host));
    return app;
}

// Builds a test whose body performs the actions in order and stops at the first failure. It counts
// as a gui test unless the caller sets headless.
RegisteredTest make_test(std::string name, std::vector<script::TestAction> actions) {
    RegisteredTest test;
    test.name = std::move(name);
    test.proves = {"TextLinks"};
    test.body = [actions](script::TestActionDriver driver) -> vuro::BoxFuture<TestOutcome> {
        // The coroutine lambda captures nothing and takes the driver and the list as parameters.
        // Parameters are copied into the coroutine's own frame, while captures would stay in this
        // temporary lambda object, which is gone before the body resumes.
        return vuro::box_future(
            [](script::TestActionDriver d, std::vector<script::TestAction> list) -> vuro::Task<TestOutcome> {
                for (script::TestAction& next : list) {
                    // Moving from the list is fine because it is this call's own copy; the
                    // captured actions stay whole for another run.
                    TestOutcome outcome = co_await d.run(std::move(next));
                    // The failed outcome becomes the test's outcome, and the remaining actions do
                    // not run.
                    if (!outcome) co_return outcome;
                }
                co_return TestOutcome();
            }(driver, actions));
    };
    return test;
}

StepReply shot_reply() {
    StepReply reply = StepReply::success();
    reply.png_base64 = "iVBO";
    return reply;
}

// The report of a finished run, with the caps left out for brevity.
std::string collect_report() {
    // Expects a run that has already finished: the request then hands over its report. If none has
    // finished, the reply has no data and the returned text shows its error in the caller's
    // comparison.
    StepReply reply = script::conformance_run_tests({}, vuro::ShotPolicy::on_failure, std::nullopt);
    EXPECT_TRUE(reply.ok) << reply.error.value_or("");
    if (!reply.data) return "<no data> " + reply.error.value_or("");
    vuro::JsonValue data = *reply.data;
    // The table lists every capability, whatever the tests needed. The snapshot test in
    // conformance_test.cpp expects the same 91, so a new capability changes both numbers.
    EXPECT_EQ(data.find("caps")->as_object().size(), 91u);
    data.set("caps", vuro::JsonValue::object());
    return vuro::json_write(data);
}

// A new thread starts with fresh thread-local state, so nothing kept that way carries over between
// tests. An ASSERT that fails returns only from the body, and the join still waits for its end.
template <class Body>
void on_fresh_thread(Body body) {
    std::thread(body).join();
}

TEST(ConformanceRun, TwoTestsOnePassingOneFailingMakeTheReport) {
    on_fresh_thread([] {
        auto app = install_app();
        app->tests = {make_test("alpha", {action::Tap{"save"}}),
                      make_test("beta", {action::Shot{"before"}, action::Tap{"missing"}})};
        // The first tap waits for its element, so the run is still going after the first request.
        app->replies["tap"] = {StepReply::failure("not mounted yet", true), StepReply::success(),
                               StepReply::failure("no element missing", false)};
        // One image is for beta's own shot and one for the shot taken when beta fails. With a
        // single entry the second request would get a plain success without an image.
        app->replies["screenshot"] = {shot_reply(), shot_reply()};

        // Starting a run is answered like a failure, but a retryable one, so a client keeps asking
        // until the report is ready.
        const StepReply started = script::conformance_run_tests({}, vuro::ShotPolicy::on_failure, 10.0);
        EXPECT_FALSE(started.ok);
        EXPECT_EQ(started.error, "tests running");
        EXPECT_TRUE(started.retryable);
        // Asked again while running, with another filter: the run goes on unchanged.
        EXPECT_EQ(script::conformance_run_tests({"nav_*"}, vuro::ShotPolicy::never, std::nullopt).error,
                  "tests running");
        // Fires alpha's retry pause, after which both tests run to their end.
        app->settle();

        std::string report = collect_report();
        // Timings vary; the rest is exact.
        for (std::size_t at = report.find("\"ms\":"); at != std::string::npos; at = report.find("\"ms\":", at + 1))
            report.replace(at + 5, report.find(',', at) - at - 5, "0");
        // The images are gathered once at the top, each with its test's name, and a test lists
        // only the names of its shots. The message joins the action's label, "tap missing", with
        // the reply's error.
        EXPECT_EQ(report,
                  "{\"caps\":{},\"shots\":[{\"name\":\"before\",\"png_base64\":\"iVBO\",\"test\":\"beta\"},"
                  "{\"name\":\"failed\",\"png_base64\":\"iVBO\",\"test\":\"beta\"}],\"tests\":["
                  "{\"kind\":\"gui\",\"ms\":0,\"name\":\"alpha\",\"proves\":[\"TextLinks\"],"
                  "\"shots\":[],\"verdict\":\"pass\"},"
                  "{\"kind\":\"gui\",\"message\":\"tap missing: no element missing\",\"ms\":0,\"name\":\"beta\","
                  "\"proves\":[\"TextLinks\"],\"shots\":[\"before\",\"failed\"],"
                  "\"verdict\":\"fail\"}]}");
        // Capture is switched on once and off once for the whole run, not for each of the two
        // tests.
        EXPECT_EQ(app->capture, (std::vector<bool>{true, false}));
        EXPECT_EQ(app->pages_cleared, 1);
        // Each test begins with wait_idle. Alpha's tap appears twice because its first reply was
        // retryable; beta's appears once because its failure was final, and the last screenshot is
        // the one taken on failure.
        EXPECT_EQ(app->steps, (std::vector<std::string>{"wait_idle", "tap", "tap", "wait_idle", "screenshot", "tap",
                                                        "screenshot"}));

        // The slot is empty again: the next request starts a new run.
        app->tests.clear();
        // Even an empty registry answers this way at first; its report comes with the following
        // request.
        EXPECT_EQ(script::conformance_run_tests({}, vuro::ShotPolicy::on_failure, std::nullopt).error, "tests running");
        EXPECT_EQ(collect_report(), "{\"caps\":{},\"shots\":[],\"tests\":[]}");
    });
}

TEST(ConformanceRun, TestsSetAsideOrFailingBeforeTheirBody) {
    on_fresh_thread([] {
        auto app = install_app();
        // Only gui tests need the host, so c-gui fails before its empty body while the headless
        // tests still run.
        app->has_host = false;
        app->levels[30] = 2;  // TextLinks
        RegisteredTest needs_links = make_test("a-links", {action::Tap{"x"}});
        needs_links.required_caps = {30};
        RegisteredTest probed = make_test("b-probed", {action::Tap{"x"}});
        // A probe brings its own name and its own level function, so the levels map has no part in
        // this skip.
        probed.probes = {{"Camera", [] { return std::uint8_t{2}; }}};
        RegisteredTest gui = make_test("c-gui", {});
        RegisteredTest headless = make_test("d-headless", {action::Tap{"x"}});
        headless.headless = true;
        RegisteredTest slow = make_test("e-slow", {action::Pause{60}});
        slow.headless = true;
        // Becomes a timer of 2500 ms, exactly the limit given to settle below, which still fires
        // because only longer delays are held back.
        slow.time_limit_secs = 2.5;
        app->tests = {needs_links, probed, gui, headless, slow};

        script::conformance_run_tests({}, vuro::ShotPolicy::never, std::nullopt);
        app->settle(2500);  // fires the slow test's limit, not its 60 s pause
        const StepReply reply = script::conformance_run_tests({}, vuro::ShotPolicy::never, std::nullopt);
        ASSERT_TRUE(reply.data);
        const auto& tests = reply.data->find("tests")->as_array();
        ASSERT_EQ(tests.size(), 5u);
        // Gives a marker for a missing or non-string member, so a wrong report shows up as a
        // readable mismatch.
        const auto field = [&](std::size_t i, const char* key) {
            const vuro::JsonValue* value = tests[i].find(key);
            return value && value->is_string() ? value->as_string() : std::string("<none>");
        };
        EXPECT_EQ(field(0, "verdict"), "skip");
        // A skipped test explains itself under "reason" and a failed one under "message". A
        // required capability is named with the Cap:: prefix, a probe by its bare name.
        EXPECT_EQ(field(0, "reason"), "Cap::TextLinks is Unsupported on this toolkit");
        EXPECT_EQ(field(1, "reason"), "Camera is Unsupported on this toolkit");
        EXPECT_EQ(field(2, "message"),
                  "the app shows no test host: root its test build in `vuro::test_host(..)` (docs/testing.md)");
        EXPECT_EQ(field(3, "verdict"), "pass");
        EXPECT_EQ(field(3, "kind"), "headless");
        EXPECT_EQ(field(4, "message"), "timed out after 2.5 s");
        // Only the headless test's body reached the app; set-aside tests ran nothing.
        EXPECT_EQ(app->steps, (std::vector<std::string>{"tap"}));
    });
}

TEST(ConformanceRun, RepeatedNamesStopBothSteps) {
    on_fresh_thread([] {
        auto app = install_app();
        app->tests = {make_test("same", {}), make_test("same", {})};
        const std::string message = "duplicate conformance test name same; rename one before running";
        EXPECT_EQ(script::conformance_list_tests(), std::unexpected(message));
        const StepReply reply = script::conformance_run_tests({}, vuro::ShotPolicy::never, std::nullopt);
        EXPECT_EQ(reply.error, message);
        // Asking again cannot help while the names clash, unlike the "tests running" reply, so the
        // client is told to stop.
        EXPECT_FALSE(reply.retryable);
        EXPECT_TRUE(app->tasks.empty());

        app->tests = {make_test("one", {})};
        app->tests[0].headless = true;
        // The listing turns codes into names and keeps this order: 0 gives SearchField and 45
        // gives Animation, although Animation sorts first.
        app->tests[0].required_caps = {0, 45};
        EXPECT_EQ(vuro::json_write(*script::conformance_list_tests()),
                  "[{\"kind\":\"headless\",\"name\":\"one\",\"proves\":[\"TextLinks\"],"
                  "\"requires\":[\"SearchField\",\"Animation\"]}]");
    });
}

TEST(ConformanceActions, RetriesNativeChecksAndRecords) {
    on_fresh_thread([] {
        auto app = install_app();
        StepReply busy = StepReply::failure("not mounted yet", true);
        busy.quick_retry = true;
        StepReply unread = StepReply::success();
        // The number 3 is passed over and the repeated "text" is kept, so with the element's id in
        // front the records become "title text", "title text", "title value".
        unread.data =
            vuro::JsonValue(vuro::JsonMap{{"unread", vuro::JsonValue(vuro::JsonArray{"text", "text", 3, "value"})}});
        app->replies["assert_text"] = {busy, busy, StepReply::success()};
        app->replies["assert_native"] = {unread};
        // More failures than the 51 attempts that are made, so the queue never runs dry and turns
        // into a success.
        app->replies["toggle"] = std::vector<StepReply>(60, StepReply::failure("stuck", true));
        app->replies["screenshot"] = {StepReply::success()};  // no image: nothing recorded

        auto records = std::make_shared<script::TestRecords>();
        script::ActionServices services;
        services.run_step = [app](vuro::Step step, std::uint32_t) { return app->run_step(step); };
        services.timer = [app](std::uint32_t ms, vuro::OnceFn<void()> fire) {
            app->timers.emplace_back(ms, std::move(fire));
        };
        const script::TestActionDriver driver(records, services);
        std::vector<TestOutcome> outcomes;
        // Runs one action to its end: the wrapper task awaits the driver's future and stores the
        // outcome. It gets the vector by pointer, as a parameter, so the coroutine does not depend
        // on a capture.
        const auto run = [&](script::TestAction next) {
            app->tasks.push_back(
                vuro::box_future([](vuro::BoxFuture<TestOutcome> f, std::vector<TestOutcome>* out) -> vuro::Task<void> {
                    out->push_back(co_await f);
                }(driver.run(std::move(next)), &outcomes)));
            app->settle();
        };
        // Takes four steps: two busy replies, the success, and then the assert_native that follows
        // a passed text check.
        run(action::AssertText{"title", "Hello"});
        run(action::Shot{"plain"});
        run(action::Toggle{"dark", true});

        // An action still pending when settle gives up would leave this short, so the size is
        // checked before indexing.
        ASSERT_EQ(outcomes.size(), 3u);
        EXPECT_TRUE(outcomes[0]);
        EXPECT_TRUE(outcomes[1]);
        ASSERT_FALSE(outcomes[2]);
        // After the retries are used up, the last reply's error is reported behind the label,
        // which leaves out the wanted state.
        EXPECT_EQ(outcomes[2].error(), "toggle dark: stuck");
        // Retried until the pauses add up to the 5 s budget.
        EXPECT_EQ(std::count(app->steps.begin(), app->steps.end(), "toggle"), 51);
        EXPECT_EQ(app->steps[0], "assert_text");
        EXPECT_EQ(app->steps[3], "assert_native");
        EXPECT_EQ(*records->unread.borrow_mut(), (std::vector<std::string>{"title text", "title text", "title value"}));
        EXPECT_TRUE(records->shots.borrow_mut()->empty());

        EXPECT_EQ(script::test_action_to_step(action::SetValue{"volume", 0.5}),
                  vuro::Step(vuro::step::SetValue{"volume", 0.5}));
        EXPECT_EQ(script::test_action_to_step(action::Hover{"card", std::nullopt}).has_value(), true);
        EXPECT_EQ(script::test_action_label(action::ContextMenu{"row", "Delete"}), "context_menu row Delete");
    });
}

}  // namespace
}  // namespace conformance_run_test
