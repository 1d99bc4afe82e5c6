// The reactive runtime's private half: the whole per-thread record, owners,
// node construction, the read cursor and the tracking helpers shared by the
// runtime's translation units. Not part of the library's surface.
//
// Invariants kept here and in the sources:
// - Edges name slot indices and only join live nodes; removing a source
//   swaps in the last entry and fixes that entry's counterpart, removing a
//   reader leaves its entry vacant (see EdgeVec), so no list is ever searched
//   to unlink.
// - While an effect runs, its first `confirmed` sources are those read by this
//   run; the rest are last run's and count as absent until read again (marking
//   passes over them, the run's end unlinks them). The tracking run keeps that
//   count in `cursor`, not in its block, until another run tracks or its
//   sources change.
// - `tracking` is the run block of the top observer when that is a live
//   effect, else null; it is set again whenever the stack changes or that
//   effect goes.
// - A live effect's key is in `pending`, or in the pass the drain is running,
//   exactly while its `kQueued` flag is set; so only the removal of a queued
//   node can leave a gone key there.
#pragma once

#include <bit>
#include <source_location>
#include <utility>
#include <vector>

#include "vuro/base/thread_local.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/reactive/detail/runtime.hpp"

namespace vuro::detail {

struct Owner {
    Owner(OwnerKey p, std::uint32_t d) : parent(p), depth(d) {}
    // `spans` is an empty list whose room the owner reuses.
    Owner(OwnerKey p, std::uint32_t d, std::vector<NodeSpan>&& spans) : parent(p), depth(d) {
        slots.spans = std::move(spans);
    }

    std::vector<OwnerKey> children;
    OwnedSlots slots;  // its nodes, in creation order
    std::vector<OnceFn<void()>> cleanups;
    OwnerKey parent;
    std::uint32_t depth = 0;
    // Where the owner stands in its parent's `children`, so that leaving it
    // takes no search.
    std::size_t index_in_parent = 0;
    std::vector<std::pair<TypeKey, AnyBox>> contexts;
};

// The drain order of an effect, (phase, owner depth, creation), packed into
// one word that compares the same way: phase in the top bit, then 23 bits of
// depth and 40 of creation. An effect whose numbers do not fit gets 0, which
// marking treats as out of order, so the drain sorts by the full numbers.
inline std::uint64_t drain_rank(std::uint8_t phase, std::uint32_t depth, std::uint64_t created) {
    // One test for the three ranges, without branches.
    const std::uint64_t out_of_range = (std::uint64_t{phase} >> 1) | (depth >> 23) | (created >> 40);
    const std::uint64_t rank = (std::uint64_t{phase} << 63) | (std::uint64_t{depth} << 40) | created;
    return out_of_range == 0 ? rank : 0;
}

struct EffectInit {
    OwnerKey owner;
    bool orphan;
    std::uint8_t phase;
    std::uint32_t depth;
    std::uint64_t created;
    // Filled in at once when the caller knows them: its run block and its
    // first flags. The node's own key is set once it is in place.
    EffectRun* run = nullptr;
    Flags flags{};
};

inline void destroy_run(EffectRun* run) {
    if (const std::size_t bytes = run->ops->trivial_bytes) {
        run->~EffectRun();  // the callable needs no destructor
        tls_pool->deallocate(run, bytes);
        return;
    }
    run->ops->destroy(run);
}

// The cell is put in by the caller once the node is in place.
inline Node::Node(const SignalInit& init) : kind(NodeKind::Signal), type_word(type_word_of(init.type)) {
    borrow = 0;
    std::memcpy(signal.bits, &init.bits, sizeof(init.bits));
}
inline Node::Node(const EffectInit& init)
    : kind(NodeKind::Effect), flags(init.flags), phase(init.phase), orphan(init.orphan), payload(init.run) {
    tally = 0;
    effect.rank = drain_rank(init.phase, init.depth, init.created);
    effect.owner = init.owner;
    effect.created_at = init.created;
}
inline Node::Node(Node&& other) noexcept
    : kind(other.kind),
      flags(other.flags),
      phase(other.phase),
      orphan(other.orphan),
      subscribers(std::move(other.subscribers)),
      type_word(other.type_word),
      payload(std::exchange(other.payload, nullptr)) {
    tally = other.tally;
    std::memcpy(&effect, &other.effect, sizeof(effect));
}
inline Node::~Node() {
    if (payload == nullptr) return;
    if (kind == NodeKind::Signal) {
        release_cell(static_cast<ValueCell*>(payload));
    } else if (!has(flags, kRunning)) {
        destroy_run(run());  // else the run in progress frees it
    }
}

// The observer-stack entry of a drain's pass: never live (even version), not
// the untracked marker; stands for `Runtime::pass_observer`.
inline constexpr ReactiveKey kPassEntry{2, 0};

struct Runtime : RuntimeCore {
    Runtime();
    ~Runtime();

