// A waker target for tests: counts wakes and lets a test wait for one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "vuro/base/futures.hpp"

namespace vuro::testing {

// The count only grows, and is read and written under the lock, so a test can compare it with an
// earlier reading.
struct WakeProbe {
    std::mutex lock;
    std::condition_variable changed;
    int wakes = 0;

    void wake() {
        {
            std::lock_guard guard(lock);
            ++wakes;
        }
        changed.notify_all();
    }
    int count() {
        std::lock_guard guard(lock);
        return wakes;
    }
    // `n` is a total since the probe was made, not a number of further wakes: a total already
    // reached returns at once, and false means the limit passed.
    bool wait_for_wakes(int n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, [&] { return wakes >= n; });
    }
};

inline std::pair<std::shared_ptr<WakeProbe>, Waker> make_probe() {
    auto probe = std::make_shared<WakeProbe>();
    return {probe, Waker::from_shared(probe)};
}

}  // namespace vuro::testing
