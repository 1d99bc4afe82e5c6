// The per-thread reactive runtime: its record, the nodes and owners in its two
// arenas, and exclusive access to it. Only the reactive library uses this
// header; it is public because the typed signal operations are templates whose
// hot paths must inline.
//
// Invariants kept here and in src/:
// - Dependency edges are symmetric: entry {b, back} at position p of effect
//   a's `sources` exactly when entry {a, p} sits at position `back` of b's
//   `subscribers`. Edges name slot indices and only join live nodes; removal
//   swaps in the last entry and fixes that entry's counterpart, so no list is
//   ever searched to unlink.
// - While an effect runs, its first `confirmed` sources are those read by this
//   run; the rest are last run's and count as absent until read again (marking
//   passes over them, the run's end unlinks them).
// - The runtime is held (`held`) only for bookkeeping; program code runs with
//   it free, except update closures and value release.
// - `tracking` is the run block of the top observer when that is a live
//   effect, else null; it is set again whenever the stack changes or that
//   effect goes.
//
// Layout: a node is one 64-byte line holding what marking, the drain, reads
// and writes touch. Values that copy trivially in at most 8 bytes live in the
// node; others in a shared cell. An effect's run state (its sources, owner,
// callable) lives in its run block.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <source_location>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/base/slot_map.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/reactive/detail/pool.hpp"
#include "vuro/reactive/keys.hpp"

namespace vuro {

// Starts a future on the user-interface thread's executor and answers the
// handle whose call cancels it.
using Spawner = SharedFn<OnceFn<void()>(BoxFuture<void>)>;

namespace reactive_detail {

inline bool same_key(ReactiveKey a, ReactiveKey b) { return a.version == b.version && a.index == b.index; }

// A key built as one word, which the compiler stores as one.
inline ReactiveKey key_of(std::uint32_t version, std::uint32_t index) {
    return std::bit_cast<ReactiveKey>(std::uint64_t{version} | (std::uint64_t{index} << 32));
}

struct Edge {
    std::uint32_t index;  // the slot of the node at the other end
    std::uint32_t back;   // position of the counterpart entry in that node's list
};

// Edge list holding one entry inline: most nodes have one source or one reader.
class EdgeVec {
public:
    EdgeVec() noexcept : one_{} {}
    EdgeVec(EdgeVec&& other) noexcept : size_(other.size_), cap_(other.cap_) {
        if (other.cap_ == 1) {
            one_ = other.one_;
        } else {
            heap_ = other.heap_;
            other.cap_ = 1;
        }
        other.size_ = 0;
    }
    EdgeVec& operator=(EdgeVec&&) = delete;
    ~EdgeVec() {
        if (cap_ != 1) ::operator delete(heap_);
    }

    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Edge* data() { return cap_ == 1 ? &one_ : heap_; }
    const Edge* data() const { return cap_ == 1 ? &one_ : heap_; }
    Edge& operator[](std::uint32_t i) { return data()[i]; }
    const Edge& operator[](std::uint32_t i) const { return data()[i]; }
    void push_back(Edge e) {
        if (size_ == cap_) grow();
        data()[size_++] = e;
    }
    void pop_back() { --size_; }

private:
    void grow() {
        auto* bigger = static_cast<Edge*>(::operator new(sizeof(Edge) * cap_ * 2));
        std::memcpy(bigger, data(), sizeof(Edge) * size_);
        if (cap_ != 1) ::operator delete(heap_);
        heap_ = bigger;
        cap_ *= 2;
    }
    union {
        Edge* heap_;
        Edge one_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 1;
};

// Edge list of a run block, which never moves: its data pointer starts at the
// inline first entry, so reads of it take no branch.
class SourceList {
public:
    SourceList() noexcept : data_(&first_) {}
    SourceList(const SourceList&) = delete;
    SourceList& operator=(const SourceList&) = delete;
    ~SourceList() {
        if (data_ != &first_) ::operator delete(data_);
    }

    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Edge* data() { return data_; }
    Edge& operator[](std::uint32_t i) { return data_[i]; }
    const Edge& operator[](std::uint32_t i) const { return data_[i]; }
    void push_back(Edge e) {
        if (size_ == cap_) grow();
        data_[size_++] = e;
    }
    void pop_back() { --size_; }

private:
    void grow() {
        auto* bigger = static_cast<Edge*>(::operator new(sizeof(Edge) * cap_ * 2));
        std::memcpy(bigger, data_, sizeof(Edge) * size_);
        if (data_ != &first_) ::operator delete(data_);
        data_ = bigger;
        cap_ *= 2;
    }
    Edge* data_;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 1;
    Edge first_{};
};

// A signal value too large or too complex to live in its node: shared by
// reference count, so a reader keeps its own reference and a node disposed
// under a read closure does not free the value under it.
struct ValueCell {
    std::int32_t refs;
    void (*destroy)(ValueCell*);
};

template <class T>
struct TypedCell final : ValueCell {
    template <class U>
    explicit TypedCell(U&& v) : ValueCell{1, &destroy_typed}, value(std::forward<U>(v)) {}
    static void destroy_typed(ValueCell* cell) { delete_pooled(static_cast<TypedCell*>(cell)); }
    T value;
};

template <class T>
T& cell_value(ValueCell* cell) {
    return static_cast<TypedCell<T>*>(cell)->value;
}

inline void release_cell(ValueCell* cell) {
    if (--cell->refs == 0) cell->destroy(cell);
}

// Owns one reference to a cell for the length of an access.
class CellRef {
public:
    explicit CellRef(ValueCell* cell) noexcept : cell_(cell) {}
    CellRef(const CellRef&) = delete;
    CellRef& operator=(const CellRef&) = delete;
    ~CellRef() { release_cell(cell_); }

private:
    ValueCell* cell_;
};

// Values kept in the node itself: copying them runs no program code.
template <class T>
inline constexpr bool kInlineValue =
    std::is_trivially_copyable_v<T> && sizeof(T) <= 8 && alignof(T) <= 8;

// What runs an effect: its callable, the sources of its last run and the
// state of a run in progress. Owned by the effect's node; a node removed while
// its effect runs leaves the block to the run, which frees it at its end, so an
// effect may dispose its own owner while it runs.
struct EffectRun {
    struct Ops {
        void (*call)(const EffectRun*);
        void (*destroy)(EffectRun*);
        const std::source_location& (*location)(const EffectRun*);
    };
    explicit EffectRun(const Ops* table) : ops(table) {}
    EffectRun(const EffectRun&) = delete;
    EffectRun& operator=(const EffectRun&) = delete;
    const std::source_location& location() const { return ops->location(this); }

