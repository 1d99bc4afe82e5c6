// When the drain runs. Writes in a batch are drained once, when the outermost
// batch ends. A write outside any batch and drain asks the installed flush
// requester, once until the next round of a drain ends, to arrange a drain.
// Turn-end callbacks run at the end of every round of a drain.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/reactive/detail/runtime.hpp"

namespace vuro {

void reactive_drain();

namespace detail {
struct BatchScope {
    BatchScope() {
        Hold h;
        h.core().gate.batch_depth += 1;
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;
    ~BatchScope() {
        Hold h;
        if (h.core().gate.batch_depth > 0) h.core().gate.batch_depth -= 1;
    }
};

// The drain at the end of the outermost batch, when there is work for it.
inline void drain_if_batch_done() {
    const RuntimeCore& rt = free_runtime();  // only read: no program code runs
    if (rt.gate.batch_depth != 0 || rt.gate.draining) return;
    if (rt.pending.empty() && rt.turn_end_once.empty()) return;
    reactive_drain();
}
}  // namespace detail

// Runs `f` with effects held back; when the outermost batch ends (and no drain
// is running) the queued effects and one-shot turn-end callbacks are drained.
// When `f` fails the depth is restored and nothing is drained.
template <class F>
decltype(auto) reactive_batch(F&& f) {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        {
            detail::BatchScope scope;
            std::invoke(std::forward<F>(f));
        }
        detail::drain_if_batch_done();
    } else {
        R result = [&]() -> R {
            detail::BatchScope scope;
            return std::invoke(std::forward<F>(f));
        }();
        detail::drain_if_batch_done();
        return result;
    }
}

// Drains at once, also inside a batch; the batch depth is kept.
void reactive_flush_now();

// Installs the callable that arranges a drain (replacing and releasing an
// earlier one). The platform's posts a drain to the user-interface thread.
void reactive_set_flush_requester(SharedFn<void()> requester);

// Installs the spawner of reactive_spawn, replacing an earlier one.
void reactive_set_spawner(Spawner spawner);

// Appends a callback run at the end of every round of every drain, for the
// life of the runtime.
void reactive_on_turn_end(SharedFn<void()> callback);

// The drain's end-of-round step: clears the draining and flush-scheduled
// flags, moves out the one-shot callbacks and copies the persistent ones.
void reactive_take_turn_end_callbacks(std::vector<OnceFn<void()>>& once, std::vector<SharedFn<void()>>& persistent);

// Returns the runtime to a clean state after an aborted turn: flags and batch
// depth cleared, one-shot callbacks released uncalled, pending effects
// dropped and re-armed (clean, unqueued), observers emptied, root owner current.
void reactive_reset_after_unwind();

}  // namespace vuro
