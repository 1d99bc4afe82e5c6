// The layout of the reactive runtime's nodes and run blocks: what the inline
// signal reads and writes touch. Public only because the typed signal
// operations are templates whose hot paths must inline; the runtime's
// bookkeeping (owners, the observer stack, tracking and the drain) is in the
// library's sources.
//
// A node is one 64-byte line holding what marking, the drain, reads and
// writes touch. Values that copy trivially in at most 8 bytes live in the
// node; others in a shared cell. An effect's run state (its sources, callable
// and creation location) lives in its run block, its owner and drain order in
// its node. Dependency edges are symmetric: entry {b, back} at position p of
// effect a's `sources` exactly when entry {a, p} sits at position `back` of
// b's `subscribers`. A subscriber list keeps the order in which its readers
// came: a reader that leaves leaves a vacant entry (index 0) behind, unless it
// was the last, so that marking queues effects in the order they last ran.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <source_location>
#include <type_traits>
#include <utility>

#include "vuro/base/type_key.hpp"
#include "vuro/reactive/detail/pool.hpp"
#include "vuro/reactive/keys.hpp"

namespace vuro::detail {

inline bool same_key(ReactiveKey a, ReactiveKey b) { return a.version == b.version && a.index == b.index; }

// A key built as one word.
inline ReactiveKey key_of(std::uint32_t version, std::uint32_t index) {
    return std::bit_cast<ReactiveKey>(std::uint64_t{version} | (std::uint64_t{index} << 32));
}

struct Edge {
    std::uint32_t index;  // the slot of the node at the other end
    std::uint32_t back;   // position of the counterpart entry in that node's list
};

// An edge built as one word.
inline Edge edge_of(std::uint32_t index, std::uint32_t back) {
    return std::bit_cast<Edge>(std::uint64_t{index} | (std::uint64_t{back} << 32));
}

// The index of a vacant subscriber entry: no live node has slot 0.
inline constexpr std::uint32_t kVacant = 0;

// Edge list holding one entry inline: most nodes have one source or one reader.
// Its last entry is never vacant, so a list that is not empty has a reader.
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
    // Whether the list holds exactly one entry, inline: one test of both counts.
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
    void push_back_into_room(Edge e) { data()[size_++] = e; }  // when not full()
    void pop_back() { --size_; }
    // Takes out the entry at `pos` without moving another: the last goes with
    // the vacant entries before it, any other is left vacant.
    void vacate(std::uint32_t pos) {
        Edge* const edges = data();
        if (pos + 1 != size_) {
            edges[pos].index = kVacant;
            return;
        }
        do {
            --size_;
        } while (size_ != 0 && edges[size_ - 1].index == kVacant);
    }
    // Drops the vacant entries, keeping the order of the rest; calls
    // `moved(edge, position)` for each entry that moved.
    template <class Moved>
    void compact(Moved&& moved) {
        Edge* const edges = data();
        std::uint32_t to = 0;
        for (std::uint32_t from = 0; from < size_; ++from) {
            const Edge e = edges[from];
            if (e.index == kVacant) continue;
            if (from != to) {
                edges[to] = e;
                moved(e, to);
            }
            ++to;
        }
        size_ = to;
    }
    // Doubles the room; the entries keep their positions.
    [[gnu::noinline]] void grow() {
        const std::size_t cap = std::size_t{spare_cap_} + 1;
        auto* bigger = static_cast<Edge*>(::operator new(sizeof(Edge) * cap * 2));
        std::memcpy(bigger, data(), sizeof(Edge) * size_);
        if (spare_cap_ != 0) ::operator delete(heap_);
        heap_ = bigger;
        spare_cap_ = static_cast<std::uint32_t>(cap * 2 - 1);
    }

private:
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
inline constexpr bool kInlineValue = std::is_trivially_copyable_v<T> && sizeof(T) <= 8 && alignof(T) <= 8;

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
    explicit EffectRunOf(std::source_location loc, A&&... args) : EffectRun(&kOps, loc), fn(std::forward<A>(args)...) {}
    static void call_typed(const EffectRun* self) { static_cast<const EffectRunOf*>(self)->fn(); }
    static void destroy_typed(EffectRun* self) { delete_pooled(static_cast<EffectRunOf*>(self)); }
    static const Ops kOps;
    F fn;
};

template <class F>
constexpr EffectRun::Ops EffectRunOf<F>::kOps{
    &call_typed, &destroy_typed,
    std::is_trivially_destructible_v<F>&& kPooled<EffectRunOf<F>> ? sizeof(EffectRunOf<F>) : 0};

enum class NodeKind : std::uint8_t { Signal, Effect };
// Effect flags. Marking sets dirty and queued together (an effect is queued
// exactly while it is dirty); a dequeue clears both. An enumeration rather
// than a plain byte, so that a store of it cannot alias other memory.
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
// Clears `bits` of `f` in place, as one update of the byte. For stores after
// which nothing is read again, since a byte store may alias anything.
inline void clear_in_place(Flags& f, Flags bits) {
    reinterpret_cast<unsigned char&>(f) &= static_cast<unsigned char>(~static_cast<unsigned char>(bits));
}

inline std::uint64_t type_word_of(TypeKey type) { return std::bit_cast<std::uint64_t>(type); }

struct SignalInit {
    TypeKey type;
    void* cell;
    std::uint64_t bits;
};
// The rest of an effect node's first state, known to the runtime only.
struct EffectInit;

// One signal, trigger or effect, on one cache line.
struct alignas(64) Node {
    // Built, moved and destroyed by the runtime only.
    explicit Node(const SignalInit& init);
    explicit Node(const EffectInit& init);
    Node(Node&& other) noexcept;
    Node& operator=(Node&&) = delete;
    ~Node();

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

}  // namespace vuro::detail