    const Ops* ops;
    // While the effect runs, how many of its sources this run has read.
    std::uint32_t confirmed = 0;
    bool dropped = false;  // the node went while the effect ran
    SourceList sources;    // nodes read by the last run, once each
    std::uint64_t ran_at = 0;
};

// The callable follows the run state, so that a small one shares its line;
// the creation location, read only for the re-run-cap warning, comes last.
template <class F>
struct EffectRunOf final : EffectRun {
    template <class... A>
    explicit EffectRunOf(std::source_location loc, A&&... args)
        : EffectRun(&kOps), fn(std::forward<A>(args)...), created_at(loc) {}
    static void call_typed(const EffectRun* self) { static_cast<const EffectRunOf*>(self)->fn(); }
    static void destroy_typed(EffectRun* self) { delete_pooled(static_cast<EffectRunOf*>(self)); }
    static const std::source_location& location_of(const EffectRun* self) {
        return static_cast<const EffectRunOf*>(self)->created_at;
    }
    static constexpr Ops kOps{&call_typed, &destroy_typed, &location_of};
    F fn;
    std::source_location created_at;
};

inline void destroy_run(EffectRun* run) { run->ops->destroy(run); }

enum class NodeKind : std::uint8_t { Signal, Effect };
// Marking sets both (an effect is queued exactly while it is dirty); a dequeue
// clears both.
inline constexpr std::uint8_t kDirty = 1;
inline constexpr std::uint8_t kQueued = 2;

// One signal, trigger or effect, on one cache line.
struct alignas(64) Node {
    Node(NodeKind k, TypeKey t, std::uint64_t created, std::uint32_t d, OwnerKey o, bool without_owner)
        : kind(k), orphan(without_owner), type(t) {
        if (k == NodeKind::Effect) {
            effect.created_at = created;
            effect.depth = d;
            effect.round = 0;
            effect.owner = o;
        } else {
            signal.changed_at = 0;
            std::memset(signal.bits, 0, sizeof(signal.bits));
            signal.borrow = 0;
        }
    }
    Node(Node&& other) noexcept
        : kind(other.kind),
          flags(other.flags),
          phase(other.phase),
          running(other.running),
          orphan(other.orphan),
          round_runs(other.round_runs),
          subscribers(std::move(other.subscribers)),
          type(other.type),
          payload(std::exchange(other.payload, nullptr)) {
        std::memcpy(&signal, &other.signal, sizeof(signal));
    }
    Node& operator=(Node&&) = delete;
    ~Node() {
        if (payload == nullptr) return;
        if (kind == NodeKind::Signal) {
            release_cell(static_cast<ValueCell*>(payload));
        } else if (running) {
            run()->dropped = true;  // the run in progress frees it
        } else {
            destroy_run(run());
        }
    }

