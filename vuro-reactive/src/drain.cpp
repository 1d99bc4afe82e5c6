// The drain with its run and round caps, batching, flush requests, turn-end
// callbacks and the reset after an aborted turn.
#include <algorithm>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"
#include "effect_run.hpp"

namespace vuro {
namespace {

using reactive_detail::Hold;
using reactive_detail::Node;
using reactive_detail::NodeState;
using reactive_detail::PendingEntry;
using reactive_detail::Runtime;

constexpr std::uint32_t kRunCap = 100;
constexpr unsigned kRoundCap = 8;

bool drains_before(const PendingEntry& a, const PendingEntry& b) {
    return a.order != b.order ? a.order < b.order : a.created_at < b.created_at;
}

// A new run-count table: every count from an older round no longer counts.
void start_round() {
    Hold h;
    Runtime& rt = h.rt();
    rt.round_id += 1;
    if (rt.round_id != 0) return;
    // The round number wrapped: forget every stored round so none matches.
    rt.nodes.for_each([](SlotKey, Node& n) { n.round = 0; });
    rt.round_id = 1;
}

// Where the walk of a pass stopped: at an effect to run (prepared), or at an
// effect whose re-run-cap warning is due; neither when the pass is done.
struct PassStop {
    reactive_detail::PreparedRun run;
    ReactiveKey key;
    bool warn = false;
    std::source_location capped_at;
};

// Dequeues the entries of `pass` from `next` on under the held runtime:
// counts each dequeue, applies the run cap and passes over what is gone or
// clean. Answers the index after the entry it stopped at.
std::size_t walk_pass(Runtime& rt, const std::vector<PendingEntry>& pass, std::size_t next, PassStop& stop) {
    while (next < pass.size()) {
        const ReactiveKey key = pass[next++].key;
        Node* n = rt.nodes.get(key.slot());
        if (n == nullptr) continue;  // disposed while queued
        if (n->round != rt.round_id) {
            n->round = rt.round_id;
            n->round_runs = 0;
        }
        n->round_runs += 1;
        n->queued = false;
        if (n->round_runs > kRunCap) {
            n->state = NodeState::Clean;
            if (n->round_runs != kRunCap + 1) continue;
            stop.warn = true;
            stop.capped_at = n->run()->location;
            return next;
        }
        if (n->state != NodeState::Dirty) continue;
        stop.run = reactive_detail::prepare_run(rt, key, *n);
        stop.key = key;
        if (stop.run.fn != nullptr) return next;
    }
    return next;
}

// Hands the entries a failed pass had not come to back to `pending`, still
// queued, so that the reset re-arms them with the rest.
void requeue_rest(std::vector<PendingEntry>& pass, std::size_t from) {
    Hold h;
    auto& pending = h.rt().pending;
    pending.insert(pending.end(), pass.begin() + static_cast<std::ptrdiff_t>(from), pass.end());
}

// Runs the effects of one sorted pass. Closing one run and finding the next
// share one hold of the runtime.
void run_pass(std::vector<PendingEntry>& pass) {
    PassStop stop;
    std::size_t next;
    {
        Hold h;
        next = walk_pass(h.rt(), pass, 0, stop);
    }
    for (;;) {
        if (stop.warn) {
            log_warn(reactive_detail::kLogTarget,
                     "vuro-reactive: effect created at {} exceeded the re-run cap; skipping it for the rest of this "
                     "drain (the next source write re-arms it)",
                     format_location(stop.capped_at));
        } else if (stop.run.fn != nullptr) {
            try {
                stop.run.fn->call(stop.run.fn);
            } catch (...) {
                { reactive_detail::RunEnd closing(stop.key, stop.run); }
                requeue_rest(pass, next);
                throw;
            }
        } else {
            return;
        }
        reactive_detail::EffectFn* finished = stop.run.fn;
        {
            Hold h;
            if (finished != nullptr) reactive_detail::close_run(h.rt(), stop.key, stop.run, true);
            stop = PassStop{};
            next = walk_pass(h.rt(), pass, next, stop);
        }
        if (finished != nullptr) reactive_detail::release_fn(finished);
    }
}

// Runs passes until nothing is pending. Effects queued by one pass form the next.
void run_passes() {
    for (;;) {
        std::vector<PendingEntry> pass;
        {
            Hold h;
            Runtime& rt = h.rt();
            if (rt.pending.empty()) return;
            pass = std::move(rt.pending);
            rt.pending = std::move(rt.spare);
            rt.pending.clear();
        }
        // Marking follows subscriber lists, which mostly keep creation order.
        if (!std::is_sorted(pass.begin(), pass.end(), drains_before))
            std::sort(pass.begin(), pass.end(), drains_before);
        run_pass(pass);
        pass.clear();
        Hold h;
        h.rt().spare = std::move(pass);
    }
}

}  // namespace

void reactive_take_turn_end_callbacks(std::vector<OnceFn<void()>>& once, std::vector<SharedFn<void()>>& persistent) {
    Hold h;
    Runtime& rt = h.rt();
    rt.draining = false;
    rt.flush_scheduled = false;
    once = std::move(rt.turn_end_once);
    rt.turn_end_once.clear();
    persistent = rt.turn_end;
}

void reactive_drain() {
    {
        Hold h;
        if (h.rt().draining) return;
        h.rt().draining = true;
    }
    for (unsigned round = 0;; ++round) {
        start_round();
        run_passes();
        std::vector<OnceFn<void()>> once;
        std::vector<SharedFn<void()>> persistent;
        reactive_take_turn_end_callbacks(once, persistent);
        for (auto& callback : once) {
            OnceFn<void()> run = std::move(callback);
            run();
        }
        for (const auto& callback : persistent) callback();
        {
            Hold h;
            Runtime& rt = h.rt();
            if (rt.pending.empty()) return;
            rt.draining = round + 1 < kRoundCap;
        }
        if (round + 1 == kRoundCap) {
            log_warn(reactive_detail::kLogTarget,
                     "vuro-reactive: turn-end callbacks still scheduling work after {} rounds; deferring the rest to "
                     "the next turn",
                     kRoundCap);
            return;
        }
    }
}

void reactive_flush_now() {
    std::uint32_t saved;
    {
        Hold h;
        saved = std::exchange(h.rt().batch_depth, 0);
    }
    struct Restore {
        std::uint32_t depth;
        ~Restore() {
            Hold h;
            h.rt().batch_depth = depth;
        }
    } restore{saved};
    reactive_drain();
}

void reactive_set_flush_requester(SharedFn<void()> requester) {
    SharedFn<void()> previous;
    {
        Hold h;
        previous = std::exchange(h.rt().flush_requester, std::move(requester));
    }
}

void reactive_set_spawner(Spawner spawner) {
    Spawner previous;
    {
        Hold h;
        previous = std::exchange(h.rt().spawner, std::move(spawner));
    }
}

void reactive_on_turn_end(SharedFn<void()> callback) {
    Hold h;
    h.rt().turn_end.push_back(std::move(callback));
}

void reactive_reset_after_unwind() {
    std::vector<OnceFn<void()>> dropped;
    {
        Hold h;
        Runtime& rt = h.rt();
        rt.draining = false;
        rt.flush_scheduled = false;
        rt.batch_depth = 0;
        dropped = std::move(rt.turn_end_once);
        rt.turn_end_once.clear();
        // Re-arm what the aborted turn drops, as the run cap does: the next
        // write to a source queues it again.
        for (const PendingEntry& entry : rt.pending) {
            if (Node* n = rt.nodes.get(entry.key.slot())) {
                n->queued = false;
                n->state = NodeState::Clean;
            }
        }
        rt.pending.clear();
        rt.observers.clear();
        rt.current_owner = rt.root_owner;
    }
}

namespace reactive_detail {

void batch_enter() {
    Hold h;
    h.rt().batch_depth += 1;
}

void batch_leave() {
    Hold h;
    if (h.rt().batch_depth > 0) h.rt().batch_depth -= 1;
}

void drain_if_batch_done() {
    {
        Hold h;
        const Runtime& rt = h.rt();
        if (rt.batch_depth != 0 || rt.draining) return;
        if (rt.pending.empty() && rt.turn_end_once.empty()) return;
    }
    reactive_drain();
}

bool runtime_busy() {
    Hold h;
    return h.rt().draining || h.rt().batch_depth > 0;
}

void defer_to_turn_end(OnceFn<void()> f) {
    Hold h;
    h.rt().turn_end_once.push_back(std::move(f));
}

}  // namespace reactive_detail
}  // namespace vuro
