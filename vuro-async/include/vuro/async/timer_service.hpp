// The timer service: one "vuro-timers" thread that runs each scheduled
// callback once its delay has passed, earliest deadline first and, for equal
// deadlines, in the order the timers were scheduled. Callbacks never run on
// the scheduling thread and never with the service's lock held, so they may
// schedule and cancel timers themselves. Ids start at 1 and are never reused.
//
// The process-wide service (`global`) is made on first use and never shut
// down; its thread starts with the first timer. Other instances exist for
// tests (with an injected time source) and stop their thread when destroyed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "vuro/base/callables.hpp"

namespace vuro {

class TimerService {
public:
    using Instant = std::chrono::steady_clock::time_point;
    using NowFn = SharedFn<Instant()>;

    static TimerService& global();

    // `now` is read for every deadline; the default is the monotonic clock.
    explicit TimerService(NowFn now = {});
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // Runs `callback` once on the timer thread after `delay` (a negative
    // delay counts as zero; a deadline past the clock's range is the last
    // instant it can hold). Answers the timer's id.
    std::uint64_t schedule(std::chrono::nanoseconds delay, OnceFn<void()> callback);

    // Destroys the callback of `id` unrun if the timer thread has not taken
    // it yet; unknown, fired and cancelled ids are ignored.
    void cancel(std::uint64_t id);

    // Wakes the timer thread so it reads the time again (for injected clocks).
    void poke();

    struct State;  // defined in the source file

private:
    std::shared_ptr<State> state_;
};

}  // namespace vuro
