// Runs one conformance test's body inside a failure boundary and, when a
// time-out applies, against a one-shot timer armed at the first poll. The
// body is always polled before the timer is looked at, so a body that ends
// in the turn the timer fires passes. A body that breaks or runs out of time
// ends with a failure text; the run goes on with the next test.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "vuro/base/futures.hpp"
#include "vuro/reactive/post.hpp"

namespace vuro::script {

// Success, or the test's failure text.
using TestOutcome = std::expected<void, std::string>;

// "30" for 30 s, "2.5" for two and a half: the shortest decimal that reads
// back as the same number, never in exponent form.
std::string timeout_seconds_text(double secs);

// A future ready after `ms` milliseconds on the user-interface thread (never
// at its first poll); `timer` empty means the delayed main poster.
BoxFuture<void> conformance_sleep(std::uint32_t ms, const DelayedPoster& timer);
// Seconds as whole milliseconds, clamped to 32 bits; negative or NaN gives 0.
std::uint32_t seconds_to_timer_ms(double secs);

class ConformanceGuard final : public Future<TestOutcome> {
public:
    // `timer` arms the one-shot timer (milliseconds, then the callback on
    // the user-interface thread); empty means the delayed main poster.
    ConformanceGuard(BoxFuture<TestOutcome> body, std::optional<double> timeout_secs, DelayedPoster timer = {});

    Poll<TestOutcome> poll(Context& cx) override;

private:
    BoxFuture<TestOutcome> body_;
    std::optional<double> timeout_secs_;
    DelayedPoster arm_;
    BoxFuture<void> timer_;  // armed at the first poll
};

}  // namespace vuro::script
