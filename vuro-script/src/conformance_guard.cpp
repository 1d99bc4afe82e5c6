/*
 * Bounds a test body by a time limit and turns its exceptions into failed outcomes.
 * ConformanceGuard polls the body and, while that is pending, a one-shot Sleep; both get the same
 * context, so either can wake the guard's task. Limits arrive in seconds and are cut to whole
 * milliseconds for the timer, while the timeout message prints the seconds as given.
 */
#include "vuro/script/conformance_guard.hpp"

#include <charconv>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "vuro/base/panic.hpp"

namespace vuro::script {

namespace {

struct Sleep final : Future<void> {
    struct Shared {
        bool fired = false;
        std::optional<Waker> waker;
    };
    std::uint32_t ms;
    DelayedPoster timer;
    std::shared_ptr<Shared> shared;

    Poll<void> poll(Context& cx) override {
        if (shared && shared->fired) return Poll<void>::ready();
        if (!shared) {
            shared = std::make_shared<Shared>();
            // The callback holds its own reference to the shared state, so it may fire after the
            // Sleep is gone.
            auto fire = [shared = shared] {
                shared->fired = true;
                if (shared->waker) std::exchange(shared->waker, std::nullopt)->wake_by_ref();
            };
            if (timer) {
                timer(ms, std::move(fire));
            } else {
                post_delayed(ms, std::move(fire));
            }
        }
        // Each pending poll replaces the waker, so the timer wakes whoever polled last.
        shared->waker = cx.waker();
        return Pending{};
    }
};

}  // namespace

// Fractions are cut: 1.9996 gives 1999. NaN, zero and negatives give 0, and the top is clamped
// because converting an out-of-range double to an integer is undefined.
std::uint32_t seconds_to_timer_ms(double secs) {
    const double product = secs * 1000;
    if (std::isnan(product) || product <= 0) return 0;
    if (product >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(product);
}

BoxFuture<void> conformance_sleep(std::uint32_t ms, const DelayedPoster& timer) {
    auto sleep = std::make_unique<Sleep>();
    sleep->ms = ms;
    sleep->timer = timer;
    return sleep;
}

std::string timeout_seconds_text(double secs) {
    // Fixed notation of a double can need over 300 characters; 400 holds even the longest.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, secs, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

ConformanceGuard::ConformanceGuard(BoxFuture<TestOutcome> body, std::optional<double> timeout_secs, DelayedPoster timer)
    : body_(std::move(body)), timeout_secs_(timeout_secs), arm_(std::move(timer)) {}

Poll<TestOutcome> ConformanceGuard::poll(Context& cx) {
    if (timeout_secs_ && !timer_) {
        // The first poll arms the timer; a sleep is never ready at its first poll.
        timer_ = conformance_sleep(seconds_to_timer_ms(*timeout_secs_), arm_);
        static_cast<void>(timer_->poll(cx));
    }
    try {
        Poll<TestOutcome> outcome = body_->poll(cx);
        if (outcome.is_ready()) return outcome;
    } catch (const Panic& panic) {
        return TestOutcome(std::unexpected("panicked: " + panic.message()));
    } catch (const std::exception& error) {
        return TestOutcome(std::unexpected(std::string("panicked: ") + error.what()));
    } catch (...) {
        return TestOutcome(std::unexpected(std::string("panicked: a panic with no message")));
    }
    // The body is polled first, so when it completes in the same poll in which the limit expires,
    // its outcome wins.
    if (timer_ && timer_->poll(cx).is_ready())
        return TestOutcome(std::unexpected(fmt::format("timed out after {} s", timeout_seconds_text(*timeout_secs_))));
    return Pending{};
}

}  // namespace vuro::script
