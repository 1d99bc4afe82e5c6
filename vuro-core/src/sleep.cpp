/*
 * Provides a future that becomes ready after a delay. The timer job and the future share a fired
 * flag and a waker slot, and the job sets the flag before it wakes the task, so the poll that
 * follows sees it.
 */
#include "vuro/core/sleep.hpp"

#include <utility>

#include "vuro/reactive/post.hpp"

namespace vuro {

SleepFuture::SleepFuture(std::uint32_t milliseconds)
    : shared_(std::make_shared<Shared>()), milliseconds_(milliseconds) {}

Poll<void> SleepFuture::poll(Context& cx) {
    if (shared_->fired.load()) return Poll<void>::ready();
    {
        auto waker = shared_->waker.lock_ignoring_poison();
        // Each poll stores the newest waker, since the task may have moved between polls.
        if (!shared_->waker.poisoned()) *waker = cx.waker();
    }
    // The delay runs from the first poll, not from construction.
    if (!scheduled_) {
        scheduled_ = true;
        // The fire keeps its own share: a sleep dropped early is woken harmlessly.
        app_post_delayed(milliseconds_, [shared = shared_] {
            shared->fired.store(true);
            std::optional<Waker> waker;
            {
                auto slot = shared->waker.lock_ignoring_poison();
                if (!shared->waker.poisoned()) waker = std::exchange(*slot, std::nullopt);
            }
            if (waker) std::move(*waker).wake();
        });
    }
    return Pending{};
}

SleepFuture app_sleep_new(std::uint32_t milliseconds) { return SleepFuture(milliseconds); }

void app_post_delayed(std::uint32_t milliseconds, OnceFn<void()> job) {
    post_delayed(milliseconds, reactive_timer_schedule(milliseconds, std::move(job)));
}

}  // namespace vuro
