/*
 * Checks how lifecycle phases reach their handlers, and the text logged when the app ends.
 * Handlers, warning flags and the closed state of the task executor live in this thread's core
 * state, so the fixture resets them around each test. Phases come in two ways, emitted directly or
 * posted to the tree as events, and both end in the same handlers. The exit line and the memory
 * summary are built from plain values and are tested without a tree.
 */
#include "vuro/core/lifecycle.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/testing/support.hpp"

namespace vuro {
namespace lifecycle_test {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Pending for ever; holds `held` while it lives.
struct Forever {
    // The task holds the only strong reference, so a weak pointer to it shows when the task has
    // been destroyed.
    std::shared_ptr<int> held;
    Poll<void> poll(Context&) { return Pending{}; }
};

class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() { reset(); }
    // The turn service goes before the tree it was installed for. The reset also drops handlers
    // that captured this fixture, which would otherwise point to a destroyed object. The executor
    // is opened again because ending the app closes it.
    ~LifecycleTest() override {
        tree_set_turn_service(TurnService::Lifecycle, {});
        tree_install(nullptr);
        reset();
        tree_core_state().executor_closed = false;
    }
    static void reset() {
        CoreThreadState& state = tree_core_state();
        state.lifecycle_handlers.borrow_mut()->fill({});
        // Each phase is reported only once, so a flag left set would silence the warning in a
        // later test.
        state.lifecycle_warned.fill(false);
    }
    void install() {
        testing::install_fake_tree();
        app_lifecycle_install_turn_service();
    }
    void record(LifecyclePhase phase) {
        on_lifecycle(phase, [this, phase] { seen.emplace_back(lifecycle_phase_name(phase)); });
    }
    // Counts matching records, so two hits within one message count once.
    static std::size_t count(const LogCapture& log, std::string_view needle) {
        std::size_t found = 0;
        for (const auto& record : log.records()) found += record.message.find(needle) != std::string::npos;
        return found;
    }

