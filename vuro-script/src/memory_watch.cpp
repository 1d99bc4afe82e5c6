/*
 * Samples memory on a background thread that sleeps on a condition variable between writes, so
 * that the destructor can wake it early and join it. The thread ends after a stop or a failed
 * write.
 */
#include "memory_watch.hpp"

#include <chrono>

#include "vuro/script/memory.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script::detail {

bool memory_watch_sample(Connection& connection) {
    StepReply sample = StepReply::success();
    sample.memory_sample = MemorySample{current_working_set(), std::string(kMemoryMetric)};
    return connection.write_line(write_step_reply(sample) + "\n");
}

MemoryWatch::MemoryWatch(std::shared_ptr<Connection> connection, std::uint64_t interval_ms)
    : stop_(std::make_shared<Stop>()) {
    // Written before the thread exists, so the first sample precedes the thread's own, and before
    // the connection is moved into the lambda.
    memory_watch_sample(*connection);
    thread_ = std::thread([stop = stop_, connection = std::move(connection), interval_ms] {
        for (;;) {
            bool closed = false;
            {
                std::unique_lock lock(stop->mutex);
                closed =
                    stop->changed.wait_for(lock, std::chrono::milliseconds(interval_ms), [&] { return stop->closed; });
            }
            // closed is tested after the write, which is what gives a stopped watch its last
            // sample.
            if (!memory_watch_sample(*connection) || closed) return;
        }
    });
}

MemoryWatch::~MemoryWatch() {
    {
        std::lock_guard lock(stop_->mutex);
        // Set under the mutex, so the thread cannot miss the change between testing closed and
        // going to sleep.
        stop_->closed = true;
    }
    stop_->changed.notify_all();
    thread_.join();
}

}  // namespace vuro::script::detail
