// One run of an effect: made ready under the held runtime, called with the
// runtime free, and closed afterwards (also when it fails). Inline because
// the drain does this for every effect it runs.
#pragma once

#include <utility>

#include "runtime_internal.hpp"

namespace vuro::reactive_detail {

struct PreparedRun {
    EffectFn* fn = nullptr;  // retained; null when there is nothing to call
    Node* node = nullptr;
    std::uint64_t epoch = 0;
    OwnerKey saved_owner;
};

// Step one of a run of live effect `n`: set clean, its owner made current and
// its key pushed as the observer. With its owner gone the effect is not run:
// its sources are unlinked and it is stamped.
inline PreparedRun prepare_run(Runtime& rt, ReactiveKey key, Node& n) {
    EffectFn* fn = n.run();
    if (fn == nullptr) return {};
    n.state = NodeState::Clean;
    if (n.orphan && !rt.owners.contains(n.owner.slot())) {
        unlink_sources_from(rt, n, 0);
        n.stamp = rt.clock;
        rt.clock += 1;
        return {};
    }
    fn->refs += 1;
    n.running = true;
    n.confirmed = 0;
    rt.observers.push_back(key);
    rt.observer_key = key;
    rt.observer_node = &n;
    rt.observer_epoch = rt.arena_epoch;
    return {fn, &n, rt.arena_epoch, std::exchange(rt.current_owner, n.owner)};
}

// Closes a run under the held runtime: pops the observer, restores the
// owner, unlinks the sources the run did not read again; a completed run also
// stamps `ran_at`. The caller releases `run.fn` once the runtime is free.
inline void close_run(Runtime& rt, ReactiveKey key, const PreparedRun& run, bool completed) {
    if (!rt.observers.empty()) rt.observers.pop_back();
    rt.current_owner = run.saved_owner;
    Node* n = rt.arena_epoch == run.epoch ? run.node : rt.nodes.get(key.slot());
    if (n != nullptr && n->running) {
        if (n->sources.size() > n->confirmed) unlink_sources_from(rt, *n, n->confirmed);
        n->running = false;
    }
    if (completed) {
        if (n != nullptr) n->stamp = rt.clock;
        rt.clock += 1;
    }
}

// Closes a run when it ends, also by unwinding.
class RunEnd {
public:
    RunEnd(ReactiveKey key, const PreparedRun& run) : key_(key), run_(run) {}
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;
    ~RunEnd() {
        {
            Hold h;
            close_run(h.rt(), key_, run_, completed);
        }
        release_fn(run_.fn);
    }
    bool completed = false;

private:
    ReactiveKey key_;
    PreparedRun run_;
};

inline void invoke_effect(ReactiveKey key, const PreparedRun& run) {
    RunEnd end(key, run);
    run.fn->call(run.fn);
    end.completed = true;
}

}  // namespace vuro::reactive_detail
