/*
 * Provides time and delayed jobs in two forms: a default clock over the steady clock and the
 * global timer service, and a manual clock whose time moves when advance is called. The manual
 * clock keeps jobs keyed by due time and then by a rising number, so jobs due together run in the
 * order they were scheduled. Its lock guards both the time and the jobs. Sums that would overflow
 * upwards panic.
 */
#include "vuro/http/simulation_clock.hpp"

#include "vuro/async/timer_service.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::http {

namespace {

constexpr const char* kOverflow = "overflow when adding durations";

class DefaultClock final : public SimulationClock {
public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
    void schedule_after(std::chrono::nanoseconds delay, OnceFn<void()> job) override {
        TimerService::global().schedule(delay, std::move(job));
    }
};

}  // namespace

std::shared_ptr<SimulationClock> default_simulation_clock() {
    static const std::shared_ptr<SimulationClock> clock = std::make_shared<DefaultClock>();
    return clock;
}

SimulationClock::Instant add_delay(SimulationClock::Instant now, std::chrono::nanoseconds delay) {
    auto ticks = std::chrono::duration_cast<SimulationClock::Instant::duration>(delay);
    if (ticks.count() > 0 && now > SimulationClock::Instant::max() - ticks) panic(kOverflow);
    return now + ticks;
}

std::chrono::nanoseconds add_durations(std::chrono::nanoseconds a, std::chrono::nanoseconds b) {
    std::chrono::nanoseconds::rep sum = 0;
    if (__builtin_add_overflow(a.count(), b.count(), &sum)) panic(kOverflow);
    return std::chrono::nanoseconds(sum);
}

SimulationClock::Instant ManualClock::now() const {
    std::lock_guard guard(lock_);
    return now_;
}

void ManualClock::schedule_after(std::chrono::nanoseconds delay, OnceFn<void()> job) {
    std::lock_guard guard(lock_);
    Instant due = add_delay(now_, delay.count() < 0 ? std::chrono::nanoseconds(0) : delay);
    jobs_.emplace(std::make_pair(due, next_seq_++), std::move(job));
}

void ManualClock::advance(std::chrono::nanoseconds by) {
    std::unique_lock guard(lock_);
    Instant target = add_delay(now_, by);
    // The front is looked up afresh each round, so jobs added by a job still run if due by the
    // target: advancing 10 ms from 0, a job at 3 ms that schedules 4 ms more sees its follow-up
    // run at 7 ms.
    while (!jobs_.empty() && jobs_.begin()->first.first <= target) {
        auto first = jobs_.begin();
        now_ = first->first.first;
        OnceFn<void()> job = std::move(first->second);
        jobs_.erase(first);
        guard.unlock();
        job();
        // Destroys the captures while the lock is still released, since their destructors may call
        // this clock.
        job = nullptr;
        guard.lock();
    }
    now_ = target;
}

std::size_t ManualClock::pending() const {
    std::lock_guard guard(lock_);
    return jobs_.size();
}

}  // namespace vuro::http