    std::vector<std::string> seen;
};

TEST_F(LifecycleTest, PhasesReachTheirHandlersInTheOrderTheyAreEmitted) {
    // Records every phase but the last in the enum's order.
    for (std::size_t i = 0; i < kLifecyclePhases - 1; ++i) record(static_cast<LifecyclePhase>(i));
    // Emitted before a tree exists, which must already work.
    app_lifecycle_emit(LifecyclePhase::WillLaunch);
    install();
    app_lifecycle_emit(LifecyclePhase::DidLaunch);
    // Activation arrives from the toolkit as queued events.
    tree_post_node_event(kNoNodePacked, PieceEvent::Lifecycle{2});
    // The toolkit's numbers 2 and 3 come out as DidBecomeActive and WillResignActive, and repeats
    // are not merged.
    tree_post_node_event(kNoNodePacked, PieceEvent::Lifecycle{3});
    tree_post_node_event(kNoNodePacked, PieceEvent::Lifecycle{2});

    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    EXPECT_NE(app_spawn_local(Forever{std::move(held)}), 0U);
    // Registered after the recorder for the same phase, so it adds its entry second. It finds the
    // tasks already gone.
    on_lifecycle(LifecyclePhase::WillTerminate,
                 [&] { seen.push_back(watch.expired() ? "tasks gone" : "tasks alive"); });
    app_lifecycle_emit(LifecyclePhase::WillTerminate);

    EXPECT_THAT(seen, ElementsAre("WillLaunch", "DidLaunch", "DidBecomeActive", "WillResignActive", "DidBecomeActive",
                                  "WillTerminate", "tasks gone"));
    // After termination a spawn is refused, which the id 0 tells the caller.
    EXPECT_EQ(app_spawn_local(Forever{}), 0U);
}

TEST_F(LifecycleTest, AFailingHandlerIsContainedAndTheOthersStillRun) {
    LogCapture log;
    on_lifecycle(LifecyclePhase::DidLaunch, [] { panic("boom"); });
    on_lifecycle(LifecyclePhase::DidLaunch, [&] {
        seen.emplace_back("second");
        // Registered during the dispatch: runs from the next one on.
        on_lifecycle(LifecyclePhase::DidLaunch, [&] { seen.emplace_back("late"); });
    });
    app_lifecycle_emit(LifecyclePhase::DidLaunch);
    EXPECT_THAT(seen, ElementsAre("second"));
    EXPECT_TRUE(
        log.contains("an on_lifecycle(DidLaunch) handler panicked and was contained \u2014 the app continues."));
    // The second run registers one more late handler, which does not run in that dispatch either,
    // so "late" appears only once.
    app_lifecycle_emit(LifecyclePhase::DidLaunch);
    EXPECT_THAT(seen, ElementsAre("second", "second", "late"));
}

TEST_F(LifecycleTest, PhasesTheBackendNeverDeliversAreReportedOncePerPhase) {
    LogCapture log;
    on_lifecycle(LifecyclePhase::DidReceiveMemoryWarning, [] {});
    on_lifecycle(LifecyclePhase::DidEnterBackground, [] {});
    on_lifecycle(LifecyclePhase::DidBecomeActive, [] {});
    EXPECT_EQ(count(log, "never delivers"), 0U);  // no tree yet

    install();
    // Catches up on the handlers registered while there was no backend to ask.
    app_lifecycle_check_registered();
    on_lifecycle(LifecyclePhase::DidReceiveMemoryWarning, [] {});
    // The memory warning and background phases count once each. The repeated registration adds
    // nothing, and DidBecomeActive is a phase the backend does deliver.
    EXPECT_EQ(count(log, "never delivers"), 2U);
    EXPECT_TRUE(log.contains("an `on_lifecycle(DidReceiveMemoryWarning)` handler was registered"));
}

TEST(ExitLineTest, TheExitLineSumsTheRunUp) {
    const auto launched = std::chrono::steady_clock::time_point(100s);
    struct Case {
        std::optional<LaunchRecord> record;
        std::chrono::seconds uptime;
        std::optional<std::uint64_t> memory;
        std::optional<std::string> env_version;
        std::string line;
    };
    // The environment's version is used only when the record has none; an empty version in the
    // record hides it. Hours run on past a day, so 90061 s is 25:01:01, and a megabyte is
    // 1,000,000 bytes.
    const Case cases[] = {
        {LaunchRecord{"Pellix", "2.0.0", launched}, 307s, 183'420'000, "9",
         "Clean exit for Pellix v2.0.0 (release) after 00:05:07. Memory usage: 183.42 MB"},
        {LaunchRecord{"", std::nullopt, launched}, 90061s, std::nullopt, "3.1",
         "Clean exit for the app v3.1 (release) after 25:01:01. Memory usage: unknown"},
        {LaunchRecord{"", "", launched}, 5s, 1'000, "3.1",
         "Clean exit for the app (release) after 00:00:05. Memory usage: 0.00 MB"},
        {std::nullopt, 5s, 2'500'000, std::nullopt,
         "Clean exit for the app (release) after an unknown time. Memory usage: 2.50 MB"},
        {LaunchRecord{"x", std::nullopt, launched}, 360'000s, 0, std::nullopt,
         "Clean exit for x (release) after 100:00:00. Memory usage: 0.00 MB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app_exit_line(c.record, launched + c.uptime, c.memory, c.env_version), c.line);
    }
}

TEST(MemoryProfileTest, SamplesSumUpAndFailedQueriesCountAsMissing) {
    MemoryProfile profile;
    app_memory_profile_add(profile, std::nullopt);
    EXPECT_EQ(
        app_memory_profile_summary(profile),
        "Memory profile: min unknown MB, max unknown MB, avg unknown MB, end unknown MB (0 samples; 1s interval)");

    app_memory_profile_add(profile, 150'100'000);
    app_memory_profile_add(profile, 201'770'000);
    app_memory_profile_add(profile, 183'420'000);
    EXPECT_EQ(app_memory_profile_summary(profile),
              "Memory profile: min 150.10 MB, max 201.77 MB, avg 178.43 MB, end 183.42 MB (3 samples; 1s interval)");
    // A failed query leaves the count, range and average as they were, (150.10 + 201.77 + 183.42)
    // / 3 = 178.43, and only makes the end value unknown.
    app_memory_profile_add(profile, std::nullopt);
    EXPECT_EQ(app_memory_profile_summary(profile),
              "Memory profile: min 150.10 MB, max 201.77 MB, avg 178.43 MB, end unknown MB (3 samples; 1s interval)");

    EXPECT_GT(app_working_set().value_or(0), 0U);
}

// The process's one exit; the exit flag is never cleared.
TEST_F(LifecycleTest, ExitRunsOncePerProcessAndLogsTheCleanExitLine) {
    // The clean exit line needs Info to be logged. The old level is put back before the checks, as
    // a failed ASSERT would leave the test early.
    const Level previous = max_level();
    set_max_level(Level::Info);
    testing::ScopedEnv env;
    env.unset("VURO_MEMORY_PROFILE");
    app_record_launch("Pellix", "1.2");
    LogCapture log;
    record(LifecyclePhase::DidExit);
    app_lifecycle_emit(LifecyclePhase::DidExit);
    // The second emission must neither call the handler again nor log another line.
    app_lifecycle_emit(LifecyclePhase::DidExit);
    set_max_level(previous);

    EXPECT_THAT(seen, ElementsAre("DidExit"));
    EXPECT_TRUE(tree_core_state().executor_closed);
    ASSERT_EQ(count(log, "Clean exit for"), 1U);
    // The last digit of the seconds is left out, so the test may take up to nine seconds.
    EXPECT_TRUE(log.contains("Clean exit for Pellix v1.2 (release) after 00:00:0"));
    EXPECT_FALSE(log.contains("Memory profile"));
    EXPECT_EQ(app_launch_record()->name, "Pellix");
}

}  // namespace
}  // namespace lifecycle_test
}  // namespace vuro
