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
//   passes over them, the run's end unlinks them). The tracking run keeps that
//   count in `cursor`, not in its block, until another run tracks or its
//   sources change.
// - The runtime is held (`tls_free_runtime` cleared) only for bookkeeping;
//   program code runs with it free, except update closures and value release.
// - `tracking` is the run block of the top observer when that is a live
//   effect, else null; it is set again whenever the stack changes or that
//   effect goes.
// - A live effect's key is in `pending`, or in the pass the drain is running,
//   exactly while its `kQueued` flag is set; so only the removal of a queued
//   node can leave a gone key there.
//
// Layout: a node is one 64-byte line holding what marking, the drain, reads
// and writes touch. Values that copy trivially in at most 8 bytes live in the
// node; others in a shared cell. An effect's run state (its sources, callable
// and creation location) lives in its run block, its owner and drain order in
// its node.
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

// An edge built as one word, which the compiler keeps in one register.
inline Edge edge_of(std::uint32_t index, std::uint32_t back) {
    return std::bit_cast<Edge>(std::uint64_t{index} | (std::uint64_t{back} << 32));
}

// Edge list holding one entry inline: most nodes have one source or one reader.
class EdgeVec {
public:
    EdgeVec() noexcept : one_{} {}
    EdgeVec(EdgeVec&& other) noexcept : size_(other.size_), spare_cap_(other.spare_cap_) {
        if (other.spare_cap_ == 0) {
            one_ = other.one_;
        } else {
            heap_ = other.heap_;
            other.spare_cap_ = 0;
        }
        other.size_ = 0;
    }
    EdgeVec& operator=(EdgeVec&&) = delete;
    ~EdgeVec() {
        if (spare_cap_ != 0) ::operator delete(heap_);
    }

    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Whether the list holds exactly one entry, inline (one test of both
    // counts, against a constant that fits an instruction).
    bool holds_one_inline() const {
        std::uint64_t counts;
        std::memcpy(&counts, &size_, sizeof(counts));
        return counts == 1;
    }
    // The inline entry, when holds_one_inline.
    const Edge& inline_entry() const { return one_; }
    Edge* data() { return spare_cap_ == 0 ? &one_ : heap_; }
    const Edge* data() const { return spare_cap_ == 0 ? &one_ : heap_; }
    Edge& operator[](std::uint32_t i) { return data()[i]; }
    const Edge& operator[](std::uint32_t i) const { return data()[i]; }
    bool full() const { return size_ > spare_cap_; }
    void push_back(Edge e) {
        if (full()) grow();
        push_back_into_room(e);
    }
    void push_back_into_room(Edge e) { data()[size_++] = e; }  // when not full()
    void pop_back() { --size_; }

private:
    [[gnu::noinline]] void grow() {
        const std::size_t cap = std::size_t{spare_cap_} + 1;
        auto* bigger = static_cast<Edge*>(::operator new(sizeof(Edge) * cap * 2));
        std::memcpy(bigger, data(), sizeof(Edge) * size_);
        if (spare_cap_ != 0) ::operator delete(heap_);
        heap_ = bigger;
        spare_cap_ = static_cast<std::uint32_t>(cap * 2 - 1);
    }
    union {
        Edge* heap_;
        Edge one_;
    };
    std::uint32_t size_ = 0;  // followed by `spare_cap_`: holds_one_inline reads both
    // The capacity less one: 0 while the one entry is inline.
    std::uint32_t spare_cap_ = 0;
};

// The sources of an effect, in its run block (which never moves): an edge
// list whose data pointer starts at the inline first entry, so reads of it
// take no branch. The entry after the last always has index 0, which no live
// node has, so a read cursor needs no end test. `confirmed` counts the
// entries that the run in progress has read.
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
    const Edge* data() const { return data_; }
    const Edge* end() const { return data_ + size_; }
    Edge& operator[](std::uint32_t i) { return data_[i]; }
    const Edge& operator[](std::uint32_t i) const { return data_[i]; }
    bool full() const { return size_ == cap_; }
    void push_back(Edge e) {
        if (full()) grow();
        push_back_into_room(e);
    }
    void push_back_into_room(Edge e) {  // when not full()
        data_[size_++] = e;
        data_[size_].index = 0;
    }
    void pop_back() { data_[--size_].index = 0; }

private:
    // Room for `cap_` entries and the end mark.
    [[gnu::noinline]] void grow() {
        auto* bigger = static_cast<Edge*>(::operator new(sizeof(Edge) * (cap_ * 2 + 1)));
        std::memcpy(bigger, data_, sizeof(Edge) * size_);
        if (data_ != &first_) ::operator delete(data_);
        data_ = bigger;
        cap_ *= 2;
    }
    Edge* data_;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 1;
    Edge first_{};
    std::uint32_t end_mark_ = 0;  // the index word of the entry after `first_`

public:
    std::uint32_t confirmed = 0;
};
static_assert(sizeof(SourceList) == 32);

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
// effect may dispose its own owner while it runs. The run state takes 48
// bytes, so a block with a closure of up to 16 bytes is one cache line.
struct EffectRun {
    struct Ops {
        void (*call)(const EffectRun*);
        void (*destroy)(EffectRun*);
        // The pooled block's size when the callable destroys trivially, so
        // the block goes back without the indirect call; else 0.
        std::size_t trivial_bytes;
    };
    EffectRun(const Ops* table, std::source_location loc) : ops(table), location(loc) {}
    EffectRun(const EffectRun&) = delete;
    EffectRun& operator=(const EffectRun&) = delete;

