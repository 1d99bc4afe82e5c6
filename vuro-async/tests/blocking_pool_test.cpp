/*
 * Checks the pool's thread limit, idle retirement, failed thread starts and job order with real
 * threads. Gate holds jobs inside their workers so that the counts stand still while a test reads
 * them. Where no notification exists, eventually polls instead.
 */
#include "vuro/async/blocking_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vuro/async/thread.hpp"

namespace vuro {
namespace blocking_pool_test {
namespace {

using namespace std::chrono_literals;

// Jobs wait at the gate until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    // Counts arrivals and never goes down, so it shows how many jobs have started.
    int waiting = 0;
    std::vector<int> finished;

    // Announces the arrival before blocking, so a test can tell that a worker is occupied. The
    // wait gives up the lock, which lets other jobs arrive too.
    void pass(int job) {
        std::unique_lock guard(lock);
        ++waiting;
        changed.notify_all();
        changed.wait(guard, [&] { return open; });
        finished.push_back(job);
        changed.notify_all();
    }
    void release() {
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
    // The condition runs with the gate's lock held, so it may read the fields directly but must
    // not call pass or release. False means it still failed after 5 s.
    bool wait_until(const std::function<bool()>& done) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, done);
    }
};

// Polls 500 times at 10 ms, about 5 s, then checks one last time.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST(BlockingPool, AFifthJobWaitsForAFreeWorkerAtTheThreadLimit) {
    BlockingPool pool(BlockingPool::Options{.max_threads = 4});
    Gate gate;
    for (int i = 0; i < 4; ++i) pool.spawn_blocking([&gate, i] { gate.pass(i); });
    // Without this wait some of the first four jobs could still be queued, and the queued count
    // below would not be exactly 1.
    ASSERT_TRUE(gate.wait_until([&] { return gate.waiting == 4; }));

    pool.spawn_blocking([&gate] { gate.pass(4); });
    BlockingPool::Stats stats = pool.stats();
    EXPECT_EQ(stats.thread_count, 4u);
    EXPECT_EQ(stats.queued, 1u);

    gate.release();
    ASSERT_TRUE(gate.wait_until([&] { return gate.finished.size() == 5; }));
    // The workers are still there because the default idle timeout of 2 s has not run out yet.
    EXPECT_EQ(pool.stats().thread_count, 4u);
}

TEST(BlockingPool, AnIdleWorkerTakesTheNextJobAndRetiresWhenIdleLongEnough) {
    BlockingPool pool(BlockingPool::Options{.max_threads = 4, .idle_timeout = 200ms});
    std::atomic<int> runs{0};
    std::string name;
    pool.spawn_blocking([&] {
        name = current_thread_name();
        ++runs;
    });
    // The worker must be idle before the second job is submitted: one queued job against one idle
    // worker starts no thread, which keeps the count at 1. Seeing it idle also means the first job
    // has finished writing the name.
    ASSERT_TRUE(eventually([&] { return pool.stats().idle_count == 1; }));
    EXPECT_EQ(name, "vuro-blocking");

    pool.spawn_blocking([&] { ++runs; });
    ASSERT_TRUE(eventually([&] { return runs == 2; }));
    EXPECT_EQ(pool.stats().thread_count, 1u);

    EXPECT_TRUE(eventually([&] { return pool.stats().thread_count == 0; }));
}

TEST(BlockingPool, AJobThatCannotRunIsDestroyedUnrun) {
    // A starter that always refuses leaves the pool with no workers, so the submission itself has
    // to drop the job.
    BlockingPool pool(BlockingPool::Options{.start_thread = [](OnceFn<void()>) { return false; }});
    auto witness = std::make_shared<int>(0);
    bool ran = false;
    pool.spawn_blocking([witness, &ran] { ran = true; });
    EXPECT_FALSE(ran);
    // Only the test's own reference remains, so the job and its captured copy were gone before
    // spawn_blocking returned.
    EXPECT_EQ(witness.use_count(), 1);
    EXPECT_EQ(pool.stats().queued, 0u);
}

TEST(BlockingPool, JobsStartInOrderAndAStoppingJobDoesNotEndTheWorker) {
    // A single worker makes the start order visible as the order of the results. The throwing job
    // goes first, so the five after it run only if the exception was contained.
    BlockingPool pool(BlockingPool::Options{.max_threads = 1});
    std::mutex lock;
    std::vector<int> order;
    pool.spawn_blocking([] { throw std::runtime_error("job failed"); });
    for (int i = 0; i < 5; ++i) {
        pool.spawn_blocking([&, i] {
            std::lock_guard guard(lock);
            order.push_back(i);
        });
    }
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(lock);
        return order.size() == 5;
    }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(pool.stats().thread_count, 1u);
}

}  // namespace
}  // namespace blocking_pool_test
}  // namespace vuro