    EffectRun* run() const { return static_cast<EffectRun*>(payload); }
    bool is_signal() const { return kind == NodeKind::Signal; }
    bool is_effect() const { return kind == NodeKind::Effect; }
    // The value of a signal holding a T (its type checked by the caller).
    template <class T>
    T* value() {
        if constexpr (kInlineValue<T>) {
            return std::launder(reinterpret_cast<T*>(signal.bits));
        } else {
            return &cell_value<T>(static_cast<ValueCell*>(payload));
        }
    }

    NodeKind kind;
    std::uint8_t flags = 0;  // kDirty, kQueued
    std::uint8_t phase = 1;
    bool running = false;  // effects: a run is in progress
    // Created under an owner that was already gone: listed by no owner, so
    // its owner's liveness must be looked up; any other live node's owner is live.
    bool orphan;
    std::uint8_t round_runs = 0;  // dequeues in `effect.round`, held at 255
    EdgeVec subscribers;          // effects that read this node in their last run
    // The signal's value type; `void` for effects, which no signal holds, so a
    // read of an effect's key fails the type test.
    TypeKey type;
    // Signals: the value cell, null when the value lives in `signal.bits`;
    // effects: the run block.
    void* payload = nullptr;
    union {
        struct {
            std::uint64_t changed_at;
            alignas(8) unsigned char bits[8];  // an inline value lives here
            std::int32_t borrow;  // 0 free, n > 0 reads in flight, -1 a write in progress
        } signal;
        struct {
            std::uint64_t created_at;
            std::uint32_t depth;
            std::uint32_t round;  // the drain round that `round_runs` counts in
            OwnerKey owner;
        } effect;
    };
};

static_assert(sizeof(Node) == 64, "a node is one cache line");

struct Owner {
    Owner(OwnerKey p, std::uint32_t d) : parent(p), depth(d) {}
    Owner(OwnerKey p, std::uint32_t d, std::vector<ReactiveKey>&& node_list)
        : nodes(std::move(node_list)), parent(p), depth(d) {}

    std::vector<OwnerKey> children;
    std::vector<ReactiveKey> nodes;
    std::vector<OnceFn<void()>> cleanups;
    OwnerKey parent;
    std::uint32_t depth = 0;
    std::vector<std::pair<TypeKey, AnyBox>> contexts;
};

// An effect's place in the drain order: (phase, owner depth), then creation.
struct DrainOrder {
    std::uint64_t order;
    std::uint64_t created_at;
    friend bool operator<(const DrainOrder& a, const DrainOrder& b) {
        return a.order != b.order ? a.order < b.order : a.created_at < b.created_at;
    }
};

inline DrainOrder drain_order(const Node& n) {
    return {(std::uint64_t{n.phase} << 32) | n.effect.depth, n.effect.created_at};
}

struct Runtime {
    Runtime();
    ~Runtime();

