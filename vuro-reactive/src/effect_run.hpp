// One run of an effect: begun under the held runtime, called with the runtime
// free, and ended under it again (also when the run fails). Inline because the
// drain does this for every effect it runs.
#pragma once

#include <utility>

#include "runtime_internal.hpp"

namespace vuro::reactive_detail {

// Makes live effect `n` the running observer: its owner current (the previous
// one answered), its key pushed on the stack.
inline OwnerKey begin_run(Runtime& rt, ReactiveKey key, Node& n, EffectRun* run) {
    run->confirmed = 0;
    n.running = true;
    rt.observers.push_back(key);
    rt.tracking = run;
    return std::exchange(rt.current_owner, n.effect.owner);
}

// The end of a run under the held runtime, once the observer and the owner
// are back: unlinks the sources the run did not read again; a completed run
// also stamps `ran_at`. `n` is the effect's node as it was at `epoch`.
// Answers whether the node went meanwhile, leaving `run` to the caller to free.
inline bool finish_run(Runtime& rt, ReactiveKey key, Node* n, std::uint64_t epoch, EffectRun* run, bool completed) {
    if (completed) {
        run->ran_at = rt.clock;
        rt.clock += 1;
    }
    if (run->dropped) [[unlikely]]
        return true;
    if (rt.node_epoch != epoch) [[unlikely]]
        n = &rt.nodes.get_unchecked(key.index);  // still live: its removal would have dropped `run`
    if (run->sources.size() > run->confirmed) [[unlikely]]
        unlink_sources_from(rt, *n, run->confirmed);
    n->running = false;
    return false;
}

// Ends a run begun by `begin_run`: pops the observer, restores the owner and
// finishes the run.
inline bool end_run(Runtime& rt, ReactiveKey key, Node* n, std::uint64_t epoch, EffectRun* run,
                    OwnerKey saved_owner, bool completed) {
    if (!rt.observers.empty()) rt.observers.pop_back();
    rt.current_owner = saved_owner;
    retrack(rt);
    return finish_run(rt, key, n, epoch, run, completed);
}

// An effect that is not run because its owner is gone: its sources are
// unlinked and it is stamped.
inline void skip_orphan_run(Runtime& rt, Node& n) {
    unlink_sources_from(rt, n, 0);
    n.run()->ran_at = rt.clock;
    rt.clock += 1;
}

// Whether live effect `n` has no live owner; only an effect created under a
// gone owner can (disposal removes every other effect with its owner).
inline bool owner_gone(const Runtime& rt, const Node& n) {
    return n.orphan && !rt.owners.contains(n.effect.owner.slot());
}

// Calls the run begun on `key` (node `n`) with the runtime given back, then
// ends it, also when it fails; `on_failure` runs (runtime held) before the
// failure passes on. Held again on return. A run block whose node went during
// the run is freed with the runtime free.
template <class OnFailure>
inline void call_run(Hold& h, ReactiveKey key, Node& n, EffectRun* run, OwnerKey saved_owner,
                     OnFailure&& on_failure) {
    Runtime& rt = h.rt();
    const std::uint64_t epoch = rt.node_epoch;
    h.release();
    try {
        run->ops->call(run);
    } catch (...) {
        h.retake();
        const bool gone = end_run(rt, key, &n, epoch, run, saved_owner, false);
        on_failure();
        h.release();
        if (gone) destroy_run(run);
        throw;
    }
    h.retake();
    if (!end_run(rt, key, &n, epoch, run, saved_owner, true)) [[likely]]
        return;
    h.release();
    destroy_run(run);
    h.retake();
}

}  // namespace vuro::reactive_detail