    // At most the room in `pending` beyond what it can come to hold: its
    // capacity less its gone keys and the effect nodes in the arena. Each key
    // in it is a gone one or a live queued effect, there once, and marking
    // appends only unqueued live effects, so while this is not negative every
    // append finds room. Inserting an effect lowers it; removals leave it
    // low until it is counted afresh.
    std::int64_t pending_budget = 0;
    // Whether `pending` is in drain order.
    bool pending_sorted = true;
    // A node was removed while queued since `pending` was last taken, so its
    // keys need the liveness test.
    bool pending_suspect = false;
    // Nodes removed while queued so far: the drain's pass needs the liveness
    // test only once this has changed.
    std::uint64_t queued_removed = 0;
    // Rises whenever a node is inserted or removed and at every reset: a
    // Node* taken before is still good, and no reset happened, while it has
    // not changed.
    std::uint64_t epoch = 0;
    std::uint64_t resets = 0;    // resets after an aborted turn so far
    std::uint32_t round_id = 0;  // one per drain round, below 2^24: resets every run count

    SlotMap<Owner> owners;
    // Observer stack. A drain's pass keeps one entry, `kPassEntry`, for all
    // its runs, and the key of the run in progress (or the untracked marker
    // between runs) in `pass_observer`: read the top with top_observer.
    std::vector<ReactiveKey> observers;
    ReactiveKey pass_observer = untracked_observer();
    std::vector<SharedFn<void()>> turn_end;
    OwnerKey root_owner;
    OwnerKey current_owner;
    std::uint64_t created_seq = 0;  // effects made so far: their age in the drain order
    SharedFn<void()> flush_requester;
    Spawner spawner;
    KeyQueue spare;                                                 // the drain's pass buffer between passes
    std::vector<std::pair<std::uint64_t, ReactiveKey>> pass_ranks;  // the drain's sort buffer
    // The largest span list of a removed owner, emptied, for the next owner.
    std::vector<NodeSpan> spare_spans;
    // The nodes created under an owner that was gone: never removed.
    OwnedSlots unowned;
    // The record of the current owner while `cached_owner_key` equals
    // `current_owner`, for creation's fast paths; forgotten whenever an owner
    // is inserted or removed, since either may move or end the record.
    OwnerKey cached_owner_key{0, 0};
    Owner* cached_owner = nullptr;
};

struct RuntimeTag {};
using RuntimeLocal = ThreadLocal<Runtime, RuntimeTag>;

// The whole runtime behind its front.
inline Runtime& whole(RuntimeCore& core) { return static_cast<Runtime&>(core); }
inline const Runtime& whole(const RuntimeCore& core) { return static_cast<const Runtime&>(core); }
inline Runtime* whole(RuntimeCore* core) { return static_cast<Runtime*>(core); }

inline Runtime& Hold::rt() const { return whole(rt_); }

// The tracking run's confirmed count, which the cursor holds while it tracks.
inline std::uint32_t confirmed_of(const Runtime& rt, const EffectRun& run) {
    if (&run != rt.tracking) return run.sources.confirmed;
    return static_cast<std::uint32_t>(rt.cursor - run.sources.data());
}

// Puts the cursor's count back into the tracking run's block, before its
// sources change or another run tracks.
inline void store_cursor(Runtime& rt) {
    if (EffectRun* run = rt.tracking) run->sources.confirmed = confirmed_of(rt, *run);
}

// Points the cursor at the tracking run's next expected read again.
inline void load_cursor(Runtime& rt) {
    EffectRun* run = rt.tracking;
    rt.cursor = run != nullptr ? run->sources.data() + run->sources.confirmed : &kNoSource;
}

// Makes `run` (or nothing) the tracking run.
inline void set_tracking(Runtime& rt, EffectRun* run) {
    store_cursor(rt);
    rt.tracking = run;
    load_cursor(rt);
}

// The top observer-stack entry of a non-empty stack, the pass entry resolved.
inline ReactiveKey top_observer(const Runtime& rt) {
    const ReactiveKey top = rt.observers.back();
    return same_key(top, kPassEntry) ? rt.pass_observer : top;
}

// Points `tracking` at the run block of the top observer again.
inline void retrack(Runtime& rt) {
    Node* top = rt.observers.empty() ? nullptr : rt.nodes.get(top_observer(rt).slot());
    set_tracking(rt, top != nullptr && top->is_effect() ? top->run() : nullptr);
}

// Records a read by the tracking observer that did not fall at the cursor,
// with the cursor before the end of its sources. Answers `node`.
Node& track_read_reorder(Runtime& rt, ReactiveKey key, Node& node);

// The append of record_read when a list must make room first; out of line,
// so that the common append calls nothing. Answers `node`.
Node& append_source_growing(Runtime& rt, ReactiveKey key, Node& node);

// Records a read of live node `node` by the tracking observer that did not
// fall at the cursor: nothing when this run read it already; appended when
// the run has read all of last run's sources so far.
inline void record_read(Runtime& rt, ReactiveKey key, Node& node) {
    EffectRun& obs = *rt.tracking;
    SourceList& sources = obs.sources;
    const Edge* const at = rt.cursor;
    for (const Edge* e = sources.data(); e != at; ++e)
        if (e->index == key.index) return;  // already read by this run
    if (at != sources.end()) [[unlikely]] {
        track_read_reorder(rt, key, node);
        return;
    }
    const ReactiveKey observer = top_observer(rt);
    if (same_key(observer, key)) [[unlikely]]
        return;  // an effect reading itself records nothing
    if (sources.full() || node.subscribers.full()) [[unlikely]] {
        append_source_growing(rt, key, node);
        return;
    }
    const std::uint32_t pos = sources.size();
    sources.push_back_into_room(edge_of(key.index, node.subscribers.size()));
    node.subscribers.push_back_into_room(edge_of(observer.index, pos));
    rt.cursor = sources.end();
}

// Counts `pending_budget` afresh and grows `pending` until it is not negative.
void grow_pending(Runtime& rt);

// Counts `pending_budget` afresh, from above: every key in `pending` taken as
// a gone one, every node in the arena as an effect.
inline void recount_pending_budget(Runtime& rt) {
    rt.pending_budget = static_cast<std::int64_t>(rt.pending.capacity() - rt.pending.size()) -
                        static_cast<std::int64_t>(rt.nodes.size());
    if (rt.pending_budget < 0) grow_pending(rt);
}

// Keeps `pending_budget` for an effect node about to be inserted.
inline void spend_pending_room(Runtime& rt) {
    rt.pending_budget -= 1;
    if (rt.pending_budget < 0) [[unlikely]]
        grow_pending(rt);
}

inline constexpr const char* kLogTarget = "vuro_reactive";

// The record of the current owner when the cache holds it, else null.
inline Owner* cached_current_owner(const Runtime& rt) {
    // The keys compared as one word each.
    const auto cached = std::bit_cast<std::uint64_t>(rt.cached_owner_key);
    return cached == std::bit_cast<std::uint64_t>(rt.current_owner) ? rt.cached_owner : nullptr;
}

// The record of the current owner (null when it is gone), kept in the cache.
inline Owner* current_owner_record(Runtime& rt) {
    rt.cached_owner_key = rt.current_owner;
    rt.cached_owner = rt.owners.get(rt.current_owner.slot());
    return rt.cached_owner;
}

// After an owner was inserted or removed.
inline void forget_cached_owner(Runtime& rt) {
    rt.cached_owner_key = OwnerKey{0, 0};
    rt.cached_owner = nullptr;
}

// The slots that a node created under `o` (null when gone) goes into, with room.
inline OwnedSlots& slots_with_room(Runtime& rt, Owner* o) {
    OwnedSlots& slots = o != nullptr ? o->slots : rt.unowned;
    if (slots.full()) rt.nodes.extend(slots);
    return slots;
}

// Inserts a signal node, with no cell yet, under `owner` (live or not) and
// answers its key and place.
inline std::pair<ReactiveKey, Node*> insert_signal_node(Runtime& rt, const SignalInit& init, OwnerKey owner) {
    OwnedSlots& slots = slots_with_room(rt, rt.owners.get(owner.slot()));
    const ReactiveKey key = rt.nodes.emplace_in(slots, init);
    rt.epoch += 1;
    return {key, &rt.nodes.get_unchecked(key.index)};
}

// Inserts an effect node, with no run block yet, under the current owner
// (live or not) and answers its key and place.
inline std::pair<ReactiveKey, Node*> insert_effect_node(Runtime& rt, std::uint8_t phase) {
    const OwnerKey owner = rt.current_owner;
    Owner* o = current_owner_record(rt);
    spend_pending_room(rt);
    OwnedSlots& slots = slots_with_room(rt, o);
    const EffectInit init{owner, o == nullptr, phase, o != nullptr ? o->depth : 0, rt.created_seq};
    const ReactiveKey key = rt.nodes.emplace_in(slots, init);
    rt.created_seq += 1;
    rt.epoch += 1;
    Node* n = &rt.nodes.get_unchecked(key.index);
    n->set_effect_key(key);
    return {key, n};
}

// The node at the other end of an edge: edges only join live nodes.
inline Node& edge_node(Runtime& rt, std::uint32_t index) { return rt.nodes.get_unchecked(index); }

// Unlinks the sources of effect `n` from position `from` on (all of them for 0).
void unlink_sources_from(Runtime& rt, Node& n, std::uint32_t from);
// Unlinks `n` from the sources of every effect that read it.
void unlink_subscribers(Runtime& rt, Node& n);

// The same, at once for the common case of one reader whose entry for `n` is
// its last source. A reader that is not running is not tracking, so its
// confirmed count is not in the cursor.
inline void unlink_readers(Runtime& rt, Node& n) {
    if (n.subscribers.holds_one_inline()) {
        const Edge edge = n.subscribers.inline_entry();
        Node& reader = edge_node(rt, edge.index);
        SourceList& sources = reader.run()->sources;
        if (!has(reader.flags, kRunning) && edge.back + 1 == sources.size()) [[likely]] {
            sources.pop_back();
            n.subscribers.pop_back();
            return;
        }
    }
    if (!n.subscribers.empty()) unlink_subscribers(rt, n);
}

}  // namespace vuro::detail