    const Ops* ops;
    // Nodes read by the last run, once each; while a run is in progress its
    // first `sources.confirmed` are those it has read again.
    SourceList sources;
    std::source_location location;  // where the effect was created
};
static_assert(sizeof(EffectRun) == 48);

template <class F>
struct EffectRunOf final : EffectRun {
    template <class... A>
    explicit EffectRunOf(std::source_location loc, A&&... args)
        : EffectRun(&kOps, loc), fn(std::forward<A>(args)...) {}
    static void call_typed(const EffectRun* self) { static_cast<const EffectRunOf*>(self)->fn(); }
    static void destroy_typed(EffectRun* self) { delete_pooled(static_cast<EffectRunOf*>(self)); }
    static const Ops kOps;
    F fn;
};

template <class F>
constexpr EffectRun::Ops EffectRunOf<F>::kOps{
    &call_typed, &destroy_typed,
    std::is_trivially_destructible_v<F> && kPooled<EffectRunOf<F>> ? sizeof(EffectRunOf<F>) : 0};

inline void destroy_run(EffectRun* run) {
    if (const std::size_t bytes = run->ops->trivial_bytes) {
        run->~EffectRun();  // the callable needs no destructor
        tls_pool->deallocate(run, bytes);
        return;
    }
    run->ops->destroy(run);
}

