// The blocking pool: "vuro-blocking" worker threads that run blocking jobs
// (file reads and writes, engine compilation, exports) off the user-interface
// thread. Workers start on demand, one per submission at most, only while the
// queue holds more jobs than there are idle workers, up to `max_threads`;
// a worker idle for `idle_timeout` leaves. Jobs start in submission order.
//
// A job is run at most once and then destroyed; a job that can never run
// (no worker could be started and none exists) is destroyed unrun, which is
// how a task job learns it was cancelled. A job that stops is contained and
// logged; its worker goes on.
//
// The process-wide pool (`global`) is made on first use and never shut down.
// Other instances exist for tests; destroying one lets its workers leave once
// the queue is empty.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "vuro/base/callables.hpp"

namespace vuro {

class BlockingPool {
public:
    // Starts a worker thread running `body`; false when no thread started.
    using ThreadStarter = SharedFn<bool(OnceFn<void()>)>;

    struct Options {
        std::size_t max_threads = default_max_threads();
        std::chrono::nanoseconds idle_timeout = std::chrono::seconds(2);
        ThreadStarter start_thread{};  // empty: a detached "vuro-blocking" thread with a 2 MiB stack
    };

    struct Stats {
        std::size_t thread_count = 0;
        std::size_t idle_count = 0;
        std::size_t queued = 0;
    };

    static BlockingPool& global();
    // The hardware parallelism clamped to 4..32 (4 when unknown).
    static std::size_t default_max_threads();

    explicit BlockingPool(Options options);
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    // Queues `job` and returns at once.
    void spawn_blocking(OnceFn<void()> job);

    Stats stats() const;

    struct State;  // defined in the source file

private:
    std::shared_ptr<State> state_;
};

}  // namespace vuro
