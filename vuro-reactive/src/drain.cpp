// The drain with its run and round caps, batching, flush requests, turn-end
// callbacks and the reset after an aborted turn.
#include <algorithm>
#include <bit>
#include <exception>
#include <vector>

#include "effect_run.hpp"
#include "vuro/base/log.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"

namespace vuro {
namespace {

using detail::Hold;
using detail::Node;
using detail::Runtime;

constexpr std::uint32_t kRunCap = 100;
constexpr detail::Flags kDirtyQueued = detail::kDirty | detail::kQueued;
constexpr unsigned kRoundCap = 8;
constexpr std::uint32_t kRoundLimit = 1u << 24;  // round ids fit a tally's top 24 bits

// A new run-count table: every count from an older round no longer counts.
void start_round(Runtime& rt) {
    rt.round_id += 1;
    if (rt.round_id != kRoundLimit) return;
    // The round number wrapped: forget every stored count so none matches.
    rt.nodes.for_each([](SlotKey, Node& n) {
        if (n.is_effect()) n.tally = 0;
    });
    rt.round_id = 1;
}

// Hands the entries a failed pass had not come to back to `pending`, still
// queued, so that the reset re-arms them with the rest.
void requeue_rest(Runtime& rt, const detail::KeyQueue& pass, std::size_t from) {
    for (std::size_t i = from; i < pass.size(); ++i)
        if (detail::is_live(rt, pass[i])) rt.pending.push_back(pass[i]);  // a gone one is never run
    rt.pending_sorted = false;
}

// Runs the effects of one sorted pass: counts each dequeue, applies the run
// cap and passes over what is gone (a queued key is always dirty). The
// runtime is held throughout except while program code runs.
//
// One observer entry serves every run of the pass: each run writes its key
// to the runtime's pass observer, which that entry stands for, and makes its
// owner current; the pass puts the stack and the owner back at its end.
// Before program code runs between two runs (the warning, a run block freed)
// the entry is taken down, and put up again after. So every run, and all
// program code, sees exactly what a push and a pop per run give.
//
// The pass's bookkeeping runs no program code, so it leaves the exclusive-use
// mark clear throughout; a run cannot come back with the runtime held (every
// holder lets go on its way out), so the mark is checked after a run that
// disturbed the runtime and at the end of the pass, as taking it would.
class PassRunner {
public:
    explicit PassRunner(Hold& h)
        : h_(h),
          rt_(h.rt()),
          saved_owner_(rt_.current_owner),
          resets_(rt_.resets),
          epoch_(rt_.epoch),
          round_base_(rt_.round_id << 8) {
        open();
        h_.release();
    }
    PassRunner(const PassRunner&) = delete;
    PassRunner& operator=(const PassRunner&) = delete;
    ~PassRunner() {
        if (open_) close();
        if (std::uncaught_exceptions() == unwinding_) h_.retake();
    }

    // Every key of `pass` is live while `rt_.queued_removed` equals
    // `live_while`: only the removal of a queued node leaves a gone key. An
    // effect created under a gone owner never runs, so it reads nothing and
    // is never queued: every effect here has a live owner. In the first pass
    // of a round every key is dequeued for the first time in that round (a
    // key is queued at most once), so its count is 1.
    template <bool kFirstOfRound>
    void run(const detail::KeyQueue& pass, std::uint64_t live_while) {
        live_while_ = live_while;
        const ReactiveKey* at = pass.data();
        // Until a run removes a queued node, no key needs the liveness test.
        if (rt_.queued_removed == live_while) at = run_keys<kFirstOfRound, false>(pass, at);
        if (at != pass.end()) run_keys<kFirstOfRound, true>(pass, at);
    }

private:
    // Runs the keys of `pass` from `at` on; without `kTestLive`, stops after
    // a run that removed a queued node and answers where to go on.
    //
    // Out of line, with the first count and the epoch in locals that only the
    // rare steps refresh, so that the loop keeps them in registers across the
    // runs instead of reading them back from this object.
    template <bool kFirstOfRound, bool kTestLive>
    [[gnu::noinline]] const ReactiveKey* run_keys(const detail::KeyQueue& pass, const ReactiveKey* at) {
        Runtime& rt = rt_;
        const std::uint32_t first_tally = round_base_ + 1;
        std::uint64_t epoch = epoch_;
        // The pass ends with a mark of index 0, so no end is kept.
        for (;; ++at) {
            // The key as one word, split in registers.
            const auto word = std::bit_cast<std::uint64_t>(*at);
            const auto index = static_cast<std::uint32_t>(word >> 32);
            if (index == 0) [[unlikely]]
                break;
            if (kTestLive && rt.nodes.slot_version(index) != static_cast<std::uint32_t>(word))
                continue;  // gone (a live key's version is odd, so it never matches a free slot)
            // Queued, so dirty: marking sets both flags and only a dequeue
            // or a re-arming clears them, both of which take the key out.
            Node& n = rt.nodes.get_unchecked(index);
            if constexpr (kFirstOfRound) {
                n.tally = first_tally;
            } else {
                const std::uint32_t runs = count_dequeue(n);
                if (runs > kRunCap) [[unlikely]] {
                    n.flags = clear(n.flags, kDirtyQueued);  // re-armed: the next write queues it again
                    if (runs == kRunCap + 1) {
                        warn(n.run()->location);
                        epoch = epoch_;
                    }
                    if (!kTestLive && rt.queued_removed != live_while_) return at + 1;
                    continue;
                }
            }
            const bool disturbed = run_one(rt, word, *at, n, epoch, [&] {
                requeue_rest(rt, pass, static_cast<std::size_t>(at - pass.data()) + 1);
            });
            if (!disturbed) [[likely]]
                continue;
            epoch = epoch_;  // as of the end of that run
            if (!kTestLive && rt.queued_removed != live_while_) return at + 1;
        }
        return at;
    }

