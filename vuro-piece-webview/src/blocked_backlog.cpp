/*
 * Collects blocked loads and hands them over in batches to a flusher, which waits on a one-shot
 * cell while there is nothing to take. A push adds under the lock and then fires the armed cell; a
 * drain returns everything pending or, when there is nothing, arms a fresh cell. Arming a new cell
 * closes the armed one before it, so an earlier waiter ends instead of competing for loads.
 */
#include "vuro/webview/blocked_backlog.hpp"

#include "vuro/base/log.hpp"

namespace vuro::webview {

// Also closes the cell, so the first poll afterwards gives Fired and the next gives Closed. The
// waker is moved out and woken after the lock is released, since a poll run from inside the wake
// needs the same lock.
void WakeCell::fire() {
    std::optional<Waker> waker;
    {
        std::scoped_lock guard(lock_);
        fired_ = true;
        closed_ = true;
        waker.swap(waker_);
    }
    if (waker) std::move(*waker).wake();
}

void WakeCell::close() {
    std::optional<Waker> waker;
    {
        std::scoped_lock guard(lock_);
        closed_ = true;
        waker.swap(waker_);
    }
    if (waker) std::move(*waker).wake();
}

Poll<WakeCell::Outcome> WakeCell::poll(Context& cx) {
    std::scoped_lock guard(lock_);
    if (std::exchange(fired_, false)) return Outcome::Fired;
    if (closed_) return Outcome::Closed;
    waker_ = cx.waker();
    return Pending{};
}

// The caller holds lock_. A full backlog turns away the new load and counts it, so the earliest
// ones are kept.
bool BlockedLoadBacklog::append(BlockedLoad load) {
    if (pending_.size() >= kBlockedBacklogLimit) {
        ++dropped_;
        return false;
    }
    pending_.push_back(std::move(load));
    return true;
}

// Fires the waiter after the lock is released, so the flusher never wakes
// into a held lock.
void BlockedLoadBacklog::wake_after_push(std::unique_lock<std::mutex>& guard) {
    if (pending_.empty() || !waiter_armed_) return;
    waiter_armed_ = false;
    std::shared_ptr<WakeCell> waiter = waiter_;
    guard.unlock();
    if (waiter) waiter->fire();
}

void BlockedLoadBacklog::push(BlockedLoad load) {
    std::unique_lock guard(lock_);
    append(std::move(load));
    wake_after_push(guard);
}

void BlockedLoadBacklog::push_all(std::vector<BlockedLoad> loads) {
    std::unique_lock guard(lock_);
    for (BlockedLoad& load : loads) append(std::move(load));
    wake_after_push(guard);
}

std::variant<std::vector<BlockedLoad>, std::shared_ptr<WakeCell>> BlockedLoadBacklog::drain() {
    std::unique_lock guard(lock_);
    if (!pending_.empty()) {
        if (dropped_ != 0) {
            log_debug("vuro_piece_webview::content", "vuro-piece-webview: {} blocked loads not reported (backlog full)",
                      dropped_);
            dropped_ = 0;
        }
        return std::exchange(pending_, {});
    }
    auto fresh = std::make_shared<WakeCell>();
    std::shared_ptr<WakeCell> old = waiter_armed_ ? waiter_ : nullptr;
    waiter_ = fresh;
    waiter_armed_ = true;
    guard.unlock();
    if (old) old->close();
    return fresh;
}

}  // namespace vuro::webview
