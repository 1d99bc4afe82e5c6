/*
 * Exercises the queue that collects blocked loads and the task that hands them on in batches. A
 * drain answers in one of two ways: the queued loads in push order or, with nothing queued, a wake
 * cell that a later push fires. The tests poll by hand with a waker that counts its calls, so
 * wakes and pending results can be checked without an event loop. The flusher test also plays the
 * clock, running the posted sleeps itself between polls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "posted_work.hpp"
#include "vuro/base/log.hpp"
#include "vuro/webview/blocked_backlog.hpp"
#include "vuro/webview/blocked_flush.hpp"

namespace blocked_backlog_test {
namespace {

using namespace vuro::webview;

// Counts the wakes a wake cell hands out.
struct CountingWake {
    int wakes = 0;
    void wake() { ++wakes; }
};

// The number goes into the URL alone, so comparing a batch with load(1), load(2) checks its order
// too.
BlockedLoad load(int n) { return BlockedLoad{"https://x/" + std::to_string(n), "https://p/", ResourceKind::Image}; }

TEST(BlockedBacklog, RecordsComeOutAsOneBatchInOrder) {
    BlockedLoadBacklog backlog;
    backlog.push(load(1));
    backlog.push_all({load(2), load(3)});
    auto out = backlog.drain();
    ASSERT_TRUE(std::holds_alternative<std::vector<BlockedLoad>>(out));
    EXPECT_EQ(std::get<0>(out), (std::vector<BlockedLoad>{load(1), load(2), load(3)}));
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<WakeCell>>(backlog.drain()));
}

TEST(BlockedBacklog, FullBacklogCountsWhatItDrops) {
    vuro::LogCapture log;
    BlockedLoadBacklog backlog;
    // 2005 pushes and 5 reported drops tie this test to a limit of 2000; a new
    // kBlockedBacklogLimit needs a new loop count or message.
    for (int i = 0; i < 2005; ++i) backlog.push(load(i));
    auto out = backlog.drain();
    ASSERT_TRUE(std::holds_alternative<std::vector<BlockedLoad>>(out));
    EXPECT_EQ(std::get<0>(out).size(), kBlockedBacklogLimit);
    EXPECT_TRUE(log.contains("vuro-piece-webview: 5 blocked loads not reported (backlog full)"));
    // The drop count does not carry over: this round drops nothing, so the log keeps its single
    // record.
    backlog.push(load(0));
    backlog.drain();
    EXPECT_EQ(log.records().size(), 1u);
}

TEST(BlockedBacklog, WaiterIsFiredByAPushAndClosedByAFresherWait) {
    BlockedLoadBacklog backlog;
    auto counter = std::make_shared<CountingWake>();
    const vuro::Waker waker = vuro::Waker::from_shared(counter);
    vuro::Context cx(waker);

    auto first = std::get<1>(backlog.drain());
    EXPECT_TRUE(first->poll(cx).is_pending());
    // Draining the still empty backlog replaces the first waiter. Its task is woken and its cell
    // reads Closed, so it does not wait on a cell that no push will fire.
    auto second = std::get<1>(backlog.drain());
    EXPECT_EQ(counter->wakes, 1);
    EXPECT_EQ(first->poll(cx).take(), WakeCell::Outcome::Closed);

    EXPECT_TRUE(second->poll(cx).is_pending());
    // The first push fires the waiting cell and takes the count from 1 to 2; the second adds no
    // wake.
    backlog.push(load(1));
    backlog.push(load(2));
    EXPECT_EQ(counter->wakes, 2);
    EXPECT_EQ(second->poll(cx).take(), WakeCell::Outcome::Fired);
}

// The flusher reports at most one batch per sleep and waits, without
// polling, while nothing is blocked.
TEST(BlockedLoadFlush, ReportsBatchesBetweenSleeps) {
    auto& posted = vuro::webview::testing::PostedWork::installed();
    posted.clear();
    auto& sleeps = posted.later;
    auto run_sleeps = [&] {
        // The list is moved out before it runs, because a callback may post another sleep and so
        // change the list under the loop.
        auto due = std::move(sleeps);
        sleeps.clear();
        for (auto& f : due) std::move(f)();
    };

    auto backlog = std::make_shared<BlockedLoadBacklog>();
    std::vector<std::vector<BlockedLoad>> batches;
    vuro::Task<void> flusher =
        blocked_loads_flush(backlog, [&](const std::vector<BlockedLoad>& loads) { batches.push_back(loads); });
    auto wakes = std::make_shared<CountingWake>();
    const vuro::Waker waker = vuro::Waker::from_shared(wakes);
    vuro::Context cx(waker);

    EXPECT_TRUE(flusher.poll(cx).is_pending());  // waits on the empty backlog
    backlog->push(load(1));
    backlog->push(load(2));
    EXPECT_EQ(wakes->wakes, 1);
    EXPECT_TRUE(flusher.poll(cx).is_pending());  // fired: sleeps before draining
    EXPECT_TRUE(batches.empty());
    run_sleeps();
    EXPECT_TRUE(flusher.poll(cx).is_pending());
    ASSERT_EQ(batches.size(), 1U);
    EXPECT_EQ(batches[0], (std::vector<BlockedLoad>{load(1), load(2)}));

    backlog->push(load(3));  // arrives during the sleep after a batch
    run_sleeps();
    EXPECT_TRUE(flusher.poll(cx).is_pending());
    ASSERT_EQ(batches.size(), 2U);
    EXPECT_EQ(batches[1], std::vector<BlockedLoad>{load(3)});
    // With the backlog empty after this sleep, the flusher goes back to waiting on a wake cell and
    // posts no further sleep.
    run_sleeps();
    EXPECT_TRUE(flusher.poll(cx).is_pending());
    EXPECT_EQ(batches.size(), 2U);
    EXPECT_TRUE(sleeps.empty());
}

}  // namespace
}  // namespace blocked_backlog_test
