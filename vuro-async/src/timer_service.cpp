/*
 * Runs delayed callbacks on one thread that sleeps until the earliest deadline. The heap orders
 * timer ids by deadline and the map holds their callbacks; both are filled under one lock hold.
 * Cancelling removes only the map entry, and the thread skips the leftover id when its deadline
 * comes. The thread holds its own reference to State, so it can outlive the service object.
 */
#include "vuro/async/timer_service.hpp"

#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "vuro/async/thread.hpp"
#include "vuro/base/deadline_heap.hpp"
#include "vuro/base/panic.hpp"

namespace vuro {

namespace {

using Instant = TimerService::Instant;

// Longest single sleep; the thread then reads the time again. Keeps wait_for
// away from overflow and lets injected clocks move on.
constexpr auto kLongestWait = std::chrono::hours(1);

// Compares the delay with the room left before adding, so the sum cannot overflow. With 10 s left
// before the clock's maximum, a 20 s delay gives the maximum itself.
Instant deadline_after(Instant now, std::chrono::nanoseconds delay) {
    if (delay.count() <= 0) return now;
    auto room = Instant::max() - now;
    if (delay >= room) return Instant::max();
    return now + std::chrono::duration_cast<Instant::duration>(delay);
}

}  // namespace

struct TimerService::State {
    NowFn now;
    std::mutex lock;
    std::condition_variable wakeup;
    DeadlineHeap<Instant, std::uint64_t> heap;  // timer ids
    // A timer is live only while its id is here; firing and cancelling both remove it under the
    // lock, so just one of them gets the callback.
    std::unordered_map<std::uint64_t, OnceFn<void()>> callbacks;
    std::uint64_t next_id = 0;
    bool started = false;
    bool shutdown = false;

    // Called with the lock held, so an injected clock must not call back into the service.
    Instant read_now() const { return now ? now() : std::chrono::steady_clock::now(); }
};

namespace {

void run_timer_thread(const std::shared_ptr<TimerService::State>& state);

}  // namespace

TimerService& TimerService::global() {
    static TimerService* service = new TimerService();
    return *service;
}

TimerService::TimerService(NowFn now) : state_(std::make_shared<State>()) { state_->now = std::move(now); }

TimerService::~TimerService() {
    std::unique_lock guard(state_->lock);
    state_->shutdown = true;
    guard.unlock();
    state_->wakeup.notify_all();
}

std::uint64_t TimerService::schedule(std::chrono::nanoseconds delay, OnceFn<void()> callback) {
    std::unique_lock guard(state_->lock);
    std::uint64_t id = ++state_->next_id;
    state_->heap.push(deadline_after(state_->read_now(), delay), id);
    state_->callbacks.emplace(id, std::move(callback));
    if (!state_->started) {
        std::shared_ptr<State> shared = state_;
        // A failed start leaves this false, so the next schedule tries again; timers queued
        // meanwhile stay in the heap.
        state_->started =
            spawn_detached_thread("vuro-timers", kBackgroundStackSize, [shared] { run_timer_thread(shared); });
    }
    guard.unlock();
    // The new timer may be due before the one the thread is sleeping for, so it must look at the
    // heap again.
    state_->wakeup.notify_one();
    return id;
}

void TimerService::cancel(std::uint64_t id) {
    OnceFn<void()> dropped;
    {
        std::lock_guard guard(state_->lock);
        auto found = state_->callbacks.find(id);
        if (found == state_->callbacks.end()) return;
        dropped = std::move(found->second);
        state_->callbacks.erase(found);
    }
    // Destroyed after unlocking: a callback's captures may reach this service.
}

void TimerService::poke() { state_->wakeup.notify_all(); }

namespace {

void run_timer_thread(const std::shared_ptr<TimerService::State>& state) {
    std::unique_lock guard(state->lock);
    // Checked before each timer, so after shutdown the remaining timers do not fire; their
    // callbacks are destroyed with State.
    while (!state->shutdown) {
        if (state->heap.empty()) {
            state->wakeup.wait(guard);
            continue;
        }
        const Instant deadline = state->heap.next_deadline();
        Instant now = state->read_now();
        if (deadline > now) {
            auto wait = deadline - now;
            // A deadline 90 minutes away sleeps at most 60, reads the clock again, then sleeps the
            // other 30. Every wake-up goes back to the top, since the heap, the clock or the
            // shutdown flag may have changed.
            state->wakeup.wait_for(guard, wait < kLongestWait ? wait : Instant::duration(kLongestWait));
            continue;
        }
        const std::uint64_t id = state->heap.pop();
        auto found = state->callbacks.find(id);
        // The timer was cancelled, and only its heap entry was left.
        if (found == state->callbacks.end()) continue;
        OnceFn<void()> callback = std::move(found->second);
        state->callbacks.erase(found);
        guard.unlock();
        contain_void("vuro_async::timers", "a timer callback panicked", [&] { callback(); });
        // Destroyed while unlocked, because the captures may schedule or cancel timers as they go.
        callback = nullptr;
        guard.lock();
    }
}

}  // namespace

}  // namespace vuro
