// The process-wide posters and the timer heap.
#include "vuro/reactive/post.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "vuro/base/deadline_heap.hpp"
#include "vuro/base/panic.hpp"

namespace vuro {
namespace {

// A slot filled at most once and then read without a lock.
template <class Fn>
class OnceSlot {
public:
    // The first caller wins and later ones get false. `fn_` is written before the release store,
    // so a reader that sees `filled_` true also sees the finished callable.
    bool install(Fn fn) {
        std::lock_guard lock(mutex_);
        if (filled_.load(std::memory_order_relaxed)) return false;
        fn_ = std::move(fn);
        filled_.store(true, std::memory_order_release);
        return true;
    }
    // The pointer can be used without the lock because `install` does not touch `fn_` again once
    // `filled_` is set.
    const Fn* get() const { return filled_.load(std::memory_order_acquire) ? &fn_ : nullptr; }

private:
    std::mutex mutex_;
    std::atomic<bool> filled_{false};
    Fn fn_;
};

// The slots and the timer heap are never destroyed: detached threads (a
// database worker finishing a read) may post while the process exits.
OnceSlot<MainPoster>& main_poster() {
    static auto* const slot = new OnceSlot<MainPoster>;
    return *slot;
}

OnceSlot<DelayedPoster>& delayed_poster() {
    static auto* const slot = new OnceSlot<DelayedPoster>;
    return *slot;
}

struct TimerHeap {
    std::mutex mutex;
    DeadlineHeap<TimerInstant, OnceFn<void()>> entries;
};

TimerHeap& timers() {
    static auto* const heap = new TimerHeap;
    return *heap;
}

}  // namespace

bool reactive_install_main_poster(MainPoster poster) { return main_poster().install(std::move(poster)); }

bool reactive_install_delayed_poster(DelayedPoster poster) { return delayed_poster().install(std::move(poster)); }

bool reactive_poster_installed() { return main_poster().get() != nullptr; }

namespace detail {

void post_main_boxed(OnceFn<void()> f) {
    const MainPoster* poster = main_poster().get();
    if (poster == nullptr) panic("vuro-reactive: no main poster installed (backend not started)");
    (*poster)(std::move(f));
}

void post_delayed_boxed(std::uint32_t ms, OnceFn<void()> f) {
    const DelayedPoster* poster = delayed_poster().get();
    // Checked before `f` goes into the heap, so a missing poster leaves no entry behind.
    if (poster == nullptr) panic("vuro-reactive: no delayed poster installed (backend not started)");
    (*poster)(ms, reactive_timer_schedule(ms, std::move(f)));
}

}  // namespace detail

OnceFn<void()> reactive_timer_schedule(std::uint32_t ms, OnceFn<void()> f) {
    const TimerInstant deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    TimerHeap& heap = timers();
    {
        std::lock_guard lock(heap.mutex);
        heap.entries.push(deadline, std::move(f));
    }
    // The poster gets this wake-up instead of `f` itself; it runs whatever is due, which may
    // include callables from other posts.
    return [deadline] { reactive_timers_run_due(deadline); };
}

void reactive_timers_run_due(TimerInstant deadline) {
    // A wake-up that comes early still reaches its own entry: with a deadline at 100 ms and the
    // clock at 98, the limit is 100. At 130 it also takes entries due up to 130.
    const TimerInstant limit = std::max(deadline, std::chrono::steady_clock::now());
    TimerHeap& heap = timers();
    for (;;) {
        OnceFn<void()> due;
        {
            std::lock_guard lock(heap.mutex);
            if (heap.entries.empty() || heap.entries.next_deadline() > limit) return;
            due = heap.entries.pop();
        }
        // Runs with the mutex free, since the callable may schedule another timer and that locks
        // the same mutex.
        due();
    }
}

}  // namespace vuro
