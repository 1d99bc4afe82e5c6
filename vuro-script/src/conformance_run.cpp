/*
 * Runs registered tests one after another in a spawned task and gathers a report for a caller that
 * asks repeatedly. The first conformance_run_tests call starts run_loop and answers that tests are
 * running; later calls get the same answer until the loop sets finished, and the next one takes
 * the report and frees the slot. A kept test that is neither a repeated name nor set aside runs as
 * run_test under a ConformanceGuard. The app is reached through a ConformanceHost, by default the
 * one built over the core tree.
 */
#include "vuro/script/conformance_run.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include <fmt/format.h>

#include "vuro/base/panic.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/conformance.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/script/conformance_caps.hpp"
#include "vuro/script/conformance_filter.hpp"
#include "vuro/script/support.hpp"

namespace vuro::script {
namespace {

constexpr double kDefaultCaseTimeoutSecs = 30;

// Shared between the thread's slot and the loop: the loop fills report and sets finished last, and
// the report is handed out only once finished is true.
struct ConformanceRun {
    RefCell<ConformanceReport> report;
    bool finished = false;
};

struct RunnerThread {
    std::optional<ConformanceHost> host;
    std::shared_ptr<ConformanceRun> slot;
};

// Host and slot are per thread, so a run's report can be collected only from the thread that
// started it.
RunnerThread& runner_thread() {
    thread_local RunnerThread thread;
    return thread;
}

const ConformanceHost& host() {
    RunnerThread& thread = runner_thread();
    if (!thread.host) thread.host = conformance_core_host();
    return *thread.host;
}

std::optional<std::string> registration_problem(const ConformanceHost& h) {
    // A host's own check replaces the scan for equal names rather than adding to it.
    if (h.check) return h.check();
    return conformance_duplicate_check(h.tests ? h.tests() : std::vector<RegisteredTest>());
}

std::uint8_t level_of(const ConformanceHost& h, std::uint8_t code) {
    return h.capability_level ? h.capability_level(code) : 0;
}

std::vector<std::string> collapse_repeats(std::vector<std::string> list) {
    // std::unique drops only neighbours: a, a, b, a becomes a, b, a.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// Shows the page, lets it settle and takes the initial shots, then runs the body.
Task<TestOutcome> run_test(RegisteredTest test, TestActionDriver driver, ConformanceHost h) {
    if (!test.headless) {
        if (!h.show_page || !h.show_page(test))
            co_return std::unexpected(std::string(
                "the app shows no test host: root its test build in `vuro::test_host(..)` (docs/testing.md)"));
        if (h.drain) h.drain();
        BoxFuture<TestOutcome> wait_idle = driver.run(action::WaitIdle{});
        TestOutcome idle = co_await wait_idle;
        if (!idle) co_return idle;
        // Asked only after the page has settled, so a panic raised while it settles fails the test
        // before any initial shot is requested.
        if (h.take_page_panic)
            if (std::optional<std::string> panic_text = h.take_page_panic())
                co_return std::unexpected("the page panicked: " + *panic_text);
        for (const std::string& name : test.initial_shots) {
            BoxFuture<TestOutcome> pending = driver.run(action::Shot{name});
            TestOutcome shot = co_await pending;
            if (!shot) co_return shot;
        }
    }
    if (!test.body) co_return TestOutcome();
    BoxFuture<TestOutcome> body = test.body(driver);
    TestOutcome outcome = co_await body;
    co_return outcome;
}

// Gives the reason to skip a test without showing its page or running its body. Required
// capabilities come before probes, and the first unsupported one supplies the text.
std::optional<std::string> set_aside(const RegisteredTest& test, const ConformanceHost& h) {
    for (const std::uint8_t code : test.required_caps) {
        if (level_of(h, code) != kCapUnsupported) continue;
        const std::string_view name = code < kCapNames.size() ? kCapNames[code] : std::string_view("?");
        return fmt::format("Cap::{} is Unsupported on this toolkit", name);
    }
    for (const auto& [name, probe] : test.probes)
        if (probe && probe() == kCapUnsupported) return fmt::format("{} is Unsupported on this toolkit", name);
    return std::nullopt;
}

// Returns the first kind the test claims to prove that the host also lists as a placeholder:
// `kind:slider` is looked up as `slider`.
std::optional<std::string> placeholder_kind(const RegisteredTest& test, const ConformanceHost& h) {
    if (!h.placeholder_kinds) return std::nullopt;
    const std::vector<std::string> drawn = h.placeholder_kinds();
    for (const std::string& proof : test.proves) {
        if (!proof.starts_with("kind:")) continue;
        const std::string kind = proof.substr(5);
        if (std::ranges::find(drawn, kind) != drawn.end()) return kind;
    }
    return std::nullopt;
}

// Parameters are taken by value because the coroutine outlives the call that creates it; the
// copied host also keeps a run in progress unaffected by a later conformance_set_host.
Task<void> run_loop(std::optional<double> case_timeout_secs, std::vector<std::string> filter,
                    std::shared_ptr<ConformanceRun> run, ShotPolicy policy, ConformanceHost h) {
    std::vector<RegisteredTest> kept;
    for (RegisteredTest& test : h.tests ? h.tests() : std::vector<RegisteredTest>())
        if (conformance_filter_matches(filter, test.name)) kept.push_back(std::move(test));

    bool reached_gui = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const RegisteredTest& test = kept[i];
        ConformanceTestRecord record = conformance_test_record_new(test);
        std::vector<ConformanceShot> shots;
        // Only earlier kept tests are compared, so with a, b, a the first a goes ahead and the
        // third entry fails. This matters when a host's own check lets equal names through.
        const bool duplicate = std::any_of(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                                           [&](const RegisteredTest& earlier) { return earlier.name == test.name; });
        if (!duplicate) reached_gui = reached_gui || !test.headless;
        if (duplicate) {
            record.verdict = ConformanceVerdict::fail;
            record.message = fmt::format("two #[vuro::test] functions are named {}; rename one", test.name);
        } else if (std::optional<std::string> reason = set_aside(test, h)) {
            record.verdict = ConformanceVerdict::skip;
            record.reason = std::move(reason);
        } else {
            const auto start = std::chrono::steady_clock::now();
            auto records = std::make_shared<TestRecords>();
            const TestActionDriver driver(records, h.actions);
            std::optional<double> limit;
            // A case timeout of 0 or less removes the limit, even a test's own. Otherwise the
            // test's own limit wins, then the case timeout, then 30: a caller's 10 with a test's
            // 60 gives 60.
            if (!case_timeout_secs || *case_timeout_secs > 0)
                limit = test.time_limit_secs.value_or(case_timeout_secs.value_or(kDefaultCaseTimeoutSecs));
            ConformanceGuard guarded(box_future(run_test(test, driver, h)), limit, h.actions.timer);
            const TestOutcome outcome = co_await guarded;
            // Reads the clock when called, so a failing test's time includes the wait for its
            // `failed` shot when one is requested.
            const auto elapsed_ms = [&] {
                return static_cast<std::uint64_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count());
            };
            // Asked after the run, and stronger than its outcome: a test whose kind was a
            // placeholder is skipped even if it failed, and its message and shots are not
            // recorded.
            if (std::optional<std::string> kind = placeholder_kind(test, h)) {
                record.verdict = ConformanceVerdict::skip;
                record.reason = fmt::format("no {} renderer on this toolkit", *kind);
                record.ms = elapsed_ms();
            } else {
                if (!outcome) {
                    record.verdict = ConformanceVerdict::fail;
                    record.message = outcome.error();
                    // The picture of the failure is a courtesy: its own failure is not the test's.
                    if (policy != ShotPolicy::never) {
                        BoxFuture<TestOutcome> shot = driver.run(action::Shot{"failed"});
                        static_cast<void>(co_await shot);
                    }
                }
                record.ms = elapsed_ms();
                record.native_unread = collapse_repeats(*records->unread.borrow_mut());
                // on_failure drops the shots of a passing test, including its initial ones; never
                // drops them all.
                const bool keep = policy == ShotPolicy::always || (policy == ShotPolicy::on_failure && !outcome);
                if (keep) {
                    for (auto& [name, png] : *records->shots.borrow_mut()) {
                        record.shots.push_back(name);
                        shots.push_back(ConformanceShot{test.name, name, runner_base64_encode(png)});
                    }
                }
            }
        }
        // Borrowed after the iteration's last co_await, so the borrow is not held while the loop
        // is suspended.
        auto report = run->report.borrow_mut();
        std::ranges::move(shots, std::back_inserter(report->shots));
        report->tests.push_back(std::move(record));
    }
    if (reached_gui && h.clear_page) h.clear_page();
    if (h.capture) h.capture(false);
    // Set last: a caller that sees it may take the report and start another run, so the page and
    // capture must be finished with by then.
    run->finished = true;
}

RegisteredTest from_core_case(ConformanceTestCase test_case) {
    RegisteredTest test;
    test.name = test_case.name;
    for (const ConformanceAnnotation& annotation : test_case.annotations)
        if (annotation.kind) test.probes.emplace_back(annotation.text, ConformanceProbe(annotation.kind));
    if (test_case.setup) {
        test.body = [setup = test_case.setup](TestActionDriver) -> BoxFuture<TestOutcome> {
            // The future is a parameter, not a capture, because this lambda object dies at the end
            // of the statement while the coroutine frame keeps its parameters.
            return box_future([](BoxFuture<void> future) -> Task<TestOutcome> {
                co_await future;
                co_return TestOutcome();
            }(setup()));
        };
    }
    return test;
}

}  // namespace

