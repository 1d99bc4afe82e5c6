// Effects: callables that re-run after a signal they read has changed.
// Reads made while an effect runs become its dependencies, rebuilt on every
// run. A write only marks and queues dependents; the drain runs them, in each
// pass phase 0 before phase 1, then nearer the root first, then older first.
// An effect lives until its owner is disposed.
#pragma once

#include <cstdint>
#include <source_location>
#include <type_traits>
#include <utility>

#include "vuro/reactive/detail/runtime.hpp"
#include "vuro/reactive/keys.hpp"

namespace vuro {

// Creates an effect under the current owner and runs it once at once (also
// inside a batch or a drain), unless that owner is already gone. `run` is
// called as a const callable with no arguments; `phase` is 0 or 1.
template <class F>
ReactiveKey reactive_effect_new(F&& run, std::uint8_t phase,
                                std::source_location location = std::source_location::current()) {
    using Fn = std::decay_t<F>;
    static_assert(std::is_invocable_v<const Fn&>, "an effect is a const callable with no arguments");
    auto* boxed = detail::make_pooled<detail::EffectRunOf<Fn>>(location, std::forward<F>(run));
    return detail::create_effect(boxed, phase);
}

namespace detail {
// reactive_effect_new for run callables built in place (those holding cells).
template <class Fn, class... A>
ReactiveKey effect_new_in_place(std::uint8_t phase, std::source_location location, A&&... args) {
    static_assert(std::is_invocable_v<const Fn&>, "an effect is a const callable with no arguments");
    return create_effect(make_pooled<EffectRunOf<Fn>>(location, std::forward<A>(args)...), phase);
}
}  // namespace detail

// Runs the queued effects and the turn-end callbacks; returns at once when a
// drain is already running on this thread. At most 100 runs of one effect per
// round and 8 rounds per drain.
void reactive_drain();

// Records that the running effect read `key` (triggers, and values kept
// outside the runtime whose readers re-run on a trigger's notification).
void reactive_track(ReactiveKey key);

// The same two steps for callers that already hold the runtime.
void reactive_track_read(detail::Runtime& rt, ReactiveKey key);
void reactive_mark_dirty(detail::Runtime& rt, ReactiveKey key);

}  // namespace vuro
