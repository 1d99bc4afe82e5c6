// One run of an effect: begun under the held runtime, called with the runtime
// free, and ended under it again (also when the run fails). Effect creation
// runs its first run with these; the drain, which keeps one observer entry
// for a whole pass, uses finish_run.
#pragma once

#include <utility>

#include "runtime_internal.hpp"

namespace vuro::detail {

// What a run replaces while it runs.
struct RunFrame {
    OwnerKey owner;
    EffectRun* tracking;
};

// Makes live effect `n` the running observer: its owner current, its key
// pushed on the stack, its run tracking. Answers what it replaced.
inline RunFrame begin_run(Runtime& rt, ReactiveKey key, Node& n, EffectRun* run) {
    rt.observers.push_back(key);
    n.flags = kRunning;
    const RunFrame saved{std::exchange(rt.current_owner, n.effect.owner), rt.tracking};
    store_cursor(rt);
    rt.tracking = run;
    rt.cursor = run->sources.data();  // nothing read yet
    return saved;
}

// The end of a run under the held runtime, once the observer and the owner
// are back and the run's confirmed count is in its block: unlinks the sources
// the run did not read again. `n` is the effect's node as it was at `epoch`.
// Answers whether the node went meanwhile, leaving `run` to the caller to free.
inline bool finish_run(Runtime& rt, ReactiveKey key, Node* n, std::uint64_t epoch, EffectRun* run) {
    if (rt.epoch != epoch) [[unlikely]] {
        if (!is_live(rt, key)) return true;
        n = &rt.nodes.get_unchecked(key.index);
    }
    if (run->sources.size() > run->sources.confirmed) [[unlikely]]
        unlink_sources_from(rt, *n, run->sources.confirmed);
    n->flags = clear(n->flags, kRunning);
    return false;
}

// Ends a run begun by `begin_run`: pops the observer, restores the owner and
// the tracking run, and finishes the run. With no node inserted or removed
// and no reset since the run began, the stack is back as it was, and so is
// its top's run block.
inline bool end_run(Runtime& rt, ReactiveKey key, Node* n, std::uint64_t epoch, EffectRun* run, const RunFrame& saved) {
    store_cursor(rt);
    if (!rt.observers.empty()) rt.observers.pop_back();
    rt.current_owner = saved.owner;
    if (rt.epoch == epoch) [[likely]] {
        rt.tracking = saved.tracking;
        load_cursor(rt);
    } else {
        retrack(rt);
    }
    return finish_run(rt, key, n, epoch, run);
}

}  // namespace vuro::detail
