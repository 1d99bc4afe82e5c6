// The drain with its run and round caps, batching, flush requests, turn-end
// callbacks and the reset after an aborted turn.
#include <algorithm>
#include <bit>
#include <exception>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"
#include "effect_run.hpp"

namespace vuro {
namespace {

using reactive_detail::Hold;
using reactive_detail::Node;
using reactive_detail::DrainOrder;
using reactive_detail::Runtime;

constexpr std::uint32_t kRunCap = 100;
constexpr unsigned kRoundCap = 8;

// A new run-count table: every count from an older round no longer counts.
void start_round(Runtime& rt) {
    rt.round_id += 1;
    if (rt.round_id != 0) return;
    // The round number wrapped: forget every stored round so none matches.
    rt.nodes.for_each([](SlotKey, Node& n) {
        if (n.kind == reactive_detail::NodeKind::Effect) n.effect.round = 0;
    });
    rt.round_id = 1;
}

// Hands the entries a failed pass had not come to back to `pending`, still
// queued, so that the reset re-arms them with the rest.
void requeue_rest(Runtime& rt, const std::vector<ReactiveKey>& pass, std::size_t from) {
    if (rt.pending.empty()) rt.pending_removals = rt.removals;
    for (std::size_t i = from; i < pass.size(); ++i)
        if (reactive_detail::is_live(rt, pass[i])) rt.pending.push_back(pass[i]);  // a gone one is never run
    rt.pending_sorted = false;
}

// Runs the effects of one sorted pass: counts each dequeue, applies the run
// cap and passes over what is gone or clean. The runtime is held throughout
// except while program code runs.
//
// One observer entry serves every run of the pass: each run writes its key
// there and makes its owner current, and the pass puts the stack and the owner
// back at its end. Before program code runs between two runs (the warning, a
// run block freed) the entry is taken down, and put up again after. So every
// run, and all program code, sees exactly what a push and a pop per run give.
//
// The pass's bookkeeping runs no program code, so it leaves the exclusive-use
// mark clear throughout; coming back from each run it checks that the mark is
// still clear, as taking the runtime would.
class PassRunner {
public:
    explicit PassRunner(Hold& h) : h_(h), rt_(h.rt()), saved_owner_(rt_.current_owner) {
        open();
        h_.release();
    }
    PassRunner(const PassRunner&) = delete;
    PassRunner& operator=(const PassRunner&) = delete;
    ~PassRunner() {
        if (open_) close();
        if (std::uncaught_exceptions() == unwinding_) h_.retake();
    }

    // `removals` is the runtime's count when the keys of `pass` were all live.
    void run(const std::vector<ReactiveKey>& pass, std::uint64_t removals) {
        for (std::size_t i = 0; i < pass.size(); ++i) {
            const ReactiveKey key = pass[i];
            const auto word = std::bit_cast<std::uint64_t>(key);  // stored back as one word
            if (rt_.removals != removals && !reactive_detail::is_live(rt_, key)) continue;  // disposed while queued
            Node& n = reactive_detail::node_at(rt_, key);
            if (n.effect.round != rt_.round_id) {
                n.effect.round = rt_.round_id;
                n.round_runs = 0;
            }
            if (n.round_runs != 255) n.round_runs += 1;  // past the cap, every count acts alike
            const bool dirty = (n.flags & reactive_detail::kDirty) != 0;
            n.flags = 0;  // dequeued; clean from the start of its run, or passed over
            if (n.round_runs > kRunCap) [[unlikely]] {
                if (n.round_runs == kRunCap + 1) warn(n.run()->location());
                continue;
            }
            if (!dirty) continue;
            if (reactive_detail::owner_gone(rt_, n)) [[unlikely]] {
                reactive_detail::skip_orphan_run(rt_, n);
                continue;
            }
            run_one(key, word, n, [&] { requeue_rest(rt_, pass, i + 1); });
        }
    }

private:
    template <class OnFailure>
    void run_one(ReactiveKey key, std::uint64_t word, Node& n, OnFailure&& on_failure) {
        reactive_detail::EffectRun* run = n.run();
        rt_.observers[slot_] = std::bit_cast<ReactiveKey>(word);
        rt_.tracking = run;
        rt_.current_owner = n.effect.owner;
        n.running = true;
        run->confirmed = 0;
        const std::uint64_t epoch = rt_.node_epoch;
        const std::uint64_t resets = rt_.resets;
        try {
            run->ops->call(run);
        } catch (...) {
            check_free();
            // As a frame of its own would: the top popped if any, the owner back.
            if (!rt_.observers.empty()) rt_.observers.pop_back();
            rt_.current_owner = saved_owner_;
            reactive_detail::retrack(rt_);
            open_ = false;
            const bool gone = reactive_detail::finish_run(rt_, key, &n, epoch, run, false);
            on_failure();
            if (gone) reactive_detail::destroy_run(run);
            throw;
        }
        check_free();
        if (rt_.resets != resets) [[unlikely]] {
            // The run emptied the stack under it: pop the top if any, as its own frame would.
            if (!rt_.observers.empty()) rt_.observers.pop_back();
            rt_.current_owner = saved_owner_;
            open();
        }
        if (!reactive_detail::finish_run(rt_, key, &n, epoch, run, true)) [[likely]]
            return;
        between_runs([&] { reactive_detail::destroy_run(run); });
    }