ConformanceHost conformance_core_host() {
    ConformanceHost h;
    h.tests = [] {
        std::vector<RegisteredTest> tests;
        for (ConformanceTestCase& test_case : tree_conformance_tests())
            tests.push_back(from_core_case(std::move(test_case)));
        return tests;
    };
    h.check = []() -> std::optional<std::string> {
        if (std::optional<std::string> name = tree_conformance_duplicate_name())
            return fmt::format("duplicate conformance test name {}; rename one before running", *name);
        return std::nullopt;
    };
    h.capability_level = [](std::uint8_t code) { return tree_capability_level(code); };
    h.capture = [](bool on) { tree_conformance_capture(on); };
    h.show_page = [](const RegisteredTest& test) {
        // Only the name is passed on; from_core_case has already turned the case's setup and
        // annotations into the body and probes.
        ConformanceTestCase test_case;
        test_case.name = test.name;
        return tree_conformance_begin(std::move(test_case));
    };
    h.take_page_panic = [] { return tree_conformance_take_page_panic(); };
    h.clear_page = [] { tree_conformance_end(); };
    h.drain = [] { reactive_drain(); };
    h.spawn = [](BoxFuture<void> task) { static_cast<void>(app_spawn_main_task(std::move(task))); };
    return h;
}

void conformance_set_host(ConformanceHost h) { runner_thread().host = std::move(h); }

