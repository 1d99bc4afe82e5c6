/*
 * Tracks posts waiting on platform timers. make_delayed_call fixes a deadline, insert files it
 * under the timer's id, and on_timer decides at each firing whether to run the call, wait longer
 * or ignore the id.
 */
#include "common/delayed_calls.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace vuro::xaml {

std::int64_t monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DelayedCall make_delayed_call(std::uint32_t delay_ms, VuroXamlPostedFn function, void* data, std::int64_t now_ns) {
    // Widened before multiplying: 5000 ms is 5,000,000,000 ns, more than 32 bits hold.
    return DelayedCall{function, data, delay_ms, now_ns + static_cast<std::int64_t>(delay_ms) * 1'000'000};
}

std::uint32_t remaining_ms(std::int64_t deadline_ns, std::int64_t now_ns) {
    if (now_ns >= deadline_ns) return 0;
    // With 1 ns left this gives 1, not 0, so a re-armed timer does not spin.
    return static_cast<std::uint32_t>((deadline_ns - now_ns + 999'999) / 1'000'000);
}

int timer_interval_ms(std::uint32_t delay_ms) {
    constexpr auto largest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    // A delay of 3,000,000,000 ms starts at 2,147,483,647; on_timer then asks for the rest.
    return static_cast<int>(std::min(delay_ms, largest));
}

void DelayedCalls::insert(std::uint64_t timer_id, DelayedCall call) { calls_[timer_id] = call; }

TimerOutcome DelayedCalls::on_timer(std::uint64_t timer_id, std::int64_t now_ns) {
    auto it = calls_.find(timer_id);
    if (it == calls_.end()) return {};
    if (now_ns < it->second.deadline_ns) {
        return TimerOutcome{TimerOutcome::Kind::Rearm, remaining_ms(it->second.deadline_ns, now_ns), {}};
    }
    // The record is copied out before the erase, so a call is handed over once.
    TimerOutcome outcome{TimerOutcome::Kind::Run, 0, it->second};
    calls_.erase(it);
    return outcome;
}

bool DelayedCalls::contains(std::uint64_t timer_id) const { return calls_.contains(timer_id); }

}  // namespace vuro::xaml
