// A memory watch: writes one working-set sample line to its connection at
// once, then one per interval on a thread of its own, and one last line when
// stopped. At most one runs per connection.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "connection.hpp"

namespace vuro::script::detail {

// Measures and writes one sample line; whether the write succeeded.
bool memory_watch_sample(Connection& connection);

class MemoryWatch {
public:
    MemoryWatch(std::shared_ptr<Connection> connection, std::uint64_t interval_ms);
    // Stops the watch and waits for its last sample.
    ~MemoryWatch();
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

private:
    struct Stop {
        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
    };
    std::shared_ptr<Stop> stop_;
    std::thread thread_;
};

}  // namespace vuro::script::detail