    // Counts a dequeue of `n` in this round and answers the count so far,
    // held at 255.
    std::uint32_t count_dequeue(Node& n) const {
        std::uint32_t tally = std::max(n.tally, round_base_) + 1;
        if ((tally & 0xFF) == 0) [[unlikely]]
            tally -= 1;
        n.tally = tally;
        return tally & 0xFF;
    }

    // Answers whether the run inserted or removed nodes or reset the runtime.
    // `epoch` is `epoch_`, held by the caller; `key` names `n`, and `word` is
    // its value, which only the run's start uses: the rare steps after it
    // read the key again.
    template <class OnFailure>
    bool run_one(Runtime& rt, std::uint64_t word, const ReactiveKey& key, Node& n, std::uint64_t epoch,
                 OnFailure&& on_failure) {
        detail::EffectRun* run = n.run();
        rt.pass_observer = std::bit_cast<ReactiveKey>(word);
        rt.tracking = run;
        rt.cursor = run->sources.data();  // nothing read yet
        rt.current_owner = n.effect.owner;
        n.flags = detail::kRunning;  // dequeued, clean from the start of its run
        try {
            run->ops->call(run);
        } catch (...) {
            check_free();
            // As a frame of its own would: the top popped if any, the owner back.
            detail::store_cursor(rt);
            if (!rt.observers.empty()) rt.observers.pop_back();
            rt.pass_observer = saved_pass_;
            rt.current_owner = saved_owner_;
            detail::retrack(rt);
            open_ = false;
            const bool gone = detail::finish_run(rt, key, &n, epoch, run);
            on_failure();
            if (gone) detail::destroy_run(run);
            throw;
        }
        // A run gives back the runtime it found free (every step that holds it
        // lets go on the way out), so the mark is checked only after a
        // disturbed run and at the end of the pass.
        if (rt.epoch != epoch) [[unlikely]] {
            check_free();
            finish_disturbed_run(key, run);
            return true;
        }
        // Unmoved stack: the run tracks again. The cursor on the end mark
        // (index 0) means it read all its sources again.
        if (rt.cursor->index != 0) [[unlikely]] {
            detail::store_cursor(rt);
            detail::unlink_sources_from(rt, n, run->sources.confirmed);
        }
        detail::clear_in_place(n.flags, detail::kRunning);
        return false;
    }

    // The end of a run that inserted or removed nodes or reset the runtime.
    void finish_disturbed_run(ReactiveKey key, detail::EffectRun* run) {
        detail::store_cursor(rt_);
        if (rt_.resets != resets_) {
            // The run emptied the stack under it: pop the top if any, as its own frame would.
            resets_ = rt_.resets;
            if (!rt_.observers.empty()) rt_.observers.pop_back();
            rt_.pass_observer = saved_pass_;
            rt_.current_owner = saved_owner_;
            open();
        }
        const bool gone = detail::finish_run(rt_, key, nullptr, epoch_, run);
        epoch_ = rt_.epoch;
        if (gone) between_runs([&] { detail::destroy_run(run); });
    }

