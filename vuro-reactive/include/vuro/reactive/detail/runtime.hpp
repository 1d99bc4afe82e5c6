// The per-thread reactive runtime: its record, the nodes and owners in its two
// arenas, and exclusive access to it. Only the reactive library uses this
// header; it is public because the typed signal operations are templates whose
// hot paths must inline.
//
// Invariants kept here and in src/:
// - Dependency edges are symmetric: entry {b, back} at position p of a's
//   `sources` exactly when entry {a, p} sits at position `back` of b's
//   `subscribers`. Edges only join live nodes; removal swaps in the last entry
//   and fixes that entry's counterpart, so no list is ever searched to unlink.
// - While an effect runs, its first `confirmed` sources are those read by this
//   run; the rest are last run's and count as absent until read again (marking
//   passes over them, the run's end unlinks them).
// - The runtime is held (`held`) only for bookkeeping; program code runs with
//   it free, except update closures and value release.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <source_location>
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

struct Edge {
    ReactiveKey key;
    std::uint32_t back;  // position of the counterpart entry in the other node's list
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
    Edge& operator[](std::uint32_t i) { return data()[i]; }
    const Edge& operator[](std::uint32_t i) const { return data()[i]; }
    void push_back(Edge e) {
        if (size_ == cap_) grow();
        data()[size_++] = e;
    }
    void pop_back() { --size_; }

private:
    Edge* data() { return cap_ == 1 ? &one_ : heap_; }
    const Edge* data() const { return cap_ == 1 ? &one_ : heap_; }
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

// A signal's value: shared by reference count, borrow-checked, type-erased.
// A reader keeps its own reference, so a node disposed under a read closure
// does not free the value under it.
struct ValueCell {
    std::int32_t refs;
    std::int32_t borrow;  // 0 free, n > 0 reads in flight, -1 a write in progress
    TypeKey type;
    void (*destroy)(ValueCell*);
};

template <class T>
struct TypedCell final : ValueCell {
    template <class U>
    explicit TypedCell(U&& v) : ValueCell{1, 0, TypeKey::of<T>(), &destroy_typed}, value(std::forward<U>(v)) {}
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
    ~CellRef() {
        if (cell_) release_cell(cell_);
    }
    ValueCell* release() noexcept { return std::exchange(cell_, nullptr); }

private:
    ValueCell* cell_;
};

// An effect's run callable with its creation location, shared by reference
// count: the node holds one reference and every run takes another, so an
// effect may dispose its own owner while it runs.
struct EffectFn {
    std::int64_t refs;
    void (*call)(const EffectFn*);
    void (*destroy)(EffectFn*);
    std::source_location location;
};

template <class F>
struct EffectFnOf final : EffectFn {
    template <class... A>
    explicit EffectFnOf(std::source_location loc, A&&... args)
        : EffectFn{1, &call_typed, &destroy_typed, loc}, fn(std::forward<A>(args)...) {}
    static void call_typed(const EffectFn* self) { static_cast<const EffectFnOf*>(self)->fn(); }
    static void destroy_typed(EffectFn* self) { delete_pooled(static_cast<EffectFnOf*>(self)); }
    F fn;
};

inline void release_fn(EffectFn* fn) {
    if (--fn->refs == 0) fn->destroy(fn);
}

enum class NodeKind : std::uint8_t { Signal, Effect };
enum class NodeState : std::uint8_t { Clean, Dirty };

// One signal, trigger or effect. Kept to 104 bytes so that an arena slot is
// 128: the fields an effect run touches come first.
struct Node {
    Node(NodeKind k, OwnerKey o, std::uint32_t d, std::uint64_t created)
        : owner(o), depth(d), created_at(created), kind(k) {}
    Node(Node&& other) noexcept
        : payload_(std::exchange(other.payload_, nullptr)),
          owner(other.owner),
          round(other.round),
          round_runs(other.round_runs),
          depth(other.depth),
          confirmed(other.confirmed),
          created_at(other.created_at),
          stamp(other.stamp),
          queued(other.queued),
          kind(other.kind),
          state(other.state),
          phase(other.phase),
          running(other.running),
          orphan(other.orphan),
          sources(std::move(other.sources)),
          subscribers(std::move(other.subscribers)) {}
    Node& operator=(Node&&) = delete;
    ~Node() {
        if (payload_ == nullptr) return;
        if (kind == NodeKind::Signal) {
            release_cell(static_cast<ValueCell*>(payload_));
        } else {
            release_fn(static_cast<EffectFn*>(payload_));
        }
    }

    // Signals and triggers hold a value cell, effects their run callable.
    ValueCell* value() const { return kind == NodeKind::Signal ? static_cast<ValueCell*>(payload_) : nullptr; }
    EffectFn* run() const { return kind == NodeKind::Effect ? static_cast<EffectFn*>(payload_) : nullptr; }
    void set_payload(void* p) { payload_ = p; }

