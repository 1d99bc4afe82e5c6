// A future that completes after a delay on the user-interface thread. Its
// first pending poll schedules one fire through the reactive timer heap and
// the delayed poster; the fire sets the fired flag and wakes the waker of
// the latest poll. It never completes during its first poll, also for 0 ms,
// and is scheduled at most once however often it is polled.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/base/poison_mutex.hpp"

namespace vuro {

class SleepFuture final : public Future<void> {
public:
    explicit SleepFuture(std::uint32_t milliseconds);
    Poll<void> poll(Context& cx) override;

private:
    struct Shared {
        PoisonMutex<std::optional<Waker>> waker;
        std::atomic<bool> fired{false};
    };
    std::shared_ptr<Shared> shared_;
    std::uint32_t milliseconds_;
    bool scheduled_ = false;
};

SleepFuture app_sleep_new(std::uint32_t milliseconds);

// Any thread once the delayed poster is installed: runs `job` on the
// user-interface thread after `milliseconds`, through the timer heap.
void app_post_delayed(std::uint32_t milliseconds, OnceFn<void()> job);

}  // namespace vuro
