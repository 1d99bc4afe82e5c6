// The time source of the simulated network: a monotonic `now` and a way to
// run a job once after a delay on the clock's scheduler thread. The default
// clock reads the process's monotonic clock and runs jobs on the timer
// thread; `ManualClock` is a virtual clock that moves only when told and runs
// due jobs on the thread that moves it, so simulated timing is exact.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "vuro/base/callables.hpp"

namespace vuro::http {

class SimulationClock {
public:
    using Instant = std::chrono::steady_clock::time_point;

    virtual ~SimulationClock() = default;
    virtual Instant now() const = 0;
    virtual void schedule_after(std::chrono::nanoseconds delay, OnceFn<void()> job) = 0;
};

// The monotonic clock and the process-wide timer service.
std::shared_ptr<SimulationClock> default_simulation_clock();

class ManualClock final : public SimulationClock {
public:
    Instant now() const override;
    void schedule_after(std::chrono::nanoseconds delay, OnceFn<void()> job) override;

    // Moves time forward by `by`, running every job that comes due on the way
    // in deadline order (equal deadlines in scheduling order), each with the
    // clock reading its deadline. Jobs may schedule further jobs.
    void advance(std::chrono::nanoseconds by);
    std::size_t pending() const;

private:
    mutable std::mutex lock_;
    Instant now_{};
    std::uint64_t next_seq_ = 0;
    std::map<std::pair<Instant, std::uint64_t>, OnceFn<void()>> jobs_;
};

// now + delay, stopping with "overflow when adding durations" when it does
// not fit.
SimulationClock::Instant add_delay(SimulationClock::Instant now, std::chrono::nanoseconds delay);
std::chrono::nanoseconds add_durations(std::chrono::nanoseconds a, std::chrono::nanoseconds b);

}  // namespace vuro::http