    BlockPool pool;  // first, so that it goes after everything allocated from it

    SlotMap<Node> nodes;
    SlotMap<Owner> owners;
    std::vector<ReactiveKey> observers;
    std::vector<ReactiveKey> pending;
    std::vector<SharedFn<void()>> turn_end;
    std::vector<OnceFn<void()>> turn_end_once;
    OwnerKey root_owner;
    OwnerKey current_owner;
    std::uint64_t clock = 1;
    std::uint64_t created_seq = 0;
    SharedFn<void()> flush_requester;
    Spawner spawner;
    std::uint32_t batch_depth = 0;
    bool draining = false;
    bool flush_scheduled = false;

    bool held = false;  // the exclusive-use mark
    // Rises whenever a node is inserted or removed: a Node* taken before is
    // still good while it has not changed.
    std::uint64_t node_epoch = 0;
    std::uint64_t removals = 0;     // nodes removed so far
    std::uint64_t resets = 0;       // resets after an aborted turn so far
    // `removals` when `pending` last went from empty to not empty: while it
    // has not changed, every key in `pending` is live.
    std::uint64_t pending_removals = 0;
    // The run block of the effect on top of `observers`; null when the top is
    // the untracked marker, a gone node, or nothing.
    EffectRun* tracking = nullptr;
    // The drain order of the last key appended to `pending`; the flag between
    // the two words keeps them apart, so that they are stored as plain words.
    std::uint64_t pending_last_order = 0;
    bool pending_sorted = true;  // `pending` is in drain order
    std::uint64_t pending_last_created = 0;
    std::uint32_t round_id = 0;       // one per drain round: resets every run count
    std::vector<ReactiveKey> spare;  // the drain's pass buffer between passes
    // The largest node list of a removed owner, emptied, for the next owner.
    std::vector<ReactiveKey> spare_node_list;
};

struct RuntimeTag {};
using RuntimeLocal = ThreadLocal<Runtime, RuntimeTag>;

// The thread's runtime while it lives: set by its constructor, cleared first
// thing by its destructor. Null before the first use and after teardown.
[[gnu::tls_model("initial-exec")]] inline thread_local constinit Runtime* tls_runtime = nullptr;

[[noreturn]] void runtime_unavailable(const Runtime* rt);
// The first use on a thread creates the runtime; teardown and a held runtime stop.
Runtime& runtime_first_use();

// The calling thread's runtime, checked free but not marked: for steps that
// run no program code at all (trivially copying reads).
inline Runtime& free_runtime() {
    Runtime* rt = tls_runtime;
    if (rt == nullptr || rt->held) [[unlikely]]
        return runtime_first_use();
    return *rt;
}

// Exclusive use of the calling thread's runtime for bookkeeping. Steps that
// call program code in between give it back and take it again; the mark is
// cleared on every way out.
class Hold {
public:
    Hold() : rt_(free_runtime()) { rt_.held = true; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { rt_.held = false; }
    Runtime& rt() const { return rt_; }
    void release() { rt_.held = false; }
    void retake() {
        if (rt_.held) [[unlikely]]
            runtime_unavailable(&rt_);
        rt_.held = true;
    }

private:
    Runtime& rt_;
};

// Points `tracking` at the run block of the top observer again.
inline void retrack(Runtime& rt) {
    Node* top = rt.observers.empty() ? nullptr : rt.nodes.get(rt.observers.back().slot());
    rt.tracking = top != nullptr && top->is_effect() ? top->run() : nullptr;
}

void track_read_slow(Runtime& rt, ReactiveKey key, Node& node);

// Records that the running observer read `key` (node live).
inline void track_read(Runtime& rt, ReactiveKey key, Node& node) {
    EffectRun* obs = rt.tracking;
    if (obs == nullptr) return;
    const std::uint32_t c = obs->confirmed;
    if (c < obs->sources.size() && obs->sources[c].index == key.index) [[likely]] {
        obs->confirmed = c + 1;  // read in the same place as last run: the edge stays
        return;
    }
    track_read_slow(rt, key, node);
}

// Whether `key` names a live node. The words are read one at a time, which
// keeps the test in plain registers.
inline bool is_live(const Runtime& rt, ReactiveKey key) {
    const std::uint32_t version = key.version;
    return rt.nodes.slot_version(key.index) == version && (version & 1u) != 0;
}

// The node of a live key.
inline Node& node_at(Runtime& rt, ReactiveKey key) { return rt.nodes.get_unchecked(key.index); }

// The live node of `key` after recording the read; null for a gone one.
inline Node* tracked_node(Runtime& rt, ReactiveKey key) {
    if (!is_live(rt, key)) return nullptr;
    Node& n = node_at(rt, key);
    track_read(rt, key, n);
    return &n;
}

// Marks the effect at the other end of a subscriber edge dirty and queues it,
// unless it is dirty already or its run in progress has not read the node yet.
inline void mark_edge(Runtime& rt, Edge edge) {
    Node& s = rt.nodes.get_unchecked(edge.index);  // an effect: only effects read
    if (s.flags != 0) return;
    if (s.running && edge.back >= s.run()->confirmed) [[unlikely]]
        return;
    s.flags = kDirty | kQueued;
    // Marking mostly follows creation order; the drain sorts only when not.
    const std::uint64_t order = (std::uint64_t{s.phase} << 32) | s.effect.depth;
    const std::uint64_t created = s.effect.created_at;
    if (order < rt.pending_last_order || (order == rt.pending_last_order && created < rt.pending_last_created))
        [[unlikely]] rt.pending_sorted = rt.pending.empty();
    rt.pending_last_order = order;
    rt.pending_last_created = created;
    if (rt.pending.empty()) rt.pending_removals = rt.removals;
    rt.pending.push_back(key_of(rt.nodes.slot_version(edge.index), edge.index));
}

// Marks the effects that read `n` dirty and queues them.
void mark_dirty(Runtime& rt, Node& n);

// After a write changed a live node: stamp it and mark its dependents.
// Answers whether a flush is due (outside batches and drains, none asked for
// since the last round).
inline bool notify_written(Runtime& rt, Node& node) {
    node.signal.changed_at = rt.clock;
    rt.clock += 1;
    const std::uint32_t readers = node.subscribers.size();
    if (readers == 1) [[likely]] {
        mark_edge(rt, node.subscribers[0]);
    } else if (readers > 1) {
        mark_dirty(rt, node);
    }
    return rt.batch_depth == 0 && !rt.draining && !rt.flush_scheduled;
}

// The last step of a write that found a flush due: marks it asked for and
// calls the installed requester, if any, with the runtime given back.
void request_flush(Hold& h);

// Inserts a signal node of value type `type` under `owner` (the current owner
// when null), holding `cell`, or, when `cell` is null, the inline value `bits`.
ReactiveKey insert_signal(TypeKey type, ValueCell* cell, std::uint64_t bits, const OwnerKey* owner);
ReactiveKey create_effect(EffectRun* run, std::uint8_t phase);

// Releases a shared borrow of a signal's value taken by a read closure; the
// node may be gone by then.
void end_read_borrow(ReactiveKey key);

void push_untracked();
void pop_observer();
OwnerKey exchange_current_owner(OwnerKey owner);
void add_cleanup(OwnerKey owner, OnceFn<void()> f);
void provide_context_box(OwnerKey owner, AnyBox value);
bool runtime_busy();
void defer_to_turn_end(OnceFn<void()> f);
void batch_enter();
void batch_leave();
void drain_if_batch_done();

[[noreturn, gnu::cold]] void disposed_read(std::source_location created,
                                           std::source_location at = std::source_location::current());
[[noreturn]] void write_during_read(const std::source_location& at = std::source_location::current());
[[noreturn]] void read_during_write(const std::source_location& at = std::source_location::current());

// Pops the observer pushed by an untracked section, also when unwinding.
struct ObserverPop {
    ObserverPop() = default;
    ObserverPop(const ObserverPop&) = delete;
    ObserverPop& operator=(const ObserverPop&) = delete;
    ~ObserverPop() { pop_observer(); }
};

}  // namespace reactive_detail
}  // namespace vuro
