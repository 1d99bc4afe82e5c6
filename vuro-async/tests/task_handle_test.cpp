/*
 * Work is spawned on a BlockingPool and its outcome, a value or a TaskError, is read back through
 * the TaskHandle, with await_blocking turning polls into a blocking wait. The pool options set up
 * the awkward cases: a start function that refuses, and a single worker kept busy so that later
 * work has to queue.
 */
#include "vuro/async/task_handle.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "wake_probe.hpp"

namespace vuro {
namespace task_handle_test {
namespace {

using namespace std::chrono_literals;
using testing::make_probe;

// Polls `handle` until ready, waiting for wakes in between.
template <class T>
std::expected<T, TaskError> await_blocking(TaskHandle<T>& handle) {
    auto [probe, waker] = make_probe();
    Context cx(waker);
    for (;;) {
        // Taken before the poll, so that a wake arriving right after a pending answer already
        // satisfies the wait below.
        int seen = probe->count();
        Poll<std::expected<T, TaskError>> answer = handle.poll(cx);
        if (answer.is_ready()) return answer.take();
        if (!probe->wait_for_wakes(seen + 1)) ADD_FAILURE() << "task never answered";
    }
}

TEST(SpawnTask, AnswersTheWorkValueOrPanicked) {
    BlockingPool pool(BlockingPool::Options{.max_threads = 2});
    TaskHandle<int> ok = spawn_task(pool, [] { return 41 + 1; });
    // The return type is spelled out because a body without a return statement would deduce void,
    // not the int the handle carries.
    TaskHandle<int> failing = spawn_task(pool, []() -> int { panic("work failed"); });
    EXPECT_EQ(await_blocking(ok), 42);
    EXPECT_EQ(await_blocking(failing), std::unexpected(TaskError::Panicked));

    // The worker that ran the failing work goes on to the next job.
    TaskHandle<std::string> after = spawn_task(pool, [] { return std::string("next"); });
    EXPECT_EQ(await_blocking(after), "next");
}

TEST(SpawnTask, ATaskThatCannotStartAnswersCancelled) {
    // Answering false means no worker thread exists to run the job, so the handle has to be
    // answered without the work.
    BlockingPool pool(BlockingPool::Options{.start_thread = [](OnceFn<void()>) { return false; }});
    bool ran = false;
    TaskHandle<int> handle = spawn_task(pool, [&ran] {
        ran = true;
        return 1;
    });
    EXPECT_EQ(await_blocking(handle), std::unexpected(TaskError::Cancelled));
    EXPECT_FALSE(ran);
}

TEST(SpawnTask, DroppingTheHandleCancelsOnlyWorkThatHasNotStarted) {
    BlockingPool pool(BlockingPool::Options{.max_threads = 1});
    std::mutex lock;
    std::condition_variable changed;
    bool first_started = false, release_first = false, first_done = false;
    std::atomic<bool> second_ran{false};

    // Held in an optional so that reset() can drop the handle at a chosen moment, while the work
    // is still blocked.
    std::optional<TaskHandle<int>> first = spawn_task(pool, [&] {
        std::unique_lock guard(lock);
        first_started = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the test thread take it and set release_first.
        changed.wait(guard, [&] { return release_first; });
        first_done = true;
        changed.notify_all();
        return 1;
    });
    {
        std::unique_lock guard(lock);
        // Without this wait the handle could be dropped before the work began, which would cancel
        // it, and first_done would never be set.
        ASSERT_TRUE(changed.wait_for(guard, 5s, [&] { return first_started; }));
    }
    // Queued behind the running work on the only worker, then dropped.
    {
        TaskHandle<int> second = spawn_task(pool, [&] { return second_ran = true, 2; });
    }
    first.reset();  // dropped while running: the work still finishes
    {
        std::unique_lock guard(lock);
        release_first = true;
        changed.notify_all();
        ASSERT_TRUE(changed.wait_for(guard, 5s, [&] { return first_done; }));
    }
    // An answer from this later job shows that the only worker has moved on from the first, so
    // second_ran is checked without a sleep.
    TaskHandle<int> third = spawn_task(pool, [] { return 3; });
    EXPECT_EQ(await_blocking(third), 3);
    EXPECT_FALSE(second_ran);
}

}  // namespace
}  // namespace task_handle_test
}  // namespace vuro
