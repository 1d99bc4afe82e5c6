// The guard around a conformance test's body, with a timer the test fires.

#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/panic.hpp"
#include "vuro/script/conformance_guard.hpp"

namespace conformance_guard_test {
namespace {

namespace script = vuro::script;
using script::TestOutcome;

// Pending until `ready` is set; then the given outcome, or a panic.
struct FakeBody {
    // Pointers, because the body is moved into the guard while the test goes on changing `ready`
    // from outside.
    int* polls;
    bool* ready;
    TestOutcome outcome;
    bool panics = false;
    vuro::Poll<TestOutcome> poll(vuro::Context&) {
        ++*polls;
        // Checked before `ready`, so a panicking body panics at its first poll whatever the flag
        // says.
        if (panics) vuro::panic("list has 3 rows");
        if (!*ready) return vuro::Pending{};
        return outcome;
    }
};

// Records each requested delay and holds its callback until the test fires it, so no real time
// passes. The poster captures `this`, so the timers must outlive every guard that may still post.
struct FakeTimers {
    std::vector<std::uint32_t> armed;
    std::vector<vuro::OnceFn<void()>> callbacks;
    vuro::DelayedPoster poster() {
        return [this](std::uint32_t ms, vuro::OnceFn<void()> f) {
            armed.push_back(ms);
            callbacks.push_back(std::move(f));
        };
    }
    // Clearing the callbacks means a later call reaches only timers armed since. `armed` is kept,
    // so it lists the delays of the whole test.
    void fire() {
        for (auto& f : callbacks) f();
        callbacks.clear();
    }
};

// The waker does nothing, so the loop polls again by itself. A limit of 1 lets a test see the
// pending state, reported as the error "still pending", before it fires a timer.
TestOutcome run_until_ready(script::ConformanceGuard& guard, int max_polls = 5) {
    const vuro::Waker waker = vuro::Waker::noop();
    vuro::Context cx(waker);
    for (int i = 0; i < max_polls; ++i) {
        auto poll = guard.poll(cx);
        if (poll.is_ready()) return poll.take();
    }
    return std::unexpected("still pending");
}

TEST(ConformanceGuard, OutcomesAndTimeOuts) {
    FakeTimers timers;
    int polls = 0;
    bool ready = false;

    script::ConformanceGuard passing(vuro::box_future(FakeBody{&polls, &ready, {}}), 2.5, timers.poster());
    EXPECT_EQ(run_until_ready(passing, 1), std::unexpected("still pending"));
    // 2.5 seconds reach the timer as 2500 milliseconds.
    ASSERT_EQ(timers.armed, std::vector<std::uint32_t>{2500});
    // The body finishes in the turn the timer fires: the body wins.
    timers.fire();
    ready = true;
    EXPECT_TRUE(run_until_ready(passing).has_value());

    ready = false;
    script::ConformanceGuard slow(vuro::box_future(FakeBody{&polls, &ready, {}}), 0.0, timers.poster());
    // A limit of zero still goes through the timer: the guard stays pending until the callback
    // runs.
    EXPECT_EQ(run_until_ready(slow, 1), std::unexpected("still pending"));
    timers.fire();
    EXPECT_EQ(run_until_ready(slow), std::unexpected("timed out after 0 s"));

    ready = true;
    // With no time limit, the body's own error comes through unchanged.
    script::ConformanceGuard failing(vuro::box_future(FakeBody{&polls, &ready, std::unexpected("no row")}),
                                     std::nullopt, timers.poster());
    EXPECT_EQ(run_until_ready(failing), std::unexpected("no row"));

    script::ConformanceGuard broken(vuro::box_future(FakeBody{&polls, &ready, {}, true}), 30.0, timers.poster());
    // A panic inside the body comes back as an ordinary error outcome that carries its message.
    EXPECT_EQ(run_until_ready(broken), std::unexpected("panicked: list has 3 rows"));
    EXPECT_EQ(timers.armed.back(), 30000u);
}

TEST(ConformanceGuard, SecondsText) {
    EXPECT_EQ(script::timeout_seconds_text(30), "30");
    EXPECT_EQ(script::timeout_seconds_text(2.5), "2.5");
    EXPECT_EQ(script::timeout_seconds_text(0.1), "0.1");
    // Whole seconds are written without a point, and large ones without an exponent.
    EXPECT_EQ(script::timeout_seconds_text(1e20), "100000000000000000000");
}

}  // namespace
}  // namespace conformance_guard_test