    void* payload_ = nullptr;
    OwnerKey owner;
    std::uint32_t round = 0;       // the drain round that `round_runs` counts in
    std::uint32_t round_runs = 0;  // dequeues of this effect in that round
    std::uint32_t depth;
    std::uint32_t confirmed = 0;
    std::uint64_t created_at;
    std::uint64_t stamp = 0;  // signals: changed_at; effects: ran_at
    bool queued = false;
    NodeKind kind;
    NodeState state = NodeState::Clean;
    std::uint8_t phase = 1;
    bool running = false;
    // Created under an owner that was already gone: listed by no owner, so
    // its owner's liveness must be looked up; any other live node's owner is live.
    bool orphan = false;
    EdgeVec sources;      // effects: nodes read by the last run, once each
    EdgeVec subscribers;  // effects that read this node in their last run
};

static_assert(sizeof(Node) <= 104, "a node slot of the arena must stay at 128 bytes");

struct Owner {
    Owner(OwnerKey p, std::uint32_t d) : parent(p), depth(d) {}

    std::vector<OwnerKey> children;
    std::vector<ReactiveKey> nodes;
    std::vector<OnceFn<void()>> cleanups;
    OwnerKey parent;
    std::uint32_t depth = 0;
    std::vector<std::pair<TypeKey, AnyBox>> contexts;
};

// A queued effect with its drain order: (phase, owner depth) then creation.
struct PendingEntry {
    ReactiveKey key;
    std::uint64_t order;
    std::uint64_t created_at;
};

inline std::uint64_t drain_order(const Node& n) {
    return (std::uint64_t{n.phase} << 32) | n.depth;
}

struct Runtime {
    Runtime();
    ~Runtime();

    BlockPool pool;  // first, so that it goes after everything allocated from it

    SlotMap<Node> nodes;
    SlotMap<Owner> owners;
    std::vector<ReactiveKey> observers;
    std::vector<PendingEntry> pending;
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

    bool held = false;               // the exclusive-use mark
    // Rises whenever a node is inserted or removed: a Node* kept from before
    // is valid while it has not moved.
    std::uint64_t arena_epoch = 0;
    // The node of the observer that last recorded a read, valid for `observer_epoch`.
    ReactiveKey observer_key{};
    Node* observer_node = nullptr;
    std::uint64_t observer_epoch = ~std::uint64_t{0};
    std::uint32_t round_id = 0;      // one per drain round: resets every run count
    std::vector<PendingEntry> spare;  // the drain's pass buffer between passes
};

struct RuntimeTag {};
using RuntimeLocal = ThreadLocal<Runtime, RuntimeTag>;

[[noreturn]] void runtime_unavailable(const Runtime* rt);

// Exclusive use of the calling thread's runtime for one bookkeeping step.
class Hold {
public:
    Hold() : rt_(acquire()) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { rt_.held = false; }
    Runtime& rt() const { return rt_; }

private:
    static Runtime& acquire() {
        Runtime* rt = RuntimeLocal::try_get();
        if (rt == nullptr || rt->held) [[unlikely]]
            runtime_unavailable(rt);
        rt->held = true;
        return *rt;
    }
    Runtime& rt_;
};

void track_read_slow(Runtime& rt, ReactiveKey key, Node& node, ReactiveKey observer, Node& obs);

// Records that the running observer read `key` (runtime held, node live).
inline void track_read(Runtime& rt, ReactiveKey key, Node& node) {
    if (rt.observers.empty()) return;
    const ReactiveKey top = rt.observers.back();
    if (top.is_untracked_marker() || top == key) return;
    Node* obs;
    if (top == rt.observer_key && rt.observer_epoch == rt.arena_epoch) {
        obs = rt.observer_node;
    } else {
        obs = rt.nodes.get(top.slot());
        if (obs == nullptr) return;
        rt.observer_key = top;
        rt.observer_node = obs;
        rt.observer_epoch = rt.arena_epoch;
    }
    const std::uint32_t c = obs->confirmed;
    if (c < obs->sources.size() && obs->sources[c].key == key) {
        obs->confirmed = c + 1;  // read in the same place as last run: the edge stays
        return;
    }
    track_read_slow(rt, key, node, top, *obs);
}

// The node's value cell after recording the read; null when the node is gone
// or holds no value.
inline ValueCell* tracked_cell(Runtime& rt, ReactiveKey key) {
    Node* n = rt.nodes.get(key.slot());
    if (n == nullptr) return nullptr;
    track_read(rt, key, *n);
    return n->value();
}

inline ValueCell* untracked_cell(Runtime& rt, ReactiveKey key) {
    Node* n = rt.nodes.get(key.slot());
    return n == nullptr ? nullptr : n->value();
}

// After a write changed a live node: stamp it, mark its dependents and decide
// the flush. True when `requester` was filled and must be called once the
// runtime is free.
bool notify_written(Runtime& rt, Node& node, SharedFn<void()>& requester);

// Inserts a signal node holding `cell` under `owner` (the current owner when null).
ReactiveKey insert_signal(ValueCell* cell, const OwnerKey* owner);
ReactiveKey create_effect(EffectFn* fn, std::uint8_t phase);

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

[[noreturn]] void disposed_read(const std::source_location& created,
                                const std::source_location& at = std::source_location::current());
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
