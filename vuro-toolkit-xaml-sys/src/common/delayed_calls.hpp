// Delayed posts. A record carries its deadline on the monotonic clock; the
// platform timer that serves it may fire early, so each firing is checked
// against the deadline and re-armed for the remaining whole milliseconds
// (rounded up) until the deadline has passed. The registry maps the
// platform's timer id to its record and belongs to the user-interface thread.
#pragma once

#include <cstdint>
#include <map>

#include "vuro/xaml/types.h"

namespace vuro::xaml {

// Nanoseconds of the steady clock.
std::int64_t monotonic_ns();

struct DelayedCall {
    VuroXamlPostedFn function = nullptr;
    void* data = nullptr;
    std::uint32_t delay_ms = 0;
    std::int64_t deadline_ns = 0;
};

DelayedCall make_delayed_call(std::uint32_t delay_ms, VuroXamlPostedFn function, void* data, std::int64_t now_ns);

// Whole milliseconds until the deadline, rounded up; 0 once it has passed.
std::uint32_t remaining_ms(std::int64_t deadline_ns, std::int64_t now_ns);

// The interval to start a platform timer with. Timers take a signed int, so
// a delay of 2^31 ms or more is served in steps of the largest interval and
// re-armed against the deadline; it is never cast to a negative interval.
int timer_interval_ms(std::uint32_t delay_ms);

struct TimerOutcome {
    enum class Kind { Missing, Rearm, Run };
    Kind kind = Kind::Missing;
    std::uint32_t rearm_ms = 0;  // for Rearm
    DelayedCall call;            // for Run; the entry is gone
};

class DelayedCalls {
public:
    // Replaces the record of a reused id.
    void insert(std::uint64_t timer_id, DelayedCall call);
    TimerOutcome on_timer(std::uint64_t timer_id, std::int64_t now_ns);
    bool contains(std::uint64_t timer_id) const;
    std::size_t size() const { return calls_.size(); }
    void clear() { calls_.clear(); }

private:
    std::map<std::uint64_t, DelayedCall> calls_;
};

}  // namespace vuro::xaml
