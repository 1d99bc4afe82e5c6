// Blocked loads waiting to be reported to the application in batches. The
// request filter pushes one record per blocked request; the flusher drains
// the whole list at once, or gets a wake cell to wait on while it is empty.
// The list is bounded: records beyond the bound are counted and dropped
// until the next drain, which logs the count.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "vuro/base/futures.hpp"
#include "vuro/webview/bridge_formats.hpp"

namespace vuro::webview {

inline constexpr std::size_t kBlockedBacklogLimit = 2000;

// One wait of the flusher: fired by a push, or closed when the backlog gives
// it up for a fresher one. Polling answers which.
class WakeCell {
public:
    enum class Outcome { Fired, Closed };

    void fire();
    void close();
    Poll<Outcome> poll(Context& cx);

private:
    std::mutex lock_;
    std::optional<Waker> waker_;
    bool fired_ = false;
    bool closed_ = false;
};

class BlockedLoadBacklog {
public:
    void push(BlockedLoad load);
    void push_all(std::vector<BlockedLoad> loads);

    // The pending records, taken out whole, or a fresh cell to wait on.
    std::variant<std::vector<BlockedLoad>, std::shared_ptr<WakeCell>> drain();

private:
    bool append(BlockedLoad load);
    void wake_after_push(std::unique_lock<std::mutex>& guard);

    std::mutex lock_;
    std::vector<BlockedLoad> pending_;
    std::shared_ptr<WakeCell> waiter_;
    bool waiter_armed_ = false;  // a fresh waiter waits to be fired
    std::uint64_t dropped_ = 0;
};

}  // namespace vuro::webview
