// The platform-free halves of the loop: the posting queue, delayed-call
// re-arming, one-shot frame requests, accelerators and the release order
// of the per-element registries.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/accelerators.hpp"
#include "common/delayed_calls.hpp"
#include "common/element_registries.hpp"
#include "common/frame_requests.hpp"
#include "common/post_queue.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"

namespace loop_logic_test {
namespace {

using namespace vuro::xaml;

// Atomic because posting threads call the waker themselves once it is published.
std::atomic<int> g_wakes{0};
void count_wake() { ++g_wakes; }

// Needs no lock: posted calls run only inside drain(), on the test's own thread.
std::vector<std::intptr_t> g_ran;
void record_value(void* data) { g_ran.push_back(reinterpret_cast<std::intptr_t>(data)); }

// The pointer carries the number itself and is never dereferenced, so posted calls own no memory.
void* as_data(std::intptr_t value) { return reinterpret_cast<void*>(value); }

// Runs calls until the queue is empty. g_ran is cleared first, so the result holds this drain's
// calls only.
std::vector<std::intptr_t> drain(PostQueue& queue) {
    g_ran.clear();
    while (auto call = queue.take()) run_posted_call(*call);
    return g_ran;
}

// Without a waker, posts just wait. Publishing then wakes once for each waiting call, here twice,
// and later posts wake at once. The call with no function is never queued, so it counts in neither
// the size nor the wakes.
TEST(PostQueue, CallsBeforePublicationAreAnnouncedThereInOrder) {
    PostQueue queue;
    g_wakes = 0;
    queue.post({&record_value, as_data(1)});
    queue.post({&record_value, as_data(2)});
    queue.post({nullptr, as_data(99)});  // nothing to run: ignored
    EXPECT_EQ(g_wakes, 0);
    EXPECT_EQ(queue.size(), 2u);
    queue.publish(&count_wake);
    EXPECT_EQ(g_wakes, 2);
    queue.post({&record_value, as_data(3)});
    EXPECT_EQ(g_wakes, 3);
    EXPECT_EQ(drain(queue), (std::vector<std::intptr_t>{1, 2, 3}));
}

TEST(PostQueue, EachThreadsPostsKeepTheirOrder) {
    PostQueue queue;
    constexpr int threads = 4;
    constexpr int per_thread = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&queue, t] {
            // Thread t posts the numbers t * 500 to t * 500 + 499, so a value tells both its
            // poster and its place: 1203 is the call with index 203 of thread 2.
            for (int i = 0; i < per_thread; ++i) queue.post({&record_value, as_data(t * per_thread + i)});
        });
        // Some posts may land before the publication and some after it; none may be lost or
        // reordered at the switch.
        if (t == 1) queue.publish(&count_wake);  // publication in the middle of the traffic
    }
    for (auto& poster : posters) poster.join();
    const auto ran = drain(queue);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(threads * per_thread));
    // Starts at -1 so that thread 0's first value, 0, counts as an increase. Only the order within
    // one thread is checked, since threads may interleave freely.
    std::vector<std::intptr_t> last(threads, -1);
    for (auto value : ran) {
        const auto thread = value / per_thread;
        EXPECT_LT(last[thread], value);
        last[thread] = value;
    }
}

// Detaching the waker does not close the queue. A late post is stored and reported on stderr
// without a wake, and the next publish announces it like any call that was waiting.
TEST(PostQueue, PostsAfterTheLoopEndedAreKeptAndReported) {
    PostQueue queue;
    g_wakes = 0;
    queue.publish(&count_wake);
    queue.detach_waker();
    testing::internal::CaptureStderr();
    queue.post({&record_value, as_data(7)});
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_wakes, 0);
    EXPECT_NE(output.find("vuro-toolkit-winui: a call was posted after the message loop ended"), std::string::npos);
    queue.publish(&count_wake);  // a new loop picks it up
    EXPECT_EQ(g_wakes, 1);
    EXPECT_EQ(drain(queue), (std::vector<std::intptr_t>{7}));
}

TEST(PostQueue, AFailingCallIsContained) {
    // Has to exist before the call runs, as the panic is seen only through the log it leaves.
    vuro::LogCapture capture;
    run_posted_call({[](void*) { vuro::panic("boom"); }, nullptr});
    EXPECT_TRUE(capture.contains("boom"));
}