// Leaves the verdict at its initial value, which is what a passing test keeps: run_loop assigns
// only fail and skip.
ConformanceTestRecord conformance_test_record_new(const RegisteredTest& test) {
    ConformanceTestRecord record;
    record.name = test.name;
    record.kind = test.headless ? ConformanceTestKind::headless : ConformanceTestKind::gui;
    record.proves = test.proves;
    return record;
}

JsonValue conformance_test_description(const RegisteredTest& test) {
    JsonArray proves(test.proves.begin(), test.proves.end());
    JsonArray required;
    for (const std::uint8_t code : test.required_caps)
        required.emplace_back(code < kCapNames.size() ? kCapNames[code] : std::string_view("?"));
    JsonMap description{{"kind", test.headless ? "headless" : "gui"},
                        {"name", test.name},
                        {"proves", JsonValue(std::move(proves))},
                        {"requires", JsonValue(std::move(required))}};
    return JsonValue(description);
}

// Reports the repeat that completes first: for a, b, b, a it names b.
std::optional<std::string> conformance_duplicate_check(std::span<const RegisteredTest> tests) {
    for (std::size_t i = 0; i < tests.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (tests[j].name == tests[i].name)
                return fmt::format("duplicate conformance test name {}; rename one before running", tests[i].name);
    return std::nullopt;
}

// The arguments count only on the call that starts a run; calls that find one running or collect
// its report ignore them. A registration problem is reported ahead of either.
StepReply conformance_run_tests(std::vector<std::string> filter, ShotPolicy shots,
                                std::optional<double> case_timeout_secs) {
    const ConformanceHost& h = host();
    if (std::optional<std::string> problem = registration_problem(h)) return StepReply::failure(*problem, false);
    RunnerThread& thread = runner_thread();
    if (thread.slot && !thread.slot->finished) return StepReply::failure("tests running", true);
    if (thread.slot) {
        // Emptying the slot means a report is handed out once; the next call starts a new run.
        const std::shared_ptr<ConformanceRun> run = std::exchange(thread.slot, nullptr);
        const ConformanceReport report = std::exchange(*run->report.borrow_mut(), ConformanceReport{});
        StepReply reply = StepReply::success();
        reply.data = conformance_report_to_json(report);
        return reply;
    }
    auto run = std::make_shared<ConformanceRun>();
    run->report.borrow_mut()->caps = conformance_caps_snapshot([&h](std::uint8_t code) { return level_of(h, code); });
    thread.slot = run;
    if (h.capture) h.capture(true);
    BoxFuture<void> loop = box_future(run_loop(case_timeout_secs, std::move(filter), run, shots, h));
    if (h.spawn) {
        h.spawn(std::move(loop));
    } else {
        static_cast<void>(app_spawn_main_task(std::move(loop)));
    }
    // The starting call returns no results, even if the spawner ran the loop to its end at once.
    return StepReply::failure("tests running", true);
}

// Lists the registered tests unfiltered, and does not look at the slot, so a run in progress does
// not change the answer's form.
std::expected<JsonValue, std::string> conformance_list_tests() {
    const ConformanceHost& h = host();
    if (std::optional<std::string> problem = registration_problem(h)) return std::unexpected(*problem);
    JsonArray list;
    for (const RegisteredTest& test : h.tests ? h.tests() : std::vector<RegisteredTest>())
        list.push_back(conformance_test_description(test));
    return JsonValue(std::move(list));
}

}  // namespace vuro::script
