// How work reaches the user-interface thread. The main poster runs a callable
// there at the next opportunity (from any thread); the delayed poster runs one
// after a delay, through a process-wide timer heap ordered by deadline, then
// by scheduling order. Both posters are installed once by the platform
// start-up; posting before that stops.
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "vuro/base/callables.hpp"

namespace vuro {

using MainPoster = SharedFn<void(OnceFn<void()>)>;
using DelayedPoster = SharedFn<void(std::uint32_t, OnceFn<void()>)>;
using TimerInstant = std::chrono::steady_clock::time_point;

// Fill the process-wide slots; a second installation leaves the first in place
// and answers false.
bool reactive_install_main_poster(MainPoster poster);
bool reactive_install_delayed_poster(DelayedPoster poster);

// Whether the main poster is installed. Usable from any thread.
bool reactive_poster_installed();

namespace detail {
void post_main_boxed(OnceFn<void()> f);
void post_delayed_boxed(std::uint32_t ms, OnceFn<void()> f);
}  // namespace detail

// Runs `f` on the user-interface thread at the next opportunity. Closures that
// act on reactive state check on arrival that their owner is still alive.
template <class F>
void post_main(F&& f) {
    detail::post_main_boxed(OnceFn<void()>(std::forward<F>(f)));
}

// Runs `f` on the user-interface thread no earlier than `ms` milliseconds from now.
template <class F>
void post_delayed(std::uint32_t ms, F&& f) {
    detail::post_delayed_boxed(ms, OnceFn<void()>(std::forward<F>(f)));
}

// Puts `f` into the timer heap with deadline now + `ms` and answers the
// due-callable, which runs every timer due by that deadline (or by its own
// call time, whichever is later).
OnceFn<void()> reactive_timer_schedule(std::uint32_t ms, OnceFn<void()> f);

// Runs every timer due by the later of `deadline` and now, earliest first.
// The heap is not locked while a timer runs, so one scheduled by it that is
// due by the same limit runs in the same call.
void reactive_timers_run_due(TimerInstant deadline);

}  // namespace vuro