    void warn(const std::source_location& created) {
        between_runs([&] {
            log_warn(detail::kLogTarget,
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
        epoch_ = rt_.epoch;
    }

    void check_free() const {
        if (!detail::is_free(rt_)) [[unlikely]]
            detail::runtime_unavailable(&rt_);
    }

    void open() {
        rt_.observers.push_back(detail::kPassEntry);
        saved_pass_ = std::exchange(rt_.pass_observer, untracked_observer());
        detail::set_tracking(rt_, nullptr);
        open_ = true;
    }
    void close() {
        rt_.observers.pop_back();
        rt_.pass_observer = saved_pass_;
        rt_.current_owner = saved_owner_;
        detail::retrack(rt_);
        open_ = false;
    }

    Hold& h_;
    Runtime& rt_;
    const int unwinding_ = std::uncaught_exceptions();
    OwnerKey saved_owner_;
    std::uint64_t resets_;
    // `rt_.epoch` as of the end of the last run: a Node& taken since is good
    // while it has not changed.
    std::uint64_t epoch_;
    std::uint32_t round_base_;
    std::uint64_t live_while_ = 0;
    ReactiveKey saved_pass_{};  // the pass observer of an enclosing pass
    bool open_ = false;
};

// The drain order of a live effect in full, for the sort.
struct DrainOrder {
    std::uint64_t order;
    std::uint64_t created_at;
    friend bool operator<(const DrainOrder& a, const DrainOrder& b) {
        return a.order != b.order ? a.order < b.order : a.created_at < b.created_at;
    }
};

DrainOrder drain_order(const Runtime& rt, const Node& n) {
    // Every live effect's owner is live unless it was created under a gone one.
    const detail::Owner* owner = n.orphan ? nullptr : rt.owners.get(n.effect.owner.slot());
    const std::uint32_t depth = owner != nullptr ? owner->depth : 0;
    return {(std::uint64_t{n.phase} << 32) | depth, n.effect.created_at};
}

// Puts a pass in drain order by the full numbers, stably; a key that is
// not live sorts after every live one.
void sort_pass_by_order(Runtime& rt, detail::KeyQueue& pass) {
    struct Entry {
        DrainOrder order;
        ReactiveKey key;
    };
    std::vector<Entry> entries;
    entries.reserve(pass.size());
    for (const ReactiveKey key : pass) {
        const Node* n = rt.nodes.get(key.slot());
        entries.push_back({n != nullptr ? drain_order(rt, *n) : DrainOrder{~0ull, ~0ull}, key});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (std::size_t i = 0; i < entries.size(); ++i) pass[i] = entries[i].key;
}

// Puts a pass in drain order. Live effects' packed ranks differ (each has
// its own creation number), so they sort without a tie; gone keys go last,
// in any order. A rank that did not fit (0) needs the full numbers.
void sort_pass(Runtime& rt, detail::KeyQueue& pass) {
    auto& entries = rt.pass_ranks;
    entries.clear();
    for (const ReactiveKey key : pass) {
        const Node* n = rt.nodes.get(key.slot());
        const std::uint64_t rank = n != nullptr ? n->effect.rank : ~0ull;
        if (rank == 0) return sort_pass_by_order(rt, pass);
        entries.push_back({rank, key});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < entries.size(); ++i) pass[i] = entries[i].second;
}

// Runs passes until nothing is pending. Effects queued by one pass form the
// next of the same round.
void run_passes(Hold& h) {
    Runtime& rt = h.rt();
    for (bool first = true; !rt.pending.empty(); first = false) {
        detail::KeyQueue pass = std::move(rt.pending);
        rt.pending = std::move(rt.spare);
        rt.pending.clear();
        rt.pending_last_rank = 0;
        detail::recount_pending_budget(rt);
        // Past any count: the liveness test then always runs.
        const std::uint64_t live_while = std::exchange(rt.pending_suspect, false) ? ~0ull : rt.queued_removed;
        // Marking follows subscriber lists, which mostly keep creation order.
        if (!std::exchange(rt.pending_sorted, true)) sort_pass(rt, pass);
        pass.mark_end();
        if (first) {
            PassRunner(h).run<true>(pass, live_while);
        } else {
            PassRunner(h).run<false>(pass, live_while);
        }
        pass.clear();
        rt.spare = std::move(pass);
    }
}

void take_turn_end(Runtime& rt, std::vector<OnceFn<void()>>& once, std::vector<SharedFn<void()>>& persistent) {
    rt.gate.draining = false;
    rt.gate.flush_scheduled = false;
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
    if (rt.gate.draining) return;
    rt.gate.draining = true;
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
        rt.gate.draining = round + 1 < kRoundCap;
        if (round + 1 == kRoundCap) break;
    }
    h.release();
    log_warn(detail::kLogTarget,
             "vuro-reactive: turn-end callbacks still scheduling work after {} rounds; deferring the rest to the next "
             "turn",
             kRoundCap);
}

void reactive_flush_now() {
    std::uint32_t saved;
    {
        Hold h;
        saved = std::exchange(h.rt().gate.batch_depth, 0);
    }
    struct Restore {
        std::uint32_t depth;
        ~Restore() {
            Hold h;
            h.rt().gate.batch_depth = depth;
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
        rt.gate.draining = false;
        rt.gate.flush_scheduled = false;
        rt.gate.batch_depth = 0;
        dropped = std::move(rt.turn_end_once);
        rt.turn_end_once.clear();
        // Re-arm what the aborted turn drops, as the run cap does: the next
        // write to a source queues it again.
        for (const ReactiveKey key : rt.pending) {
            if (Node* n = rt.nodes.get(key.slot())) n->flags = clear(n->flags, kDirtyQueued);
        }
        rt.pending.clear();
        detail::recount_pending_budget(rt);
        rt.pending_sorted = true;
        rt.pending_last_rank = 0;
        rt.pending_suspect = false;
        rt.resets += 1;
        rt.epoch += 1;
        rt.observers.clear();
        rt.pass_observer = untracked_observer();
        detail::set_tracking(rt, nullptr);
        rt.current_owner = rt.root_owner;
    }
}

namespace detail {

bool runtime_busy() {
    Hold h;
    return h.rt().gate.draining || h.rt().gate.batch_depth > 0;
}

void defer_to_turn_end(OnceFn<void()> f) {
    Hold h;
    h.rt().turn_end_once.push_back(std::move(f));
}

}  // namespace detail
}  // namespace vuro