// A timer may fire before the deadline, so on_timer compares the clock with the stored deadline.
// Too early, the entry stays and the rest is armed; at the deadline the entry is handed out and
// removed, so a second tick for the same id finds it missing.
TEST(DelayedCalls, EarlyTimersRearmForTheRestRoundedUp) {
    DelayedCalls calls;
    const DelayedCall call = make_delayed_call(10, &record_value, as_data(5), 1'000);
    EXPECT_EQ(call.deadline_ns, 1'000 + 10'000'000);
    calls.insert(3, call);

    // 8.5 of the 10 ms have passed. Rounding the remaining 1.5 ms down would make the next timer
    // early as well.
    TimerOutcome early = calls.on_timer(3, 1'000 + 8'500'000);
    EXPECT_EQ(early.kind, TimerOutcome::Kind::Rearm);
    EXPECT_EQ(early.rearm_ms, 2u);  // 1.5 ms left, rounded up
    EXPECT_TRUE(calls.contains(3));

    TimerOutcome due = calls.on_timer(3, call.deadline_ns);
    ASSERT_EQ(due.kind, TimerOutcome::Kind::Run);
    EXPECT_EQ(due.call.data, as_data(5));
    EXPECT_FALSE(calls.contains(3));
    EXPECT_EQ(calls.on_timer(3, call.deadline_ns).kind, TimerOutcome::Kind::Missing);
    // A deadline already passed gives 0 rather than a wrapped unsigned value. One nanosecond over
    // a millisecond counts as a whole further one.
    EXPECT_EQ(remaining_ms(100, 200), 0u);
    EXPECT_EQ(remaining_ms(1'000'001, 0), 2u);
}

// One timer step is capped at 0x7FFFFFFF ms, the largest signed 32-bit value, while a delay may
// use all 32 unsigned bits.
TEST(DelayedCalls, DelaysBeyondTheTimerRangeAreServedInSteps) {
    constexpr std::uint32_t longest = 0xFFFF'FFFF;
    EXPECT_EQ(timer_interval_ms(0), 0);
    EXPECT_EQ(timer_interval_ms(0x7FFF'FFFF), 0x7FFF'FFFF);
    EXPECT_EQ(timer_interval_ms(0x8000'0000), 0x7FFF'FFFF);
    EXPECT_EQ(timer_interval_ms(longest), 0x7FFF'FFFF);

    // The first step ends early; the rest of the delay is armed again and then the call runs.
    DelayedCalls calls;
    const DelayedCall call = make_delayed_call(longest, &record_value, as_data(6), 0);
    calls.insert(1, call);
    // Widened before multiplying, because this many milliseconds in nanoseconds does not fit in 32
    // bits.
    const std::int64_t after_step = static_cast<std::int64_t>(timer_interval_ms(longest)) * 1'000'000;
    TimerOutcome step = calls.on_timer(1, after_step);
    ASSERT_EQ(step.kind, TimerOutcome::Kind::Rearm);
    // The rest is 0x80000000 ms, still one more than a single step can hold, so rearm_ms is not
    // capped itself and has to pass through timer_interval_ms again.
    EXPECT_EQ(step.rearm_ms, longest - 0x7FFF'FFFFu);
    EXPECT_EQ(calls.on_timer(1, call.deadline_ns).kind, TimerOutcome::Kind::Run);
}

std::vector<std::pair<VuroCtx, double>> g_frames;
void record_frame(VuroCtx ctx, double seconds) { g_frames.emplace_back(ctx, seconds); }

// Frame callbacks receive only a context and a time, so those that change the requests reach them
// through this pointer. It must be set before the tick.
FrameRequests* g_requests = nullptr;
void request_again(VuroCtx ctx, double seconds) {
    record_frame(ctx, seconds);
    g_requests->request(ctx, &request_again);
}
void cancel_two(VuroCtx ctx, double seconds) {
    record_frame(ctx, seconds);
    g_requests->cancel(2);
}

// request() returns true only when it adds a request: a second one for the same context is turned
// down, as is one without a callback. tick() returns how many callbacks ran and uses up their
// requests.
TEST(FrameRequests, OneCallbackPerPendingRequest) {
    FrameRequests requests;
    g_frames.clear();
    EXPECT_TRUE(requests.request(1, &record_frame));
    EXPECT_FALSE(requests.request(1, &record_frame));  // the pending request stands
    EXPECT_FALSE(requests.request(5, nullptr));
    EXPECT_EQ(requests.tick(0.5), 1u);
    EXPECT_EQ(g_frames, (std::vector<std::pair<VuroCtx, double>>{{1, 0.5}}));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(requests.tick(0.6), 0u);
    EXPECT_TRUE(requests.request(1, &record_frame));  // after delivery, a new request is served again
    EXPECT_EQ(requests.tick(0.7), 1u);
    requests.request(4, &record_frame);
    EXPECT_TRUE(requests.cancel(4));
    EXPECT_EQ(requests.tick(0.8), 0u);
}

// The tick has to cope with changes made while it runs. A request cancelled before its turn is
// skipped, and one made during the tick is left for the next, or request_again would keep a single
// tick going forever.
TEST(FrameRequests, CallbacksMayRequestAgainOrCancelOthers) {
    FrameRequests requests;
    g_requests = &requests;
    g_frames.clear();
    requests.request(1, &cancel_two);
    requests.request(2, &record_frame);
    requests.request(3, &request_again);
    EXPECT_EQ(requests.tick(1.0), 2u);  // 2 was cancelled by 1 before its turn
    EXPECT_TRUE(requests.pending(3));   // requested from inside: waits for the next tick
    EXPECT_EQ(requests.tick(2.0), 1u);
    EXPECT_EQ(g_frames, (std::vector<std::pair<VuroCtx, double>>{{1, 1.0}, {3, 1.0}, {3, 2.0}}));
}

// The mask is compared as a whole: ctrl+alt does not match an entry for ctrl. Among equal entries
// the first one appended wins and the rest do not run.
TEST(Accelerators, OnlyAnExactMaskMatches) {
    AcceleratorTable table;
    std::vector<std::string> ran;
    table.append({'K', modifier_ctrl, [&] { ran.push_back("ctrl+k"); }});
    table.append({'K', modifier_ctrl, [&] { ran.push_back("second ctrl+k"); }});
    table.append({'K', modifier_ctrl | modifier_shift, [&] { ran.push_back("ctrl+shift+k"); }});
    EXPECT_TRUE(table.dispatch('K', modifier_ctrl));
    EXPECT_TRUE(table.dispatch('K', modifier_ctrl | modifier_shift));
    EXPECT_FALSE(table.dispatch('K', modifier_ctrl | modifier_alt));
    EXPECT_FALSE(table.dispatch('J', modifier_ctrl));
    EXPECT_EQ(ran, (std::vector<std::string>{"ctrl+k", "ctrl+shift+k"}));
}

TEST(Accelerators, AnActionMayRebuildTheTable) {
    AcceleratorTable table;
    int runs = 0;
    table.append({0x74, 0, [&] {
                      ++runs;
                      // Clears the table that holds the running action, so dispatch() must not
                      // depend on the entry once the action has started.
                      table.clear();
                  }});
    EXPECT_TRUE(table.dispatch(0x74, 0));
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(table.dispatch(0x74, 0));
    EXPECT_EQ(runs, 1);
}

TEST(ElementRegistries, ReleasedInTheirFixedOrder) {
    ElementRegistries registries;
    std::vector<std::string> visited;
    auto visit = [&](std::string name) {
        // The name is captured by value because the parameter is gone by the time the eraser runs.
        return ElementRegistries::Eraser([&visited, name](VuroXamlHandle) { visited.push_back(name); });
    };
    // Installed out of order; released in the table's order.
    registries.install(ElementRegistry::ButtonsFourth, visit("buttons 4"));
    registries.install(ElementRegistry::Corners, visit("corners"));
    registries.install(ElementRegistry::Transfer, visit("transfer"));
    // This eraser fails in the middle of the release. The others must still run, and the failure
    // must reach the log.
    registries.install(ElementRegistry::Canvases,
                       [&](VuroXamlHandle) { vuro::panic("a failing eraser does not stop the others"); });
    registries.install(ElementRegistry::FieldHost, visit("field host"));
    vuro::LogCapture capture;
    // The handle is merely passed on to the erasers, and these ignore it, so null will do.
    registries.erase_all(nullptr);
    EXPECT_EQ(visited, (std::vector<std::string>{"transfer", "corners", "field host", "buttons 4"}));
    EXPECT_TRUE(capture.contains("a failing eraser"));
}

}  // namespace
}  // namespace loop_logic_test
