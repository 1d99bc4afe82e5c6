// Posting from any thread, delayed posts, frame ticks and the presentation
// wait on the real message loop.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "common/delayed_calls.hpp"
#include "common/post_queue.hpp"
#include "dispatcher.hpp"
#include "message_loop.hpp"
#include "support.hpp"

namespace loop_test {
namespace {

using xaml_test::pump_until;

// Exercises the message loop's posting calls by having callbacks append to shared globals that the
// tests then inspect. Posted values travel through record_value into g_ran, while frame callbacks
// add to g_frames. The tests pump the loop until the expected number of entries has arrived, then
// check order, timing and what the dispatcher still holds. The globals outlive a single test, so a
// test clears the list it uses before posting anything.
std::mutex g_mutex;
std::vector<std::intptr_t> g_ran;
void record_value(void* data) {
    std::lock_guard lock(g_mutex);
    g_ran.push_back(reinterpret_cast<std::intptr_t>(data));
}
// The number itself travels in the pointer's bits, so nothing is allocated, dereferenced or freed.
void* as_data(std::intptr_t value) { return reinterpret_cast<void*>(value); }
std::size_t ran_count() {
    std::lock_guard lock(g_mutex);
    return g_ran.size();
}

using Posting = xaml_test::QtLayer;

TEST_F(Posting, ThreadsPostBeforeAndAfterTheWindowInOrder) {
    g_ran.clear();
    constexpr int threads = 3;
    constexpr int per_thread = 200;
    auto post_range = [](int thread, int first) {
        // Each value encodes its poster and its place in that poster's sequence: thread 2's late
        // post 5 is 20,000 + 1,000 + 5 = 21,005, which divides back into thread 2 and sequence
        // 1,005. Sequences must stay below 10,000 or they would spill into the thread part.
        for (int i = 0; i < per_thread; ++i) vuro_xaml_post(&record_value, as_data(thread * 10'000 + first + i));
    };
    std::vector<std::thread> early;
    for (int t = 0; t < threads; ++t) early.emplace_back(post_range, t, 0);
    // Joining here guarantees that all 600 early posts are made before the window opens and before
    // any late post.
    for (auto& poster : early) poster.join();
    xaml_test::pump_pending();
    EXPECT_EQ(ran_count(), 0u);  // nothing runs before the window exists

    ASSERT_NE(open_window(), nullptr);
    std::vector<std::thread> late;
    for (int t = 0; t < threads; ++t) late.emplace_back(post_range, t, 1'000);
    for (auto& poster : late) poster.join();
    ASSERT_TRUE(pump_until([] { return ran_count() == 2 * threads * per_thread; }));

    // Held for the direct reads of g_ran below; calling ran_count() from here on would lock the
    // same non-recursive mutex twice.
    std::lock_guard lock(g_mutex);
    // Starting at -1 lets sequence 0 pass the strictly increasing check.
    std::vector<std::intptr_t> last(threads, -1);
    std::size_t early_seen = 0;
    for (std::size_t i = 0; i < g_ran.size(); ++i) {
        const auto thread = g_ran[i] / 10'000;
        const auto sequence = g_ran[i] % 10'000;
        EXPECT_LT(last[thread], sequence) << "thread " << thread;
        last[thread] = sequence;
        if (sequence < 1'000) ++early_seen;
        // The first 600 entries must all be early posts, whichever threads they came from.
        if (i < threads * per_thread) {
            EXPECT_LT(sequence, 1'000) << "a later post ran before an earlier queued one";
        }
    }
    EXPECT_EQ(early_seen, static_cast<std::size_t>(threads * per_thread));
}

TEST_F(Posting, PostsAfterTheWindowIsDestroyedStillRun) {
    g_ran.clear();
    ASSERT_NE(open_window(), nullptr);
    vuro_xaml_destroy_window();
    EXPECT_EQ(vuro_xaml_host_hwnd(), nullptr);
    std::thread worker([] { vuro_xaml_post(&record_value, as_data(42)); });
    worker.join();
    ASSERT_TRUE(pump_until([] { return ran_count() == 1; }));
}

std::chrono::steady_clock::time_point g_delayed_at;
void note_time(void* data) {
    // Stored before record_value raises the count, so a test that sees the count also sees the
    // time.
    g_delayed_at = std::chrono::steady_clock::now();
    record_value(data);
}

TEST_F(Posting, DelayedPostsRunNoEarlierThanTheirDelay) {
    g_ran.clear();
    ASSERT_NE(open_window(), nullptr);
    const auto posted = std::chrono::steady_clock::now();
    vuro_xaml_post_delayed(40, &note_time, as_data(2));
    // Posted second but due first, hence the expected order 1, 2.
    vuro_xaml_post_delayed(0, &record_value, as_data(1));
    EXPECT_EQ(ran_count(), 0u);  // even 0 ms runs on a later turn, not inside the call
    ASSERT_TRUE(pump_until([] { return ran_count() == 2; }));
    EXPECT_EQ(g_ran, (std::vector<std::intptr_t>{1, 2}));
    EXPECT_GE(g_delayed_at - posted, std::chrono::milliseconds(40));
    EXPECT_EQ(vuro::xaml::qt::Dispatcher::instance()->delayed_count(), 0u);
}

TEST_F(Posting, DelaysOfTwoToTheThirtyFirstMillisecondsAreArmedNotLost) {
    g_ran.clear();
    ASSERT_NE(open_window(), nullptr);
    auto* dispatcher = vuro::xaml::qt::Dispatcher::instance();
    // 0x80000000 is 2,147,483,648, one more than a signed 32-bit int can hold; 0xFFFFFFFF would
    // turn into -1 there.
    vuro_xaml_post_delayed(0x8000'0000u, &record_value, as_data(1));
    vuro_xaml_post_delayed(0xFFFF'FFFFu, &record_value, as_data(2));
    ASSERT_TRUE(pump_until([&] { return dispatcher->delayed_count() == 2; }));
    EXPECT_EQ(dispatcher->armed_delayed_timers(), 2u);
    EXPECT_EQ(ran_count(), 0u);
}

std::vector<std::pair<VuroCtx, double>> g_frames;
void record_frame(VuroCtx ctx, double seconds) { g_frames.emplace_back(ctx, seconds); }
void request_again_once(VuroCtx ctx, double seconds) {
    record_frame(ctx, seconds);
    // Only the first frame asks again, so the chain ends at two frames. Had the duplicate request
    // been kept as well, a third entry would appear.
    if (g_frames.size() == 1) vuro_xaml_request_frame(ctx, &request_again_once);
}

TEST_F(Posting, FrameClockRunsOnlyWhileSubscribed) {
    g_frames.clear();
    auto* dispatcher = vuro::xaml::qt::Dispatcher::instance();
    EXPECT_FALSE(dispatcher->frame_clock_running());
    vuro_xaml_request_frame(5, &request_again_once);
    vuro_xaml_request_frame(5, &request_again_once);  // the pending request stands
    EXPECT_TRUE(dispatcher->frame_clock_running());
    ASSERT_TRUE(pump_until([] { return g_frames.size() == 2; }));
    EXPECT_LT(g_frames[0].second, g_frames[1].second);
    ASSERT_TRUE(pump_until([&] { return !dispatcher->frame_clock_running(); }, 200));
    xaml_test::pump_pending();
    EXPECT_EQ(g_frames.size(), 2u);

    vuro_xaml_request_frame(6, &record_frame);
    vuro_xaml_cancel_frame(6);
    // Checked without pumping: cancelling the only request must stop the clock at once.
    EXPECT_FALSE(dispatcher->frame_clock_running());
}

// The loop ends with a delayed call still to be armed: the run frees the
// arming record instead of leaving it queued, and the call never runs.
void quit_then_post_delayed(void*) {
    vuro_xaml_quit();
    vuro_xaml_post_delayed(10, &record_value, as_data(7));
}

TEST_F(Posting, ARunThatEndsBeforeADelayedCallIsArmedLeavesNothingQueued) {
    g_ran.clear();
    ASSERT_NE(open_window(), nullptr);
    vuro_xaml_post(&quit_then_post_delayed, nullptr);
    vuro_xaml_run(nullptr);
    EXPECT_EQ(vuro::xaml::post_queue().size(), 0u);
    xaml_test::pump_pending();
    EXPECT_EQ(ran_count(), 0u);
}

TEST_F(Posting, PresentationWaitHoldsPostedCallsBack) {
    g_ran.clear();
    ASSERT_NE(open_window(), nullptr);
    vuro_xaml_post(&record_value, as_data(1));
    // Dividing nanoseconds by 100 gives 100 ns units, to match the value the wait returns.
    const std::int64_t before = vuro::xaml::monotonic_ns() / 100;
    const auto* dispatcher = vuro::xaml::qt::Dispatcher::instance();
    const std::uint64_t ticks = dispatcher->ticks();
    const std::int64_t started = vuro::xaml::qt::pump_until_presented();
    EXPECT_GE(started, before);
    EXPECT_GE(dispatcher->ticks() - ticks, 2u);
    // The call was queued before the wait began, yet it runs only once ordinary pumping resumes.
    EXPECT_EQ(ran_count(), 0u);
    ASSERT_TRUE(pump_until([] { return ran_count() == 1; }));
    EXPECT_FALSE(dispatcher->frame_clock_running());
}

}  // namespace
}  // namespace loop_test