    void warn(const std::source_location& created) {
        between_runs([&] {
            log_warn(reactive_detail::kLogTarget,
                     "vuro-reactive: effect created at {} exceeded the re-run cap; skipping it for the rest of this "
                     "drain (the next source write re-arms it)",
                     format_location(created));
        });
    }

    // Runs program code between two runs, with the pass's entry taken down.
    template <class F>
    void between_runs(F&& f) {
        close();
        f();
        check_free();
        open();
    }

    void check_free() const {
        if (rt_.held) [[unlikely]]
            reactive_detail::runtime_unavailable(&rt_);
    }

    void open() {
        slot_ = rt_.observers.size();
        rt_.observers.push_back(ReactiveKey::untracked());
        rt_.tracking = nullptr;
        open_ = true;
    }
    void close() {
        rt_.observers.pop_back();
        rt_.current_owner = saved_owner_;
        reactive_detail::retrack(rt_);
        open_ = false;
    }

    Hold& h_;
    Runtime& rt_;
    const int unwinding_ = std::uncaught_exceptions();
    OwnerKey saved_owner_;
    std::size_t slot_ = 0;
    bool open_ = false;
};

// Puts a pass in drain order, stably; a key that is not live sorts after
// every live one.
void sort_pass(Runtime& rt, std::vector<ReactiveKey>& pass) {
    struct Entry {
        DrainOrder order;
        ReactiveKey key;
    };
    std::vector<Entry> entries;
    entries.reserve(pass.size());
    for (const ReactiveKey key : pass) {
        const Node* n = rt.nodes.get(key.slot());
        entries.push_back({n != nullptr ? reactive_detail::drain_order(*n) : DrainOrder{~0ull, ~0ull}, key});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (std::size_t i = 0; i < entries.size(); ++i) pass[i] = entries[i].key;
}

// Runs passes until nothing is pending. Effects queued by one pass form the next.
void run_passes(Hold& h) {
    Runtime& rt = h.rt();
    while (!rt.pending.empty()) {
        std::vector<ReactiveKey> pass = std::move(rt.pending);
        rt.pending = std::move(rt.spare);
        rt.pending.clear();
        const std::uint64_t removals = rt.pending_removals;
        // Marking follows subscriber lists, which mostly keep creation order.
        if (!std::exchange(rt.pending_sorted, true)) sort_pass(rt, pass);
        PassRunner(h).run(pass, removals);
        pass.clear();
        rt.spare = std::move(pass);
    }
}

void take_turn_end(Runtime& rt, std::vector<OnceFn<void()>>& once, std::vector<SharedFn<void()>>& persistent) {
    rt.draining = false;
    rt.flush_scheduled = false;
    once = std::move(rt.turn_end_once);
    rt.turn_end_once.clear();
    persistent = rt.turn_end;
}

}  // namespace

void reactive_take_turn_end_callbacks(std::vector<OnceFn<void()>>& once, std::vector<SharedFn<void()>>& persistent) {
    Hold h;
    take_turn_end(h.rt(), once, persistent);
}

void reactive_drain() {
    Hold h;
    Runtime& rt = h.rt();
    if (rt.draining) return;
    rt.draining = true;
    std::vector<OnceFn<void()>> once;
    std::vector<SharedFn<void()>> persistent;
    for (unsigned round = 0;; ++round) {
        start_round(rt);
        run_passes(h);
        take_turn_end(rt, once, persistent);
        h.release();
        for (auto& callback : once) {
            OnceFn<void()> run = std::move(callback);
            run();
        }
        for (const auto& callback : persistent) callback();
        once.clear();
        persistent.clear();
        h.retake();
        if (rt.pending.empty()) return;
        rt.draining = round + 1 < kRoundCap;
        if (round + 1 == kRoundCap) break;
    }
    h.release();
    log_warn(reactive_detail::kLogTarget,
             "vuro-reactive: turn-end callbacks still scheduling work after {} rounds; deferring the rest to the next "
             "turn",
             kRoundCap);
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
        for (const ReactiveKey key : rt.pending) {
            if (Node* n = rt.nodes.get(key.slot())) n->flags = 0;
        }
        rt.pending.clear();
        rt.pending_sorted = true;
        rt.resets += 1;
        rt.observers.clear();
        rt.tracking = nullptr;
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
