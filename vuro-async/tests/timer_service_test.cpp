#include "vuro/async/timer_service.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vuro/async/thread.hpp"

namespace vuro {
namespace timer_service_test {
namespace {

using namespace std::chrono_literals;

// Records what fired, in order, and lets the test wait for a count.
struct FiredLog {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
    std::vector<std::string> thread_names;

    // Notifies under the lock: the test may destroy the log as soon as it sees the count.
    void fire(std::string name) {
        std::lock_guard guard(lock);
        names.push_back(std::move(name));
        threads.push_back(std::this_thread::get_id());
        thread_names.push_back(current_thread_name());
        changed.notify_all();
    }
    bool wait_for(std::size_t n) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, [&] { return names.size() >= n; });
    }
};

// A clock that stands still until the test moves it.
struct ManualTime {
    std::atomic<TimerService::Instant> now{TimerService::Instant{} + 1000h};
    TimerService::NowFn fn() {
        return [this] { return now.load(); };
    }
    void advance(std::chrono::nanoseconds d) {
        now.store(now.load() + std::chrono::duration_cast<TimerService::Instant::duration>(d));
    }
};

TEST(TimerService, FiresByDeadlineThenIdAndSkipsCancelled) {
    ManualTime time;
    TimerService timers(time.fn());
    FiredLog log;
    std::uint64_t t1 = timers.schedule(30ms, [&] { log.fire("t1"); });
    std::uint64_t t2 = timers.schedule(10ms, [&] { log.fire("t2"); });
    std::uint64_t t3 = timers.schedule(10ms, [&] { log.fire("t3"); });
    std::uint64_t t4 = timers.schedule(20ms, [&] { log.fire("t4"); });
    std::uint64_t t5 = timers.schedule(5ms, [&] { log.fire("t5"); });
    EXPECT_EQ(t1, 1u);
    EXPECT_EQ(t5, 5u);
    EXPECT_LT(t2, t3);
    (void)t4;

    timers.cancel(t5);
    timers.cancel(t5);
    timers.cancel(999);
    time.advance(1s);
    timers.poke();

    ASSERT_TRUE(log.wait_for(4));
    // t5's heap entry comes due first and is passed over silently.
    std::this_thread::sleep_for(20ms);
    std::lock_guard guard(log.lock);
    EXPECT_EQ(log.names, (std::vector<std::string>{"t2", "t3", "t4", "t1"}));
}

TEST(TimerService, RunsOnItsOwnThreadAndCallbacksMayScheduleMore) {
    TimerService timers;
    FiredLog log;
    std::uint64_t first = timers.schedule(0ns, [&] {
        log.fire("first");
        timers.schedule(-5ms, [&] { log.fire("second"); });
    });
    ASSERT_TRUE(log.wait_for(2));
    timers.cancel(first);  // already fired: nothing happens
    std::lock_guard guard(log.lock);
    EXPECT_EQ(log.names, (std::vector<std::string>{"first", "second"}));
    EXPECT_NE(log.threads[0], std::this_thread::get_id());
    EXPECT_EQ(log.thread_names[0], "vuro-timers");
}

TEST(TimerService, AStoppingCallbackDoesNotStopTheThread) {
    TimerService timers;
    FiredLog log;
    timers.schedule(0ns, [] { throw std::runtime_error("boom"); });
    timers.schedule(0ns, [&] { log.fire("after"); });
    EXPECT_TRUE(log.wait_for(1));
}

}  // namespace
}  // namespace timer_service_test
}  // namespace vuro
