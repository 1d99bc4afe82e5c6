/*
 * Checks the ways work is put off until later: posters that hand callables to a host loop, the
 * timer queue, the spawner, triggers and once slots. The posters are process-wide, so their first
 * test must see the state before any installation, while the spawner and trigger tests run on
 * fresh threads. The timer tests share one thread and its queue, so each runs everything it
 * scheduled before the locals its callbacks refer to go away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support.hpp"

namespace post_test {
namespace {

using namespace vuro;
using rx_test::count_flush_requests;
using rx_test::on_fresh_thread;
using rx_test::stop_of;

constexpr TimerInstant kFarFuture = TimerInstant::max();

// The posters are process-wide and filled once, so every check of them lives
// in this one test: before installation, installation, and a second one.
TEST(Posters, StopUntilInstalledThenForwardFromAnyThread) {
    EXPECT_FALSE(reactive_poster_installed());
    auto main_stop = stop_of([] { post_main([] {}); });
    ASSERT_TRUE(main_stop);
    EXPECT_EQ(main_stop->message(), "vuro-reactive: no main poster installed (backend not started)");
    auto delayed_stop = stop_of([] { post_delayed(5, [] {}); });
    ASSERT_TRUE(delayed_stop);
    EXPECT_EQ(delayed_stop->message(), "vuro-reactive: no delayed poster installed (backend not started)");

    // Static because the installed posters cannot be replaced and stay callable after this body
    // returns; locals would leave them writing to dead objects.
    static std::deque<OnceFn<void()>> queue;
    static std::vector<std::uint32_t> delays;
    EXPECT_TRUE(reactive_install_main_poster([](OnceFn<void()> f) { queue.push_back(std::move(f)); }));
    // A refused installation returns false and leaves the first poster in use; this one would
    // report a failure if it were ever called.
    EXPECT_FALSE(reactive_install_main_poster([](OnceFn<void()>) { ADD_FAILURE() << "second poster used"; }));
    EXPECT_TRUE(reactive_install_delayed_poster([](std::uint32_t ms, OnceFn<void()> due) {
        delays.push_back(ms);
        queue.push_back(std::move(due));
    }));
    bool seen_elsewhere = false;
    // Joining before the check makes the other thread's write to the flag visible here without a
    // race.
    std::thread([&] { seen_elsewhere = reactive_poster_installed(); }).join();
    EXPECT_TRUE(seen_elsewhere);

    std::vector<std::string> log;
    post_main([&] { log.push_back("main"); });
    post_delayed(0, [&] { log.push_back("delayed"); });
    // A delay of 0 still goes through the delayed poster with its value unchanged, not through the
    // main one.
    EXPECT_EQ(delays, (std::vector<std::uint32_t>{0}));
    while (!queue.empty()) {
        auto f = std::move(queue.front());
        queue.pop_front();
        f();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"main", "delayed"}));
}

// A detached thread (a database worker's late reply) may post while the
// process exits, after the statics made later than its own are gone. The
// child is a fresh run of this test alone, so the posters are first made in
// it, after the object whose destruction posts.
TEST(Posters, APostWhileTheProcessExitsStillReachesThePoster) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        struct PostsAtExit {
            ~PostsAtExit() {
                post_main([] {});
                std::_Exit(1);  // not delivered
            }
        };
        static PostsAtExit posts_at_exit;
        auto delivered = std::make_shared<int>(0);
        reactive_install_main_poster([delivered](OnceFn<void()>) { std::_Exit(*delivered); });
        // std::exit runs static destructors but does not unwind locals, so the destructor above
        // picks the exit code: 0 if the poster ran, 1 if post_main returned without it. Code 2
        // would mean the destructor never ran.
        std::exit(2);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// The two 50 ms timers tie or nearly tie, and scheduling order decides between them. Calling the
// second handle uses its own deadline as the limit, which covers the first timer but not the 60000
// ms one.
TEST(Timers, RunInDeadlineThenSchedulingOrder) {
    std::vector<std::string> log;
    auto late = reactive_timer_schedule(60000, [&] { log.push_back("late"); });
    auto first = reactive_timer_schedule(50, [&] { log.push_back("first"); });
    auto second = reactive_timer_schedule(50, [&] { log.push_back("second"); });
    second();  // fired early: still runs everything due by its own deadline
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    first();  // finds nothing left
    EXPECT_EQ(log.size(), 2u);
    // Empties the queue: the late callback refers to this test's log and must not stay behind for
    // a later test.
    reactive_timers_run_due(kFarFuture);
    EXPECT_EQ(log.back(), "late");
}

TEST(Timers, ATimerScheduledByARunningTimerRunsInTheSameCallWhenDue) {
    std::vector<std::string> log;
    OnceFn<void()> later_due;
    reactive_timer_schedule(0, [&] {
        log.push_back("outer");
        reactive_timer_schedule(0, [&] { log.push_back("inner now"); });
        later_due = reactive_timer_schedule(60000, [&] { log.push_back("inner later"); });
    });
    // The 10 second limit lies between the two inner delays: the one of 0 ms is due within this
    // call, the one of 60000 ms stays queued.
    reactive_timers_run_due(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner now"}));
    later_due();  // its deadline is the limit: it runs
    EXPECT_EQ(log.back(), "inner later");
}

TEST(Timers, AFailingTimerLeavesTheRestQueued) {
    std::vector<std::string> log;
    reactive_timer_schedule(0, [] { panic("timer failed"); });
    auto due = reactive_timer_schedule(0, [&] { log.push_back("kept"); });
    // The limit is the clock's epoch, yet the failing timer runs: one whose deadline has already
    // passed is due whatever the limit.
    EXPECT_TRUE(stop_of([&] { reactive_timers_run_due(TimerInstant{}); }));
    EXPECT_TRUE(log.empty());
    // The failed timer was taken off the queue before it ran, so this call reaches the next one
    // instead of failing again.
    due();
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
}

TEST(Spawner, StopsWithoutOneAndHandsBackTheCancelHandle) {
    on_fresh_thread([] {
        // Holds in both runs of the body, although the first run installs a spawner: an
        // installation counts for its own thread only.
        auto stop = stop_of([] { reactive_spawn(box_future(poll_fn([](Context&) { return Poll<void>::ready(); }))); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->message(), "vuro-reactive: no spawner installed (backend not started)");
        int spawned = 0;
        bool cancelled = false;
        reactive_set_spawner([&](BoxFuture<void> future) -> OnceFn<void()> {
            spawned += 1;
            auto waker = Waker::noop();
            Context cx(waker);
            EXPECT_TRUE(future->poll(cx).is_ready());
            return [&cancelled] { cancelled = true; };
        });
        auto cancel = reactive_spawn(box_future(poll_fn([](Context&) { return Poll<void>::ready(); })));
        EXPECT_EQ(spawned, 1);
        // The handle is the very closure the spawner returned, so calling it sets the flag;
        // spawning alone does not.
        cancel();
        EXPECT_TRUE(cancelled);
    });
}

TEST(Triggers, NotificationsRerunReadersAndRequestOneFlush) {
    on_fresh_thread([] {
        auto calls = count_flush_requests();
        const OwnerKey owner = reactive_owner_new();
        Trigger t = with_owner(owner, [] { return reactive_trigger_new(); });
        int runs = 0;
        // Made outside the owner, so it outlives the disposal below. An unchanged run count at the
        // end therefore comes from the dead trigger, not from a dead effect.
        reactive_effect_new(
            [&] {
                reactive_track(t.key);
                runs += 1;
            },
            0);
        reactive_trigger_notify(t);
        reactive_trigger_notify(t);
        EXPECT_EQ(*calls, 1);
        EXPECT_EQ(runs, 1);
        reactive_flush_now();
        EXPECT_EQ(runs, 2);
        reactive_owner_dispose(owner);
        reactive_trigger_notify(t);  // disposed: nothing happens
        EXPECT_EQ(*calls, 1);
        reactive_flush_now();
        EXPECT_EQ(runs, 2);
    });
}

TEST(OnceSlots, FireAdvancesTheGenerationAndCallsTheStoredCallableOnce) {
    DeferredOnceSlot slot;
    EXPECT_EQ(reactive_deferred_once_fire(slot), 1u);
    int calls = 0;
    auto replaced = std::make_shared<int>(0);
    slot.arm([replaced] { ADD_FAILURE() << "a replaced callable must not run"; });
    slot.arm([&] { calls += 1; });
    // Back to 1, the test's own reference: arming again destroys the earlier callable at once
    // instead of keeping it until the slot fires.
    EXPECT_EQ(replaced.use_count(), 1);
    EXPECT_EQ(reactive_deferred_once_fire(slot), 2u);
    // The callable left the slot on the previous fire, yet an empty slot still advances its
    // generation, here from 2 to 3.
    EXPECT_EQ(reactive_deferred_once_fire(slot), 3u);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace post_test