enum class NodeKind : std::uint8_t { Signal, Effect };
// Effect flags. Marking sets dirty and queued together (an effect is queued
// exactly while it is dirty); a dequeue clears both. An enumeration rather
// than a byte, so that storing it does not make the compiler assume any other
// memory changed.
enum class Flags : std::uint8_t {};
inline constexpr Flags kDirty{1};
inline constexpr Flags kQueued{2};
inline constexpr Flags kRunning{4};  // a run is in progress
constexpr Flags operator|(Flags a, Flags b) {
    return Flags(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(Flags f, Flags bits) {
    return (static_cast<std::uint8_t>(f) & static_cast<std::uint8_t>(bits)) != 0;
}
constexpr Flags clear(Flags f, Flags bits) {
    return Flags(static_cast<std::uint8_t>(f) & ~static_cast<std::uint8_t>(bits));
}
// Clears `bits` of `f` in place: one step on the byte, which the compiler
// does not always make of `f = clear(f, bits)`. For stores after which
// nothing is read again, since a byte store may alias anything.
inline void clear_in_place(Flags& f, Flags bits) {
    reinterpret_cast<unsigned char&>(f) &= static_cast<unsigned char>(~static_cast<unsigned char>(bits));
}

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

inline std::uint64_t type_word_of(TypeKey type) { return std::bit_cast<std::uint64_t>(type); }

struct SignalInit {
    TypeKey type;
    void* cell;
    std::uint64_t bits;
};
struct EffectInit {
    OwnerKey owner;
    bool orphan;
    std::uint8_t phase;
    std::uint32_t depth;
    std::uint64_t created;
    // Filled in at once when the caller knows them: the node's own key, its
    // run block, and its first flags.
    ReactiveKey key{1, 0};
    EffectRun* run = nullptr;
    Flags flags{};
};

// One signal, trigger or effect, on one cache line.
struct alignas(64) Node {
    // The cell is put in by the caller once the node is in place.
    explicit Node(const SignalInit& init) : kind(NodeKind::Signal), type_word(type_word_of(init.type)) {
        borrow = 0;
        std::memcpy(signal.bits, &init.bits, sizeof(init.bits));
    }
    explicit Node(const EffectInit& init)
        : kind(NodeKind::Effect),
          flags(init.flags),
          phase(init.phase),
          orphan(init.orphan),
          type_word(std::bit_cast<std::uint64_t>(init.key)),
          payload(init.run) {
        tally = 0;
        effect.rank = drain_rank(init.phase, init.depth, init.created);
        effect.owner = init.owner;
        effect.created_at = init.created;
    }
    Node(Node&& other) noexcept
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
    Node& operator=(Node&&) = delete;
    ~Node() {
        if (payload == nullptr) return;
        if (kind == NodeKind::Signal) {
            release_cell(static_cast<ValueCell*>(payload));
        } else if (!has(flags, kRunning)) {
            destroy_run(run());  // else the run in progress frees it
        }
    }

    EffectRun* run() const { return static_cast<EffectRun*>(payload); }
    // Whether this is a signal holding a T.
    template <class T>
    bool holds() const {
        return (type_word & ~kBorrowedBit) == type_word_of(TypeKey::of<T>());
    }
    // Whether this is a signal holding a T with no read or write of its value
    // in flight: one test for the fast paths.
    template <class T>
    bool holds_unborrowed() const {
        return type_word == type_word_of(TypeKey::of<T>());
    }
    // A signal's borrow state, mirrored in its type word.
    void set_borrow(std::int32_t state) {
        borrow = state;
        type_word = state != 0 ? type_word | kBorrowedBit : type_word & ~kBorrowedBit;
    }
    // An effect's own key, kept in its type word as one word.
    ReactiveKey effect_key() const { return std::bit_cast<ReactiveKey>(type_word); }
    void set_effect_key(ReactiveKey key) { type_word = std::bit_cast<std::uint64_t>(key); }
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
    Flags flags{};  // effects: kDirty, kQueued, kRunning
    std::uint8_t phase = 1;
    // Created under an owner that was already gone: listed by no owner. Such
    // an effect never runs, so it reads nothing and is never queued; every
    // other live node's owner is live.
    bool orphan = false;
    union {
        // Signals: 0 free, n > 0 reads in flight, -1 a write in progress;
        // changed through set_borrow.
        std::int32_t borrow;
        // Effects: the dequeues counted in drain round `tally >> 8`, in the low
        // byte, held at 255 (past the cap every count acts alike).
        std::uint32_t tally;
    };
    EdgeVec subscribers;  // effects that read this node in their last run
    // A signal's value type, as the bits of its type key, with
    // `kBorrowedBit` set while its borrow state is not 0 (a type key is the
    // address of an aligned tag, so its low bits are clear). An effect's
    // holds its own key, whose low bit (of the odd version) is set, so no
    // value type matches it and a read of an effect's key fails the type
    // test like any mismatch.
    static constexpr std::uint64_t kBorrowedBit = 2;
    std::uint64_t type_word = 1;
    // Signals: the value cell, null when the value lives in `signal.bits`;
    // effects: the run block.
    void* payload = nullptr;
    union {
        struct {
            alignas(8) unsigned char bits[8];  // an inline value lives here
        } signal;
        struct {
            std::uint64_t rank;  // drain_rank, 0 when out of range
            OwnerKey owner;
            std::uint64_t created_at;  // for the sort when `rank` is 0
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

// The queued keys. The runtime keeps room in it for every effect that can
// still be appended (see `Runtime::pending_budget`), so marking appends
// without a capacity test. One slot past the capacity is always there for an
// end mark, so a loop over the keys can stop on it without an end pointer.
class KeyQueue {
public:
    KeyQueue() = default;
    KeyQueue(KeyQueue&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          end_(std::exchange(other.end_, nullptr)),
          cap_(std::exchange(other.cap_, nullptr)) {}
    KeyQueue& operator=(KeyQueue&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(end_, other.end_);
        std::swap(cap_, other.cap_);
        return *this;
    }
    ~KeyQueue() { ::operator delete(data_); }

    bool empty() const { return end_ == data_; }
    std::size_t size() const { return static_cast<std::size_t>(end_ - data_); }
    std::size_t capacity() const { return static_cast<std::size_t>(cap_ - data_); }
    ReactiveKey* data() { return data_; }
    const ReactiveKey* data() const { return data_; }
    const ReactiveKey* begin() const { return data_; }
    const ReactiveKey* end() const { return end_; }
    const ReactiveKey& operator[](std::size_t i) const { return data_[i]; }
    ReactiveKey& operator[](std::size_t i) { return data_[i]; }
    void clear() { end_ = data_; }
    // Writes the end mark after the last key of a queue that has held keys:
    // index 0, which no live node has. Appending overwrites it.
    void mark_end() { *end_ = kEndMark; }
    void push_back_into_room(ReactiveKey key) { *end_++ = key; }  // when size() < capacity()
    void push_back(ReactiveKey key) {
        if (end_ == cap_) reserve(capacity() * 2 + 8);
        *end_++ = key;
    }
    [[gnu::noinline]] void reserve(std::size_t cap) {
        if (cap <= capacity()) return;
        auto* bigger = static_cast<ReactiveKey*>(::operator new((cap + 1) * sizeof(ReactiveKey)));
        const std::size_t n = size();
        if (n != 0) std::memcpy(static_cast<void*>(bigger), data_, n * sizeof(ReactiveKey));
        ::operator delete(data_);
        data_ = bigger;
        end_ = bigger + n;
        cap_ = bigger + cap;
    }

    static constexpr ReactiveKey kEndMark{0, 0};

private:
    ReactiveKey* data_ = nullptr;
    ReactiveKey* end_ = nullptr;
    ReactiveKey* cap_ = nullptr;  // the end mark's slot follows
};

// Whether a flush is due after a write, read as one word: the batch depth
// and both flags zero.
struct alignas(8) FlushGate {
    std::uint32_t batch_depth = 0;
    bool draining = false;
    bool flush_scheduled = false;
    std::uint16_t zero = 0;  // never written
    bool flush_due() const {
        std::uint64_t word;
        std::memcpy(&word, this, sizeof(word));
        return word == 0;
    }
};
static_assert(sizeof(FlushGate) == 8);

// The observer-stack entry of a drain's pass: never live (even version), not
// the untracked marker; stands for `Runtime::pass_observer`.
inline constexpr ReactiveKey kPassEntry{2, 0};

// What the read cursor points at when no effect tracks: no live node has
// index 0, so every read takes the slow path, which records nothing.
inline constexpr Edge kNoSource{0, 0};

struct Runtime {
    Runtime();
    ~Runtime();

    BlockPool pool;  // first, so that it goes after everything allocated from it

    FlushGate gate;     // batch_depth, draining, flush_scheduled
    // The run block of the effect on top of `observers`; null when the top is
    // the untracked marker, a gone node, or nothing.
    EffectRun* tracking = nullptr;
    // Where the tracking run's next read is expected: its sources at its
    // confirmed count, which lives here (not in the run block) while it
    // tracks. `kNoSource` when nothing tracks.
    const Edge* cursor = &kNoSource;
    SlotMap<Node> nodes;
    KeyQueue pending;
    // At most the room in `pending` beyond what it can come to hold: its
    // capacity less its gone keys and the effect nodes in the arena. Each key
    // in it is a gone one or a live queued effect, there once, and marking
    // appends only unqueued live effects, so while this is not negative every
    // append finds room. Inserting an effect lowers it; removals leave it
    // low until it is counted afresh.
    std::int64_t pending_budget = 0;
    // The rank of the last key appended to `pending`, and whether `pending`
    // is in drain order.
    std::uint64_t pending_last_rank = 0;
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
    std::uint64_t resets = 0;      // resets after an aborted turn so far
    std::uint32_t round_id = 0;    // one per drain round, below 2^24: resets every run count

    SlotMap<Owner> owners;
    // Observer stack. A drain's pass keeps one entry, `kPassEntry`, for all
    // its runs, and the key of the run in progress (or the untracked marker
    // between runs) in `pass_observer`: read the top with top_observer.
    std::vector<ReactiveKey> observers;
    ReactiveKey pass_observer = ReactiveKey::untracked();
    std::vector<SharedFn<void()>> turn_end;
    std::vector<OnceFn<void()>> turn_end_once;
    OwnerKey root_owner;
    OwnerKey current_owner;
    std::uint64_t created_seq = 0;  // effects made so far: their age in the drain order
    SharedFn<void()> flush_requester;
    Spawner spawner;
    KeyQueue spare;  // the drain's pass buffer between passes
    // The largest node list of a removed owner, emptied, for the next owner.
    std::vector<ReactiveKey> spare_node_list;
};

struct RuntimeTag {};
using RuntimeLocal = ThreadLocal<Runtime, RuntimeTag>;

// The thread's runtime while it lives: set by its constructor, cleared first
// thing by its destructor. Null before the first use and after teardown.
[[gnu::tls_model("initial-exec")]] inline thread_local constinit Runtime* tls_runtime = nullptr;
// The same while no operation holds the runtime: the exclusive-use mark is
// its absence, so one test tells a usable runtime from a held, missing or
// gone one.
[[gnu::tls_model("initial-exec")]] inline thread_local constinit Runtime* tls_free_runtime = nullptr;

[[noreturn]] void runtime_unavailable(const Runtime* rt);
// The first use on a thread creates the runtime; teardown and a held runtime stop.
Runtime& runtime_first_use();

// The calling thread's runtime, checked free but not marked: for steps that
// run no program code at all (trivially copying reads).
inline Runtime& free_runtime() {
    Runtime* rt = tls_free_runtime;
    if (rt == nullptr) [[unlikely]]
        return runtime_first_use();
    return *rt;
}

// Whether the runtime is free (not held by an operation).
inline bool is_free(const Runtime& rt) { return tls_free_runtime == &rt; }

// Exclusive use of the calling thread's runtime for bookkeeping. Steps that
// call program code in between give it back and take it again; the mark is
// cleared on every way out.
class Hold {
public:
    Hold() : rt_(free_runtime()) { tls_free_runtime = nullptr; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { tls_free_runtime = &rt_; }
    Runtime& rt() const { return rt_; }
    void release() { tls_free_runtime = &rt_; }
    void retake() {
        if (!is_free(rt_)) [[unlikely]]
            runtime_unavailable(&rt_);
        tls_free_runtime = nullptr;
    }

private:
    Runtime& rt_;
};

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
// with the cursor before the end of its sources.
void track_read_reorder(Runtime& rt, ReactiveKey key, Node& node);

// The append of record_read when a list must grow first; out of line, so
// that the common append calls nothing.
void append_source_growing(Runtime& rt, ReactiveKey key, Node& node);

// Records a read of live signal `node` by the tracking observer that did not
// fall at the cursor, in the common cases that call nothing: already read by
// this run, or appended with room in both lists once the run has read all of
// last run's sources. Answers false, with nothing done, for the others. (A
// read of a signal's value has passed the type test, which no effect passes,
// so the node is not the observer itself.)
inline bool record_signal_read_quick(Runtime& rt, ReactiveKey key, Node& node) {
    EffectRun& obs = *rt.tracking;
    SourceList& sources = obs.sources;
    const Edge* const at = rt.cursor;
    for (const Edge* e = sources.data(); e != at; ++e)
        if (e->index == key.index) return true;  // already read by this run
    if (at != sources.end() || sources.full() || node.subscribers.full()) [[unlikely]]
        return false;
    const std::uint32_t pos = sources.size();
    sources.push_back_into_room(edge_of(key.index, node.subscribers.size()));
    node.subscribers.push_back_into_room(edge_of(top_observer(rt).index, pos));
    rt.cursor = sources.end();
    return true;
}

// Records a read of live node `node` by the tracking observer that did not
// fall at the cursor: nothing when this run read it already; appended when
// the run has read all of last run's sources so far.
inline void record_read(Runtime& rt, ReactiveKey key, Node& node) {
    EffectRun& obs = *rt.tracking;
    SourceList& sources = obs.sources;
    const Edge* const at = rt.cursor;
    for (const Edge* e = sources.data(); e != at; ++e)
        if (e->index == key.index) return;  // already read by this run
    if (at != sources.end()) [[unlikely]]
        return track_read_reorder(rt, key, node);
    const ReactiveKey observer = top_observer(rt);
    if (same_key(observer, key)) [[unlikely]]
        return;  // an effect reading itself records nothing
    if (sources.full() || node.subscribers.full()) [[unlikely]]
        return append_source_growing(rt, key, node);
    const std::uint32_t pos = sources.size();
    sources.push_back_into_room(edge_of(key.index, node.subscribers.size()));
    node.subscribers.push_back_into_room(edge_of(observer.index, pos));
    rt.cursor = sources.end();
}

// record_read, out of line.
void track_read_slow(Runtime& rt, ReactiveKey key, Node& node);

// Records that the running observer, if any, read `key` (node live).
inline void track_read(Runtime& rt, ReactiveKey key, Node& node) {
    const Edge* next = rt.cursor;
    if (next->index == key.index) [[likely]] {
        rt.cursor = next + 1;  // read in the same place as last run: the edge stays
        return;
    }
    if (rt.tracking != nullptr) track_read_slow(rt, key, node);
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

// Notes a key appended to `pending` out of drain order (or with no usable
// rank): the drain then sorts the pass, unless the key is the first.
[[gnu::noinline]] inline void note_out_of_order(Runtime& rt, std::uint64_t rank) {
    if (!rt.pending.empty()) rt.pending_sorted = false;
    rt.pending_last_rank = rank == 0 ? ~std::uint64_t{0} : rank;
}

// Marks effect `s`, whose flags are not clear, dirty and queued when it is
// running and its run has read the node already; answers whether it did.
// Apart from mark_edge, so that the common store there is of a constant.
[[gnu::noinline]] inline bool mark_flagged(const Runtime& rt, const Edge& edge, Node& s) {
    if (s.flags != kRunning || edge.back >= confirmed_of(rt, *s.run())) return false;
    s.flags = kRunning | kDirty | kQueued;
    return true;
}

// Marks the effect at the other end of a subscriber edge dirty and queues it,
// unless it is dirty already or its run in progress has not read the node yet.
// The edge is taken in place: only a running effect needs its back index.
inline void mark_edge(Runtime& rt, const Edge& edge) {
    Node& s = rt.nodes.get_unchecked(edge.index);  // an effect: only effects read
    if (s.flags != Flags{}) [[unlikely]] {
        if (!mark_flagged(rt, edge, s)) return;
    } else {
        s.flags = kDirty | kQueued;
    }
    // Marking mostly follows creation order; the drain sorts only when not.
    const std::uint64_t rank = s.effect.rank;
    if (rank <= rt.pending_last_rank) [[unlikely]] {
        note_out_of_order(rt, rank);
    } else {
        rt.pending_last_rank = rank;
    }
    rt.pending.push_back_into_room(s.effect_key());
}

// Marks the effects that read `n` dirty and queues them.
void mark_dirty(Runtime& rt, Node& n);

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

// After a write changed a live node: marks its dependents. Answers whether a
// flush is due (outside batches and drains, none asked for since the last
// round).
inline bool notify_written(Runtime& rt, Node& node) {
    if (node.subscribers.holds_one_inline()) [[likely]] {
        mark_edge(rt, node.subscribers.inline_entry());
    } else if (!node.subscribers.empty()) {
        mark_dirty(rt, node);
    }
    return rt.gate.flush_due();
}

// The last step of a write that found a flush due: marks it asked for and
// calls the installed requester, if any, with the runtime given back.
void request_flush(Hold& h);

// Inserts a signal node of value type `init.type` under `owner` (the current
// owner when null), holding `init.cell`, or, when that is null, the inline
// value `init.bits`.
ReactiveKey insert_signal(const SignalInit& init, const OwnerKey* owner);
// The same for an inline value under the current owner.
ReactiveKey insert_inline_signal(TypeKey type, std::uint64_t bits);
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
