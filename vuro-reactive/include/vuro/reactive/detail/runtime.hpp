// The reactive runtime as the inline signal operations see it: the part of
// the per-thread record that reads, writes and batches touch, exclusive use
// of it, and the fast paths themselves. Only the reactive library uses this
// header; it is public because the typed signal operations are templates
// whose hot paths must inline. The rest of the runtime (owners, the observer
// stack, dependency tracking and the drain) is private to the library.
//
// The runtime is held (`tls_free_runtime` cleared) only for bookkeeping;
// program code runs with it free, except update closures and value release.
#pragma once

#include <cstdint>
#include <cstring>
#include <source_location>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/reactive/detail/node.hpp"
#include "vuro/reactive/detail/node_arena.hpp"
#include "vuro/reactive/detail/pool.hpp"
#include "vuro/reactive/keys.hpp"

namespace vuro {

// Starts a future on the user-interface thread's executor and answers the
// handle whose call cancels it.
using Spawner = SharedFn<OnceFn<void()>(BoxFuture<void>)>;

namespace detail {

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

// What the read cursor points at when no effect tracks: no live node has
// index 0, so every read takes the slow path, which records nothing.
inline constexpr Edge kNoSource{0, 0};

// The front of the thread's runtime: what the inline operations read and
// write. The whole runtime extends it in the library's sources.
struct RuntimeCore {
    RuntimeCore() = default;
    RuntimeCore(const RuntimeCore&) = delete;
    RuntimeCore& operator=(const RuntimeCore&) = delete;

    BlockPool pool;  // first, so that it goes after everything allocated from it

    FlushGate gate;  // batch_depth, draining, flush_scheduled
    // The run block of the effect on top of the observer stack; null when
    // the top is the untracked marker, a gone node, or nothing.
    EffectRun* tracking = nullptr;
    // Where the tracking run's next read is expected: its sources at its
    // confirmed count, which lives here (not in the run block) while it
    // tracks. `kNoSource` when nothing tracks.
    const Edge* cursor = &kNoSource;
    NodeArena nodes;
    KeyQueue pending;
    // The rank of the last key appended to `pending`.
    std::uint64_t pending_last_rank = 0;
    std::vector<OnceFn<void()>> turn_end_once;

protected:
    ~RuntimeCore() = default;
};

struct Runtime;  // the whole runtime, private to the library

// The thread's runtime while it lives: set by its constructor, cleared first
// thing by its destructor. Null before the first use and after teardown.
[[gnu::tls_model("initial-exec")]] inline thread_local constinit RuntimeCore* tls_runtime = nullptr;
// The same while no operation holds the runtime: the exclusive-use mark is
// its absence, so one test tells a usable runtime from a held, missing or
// gone one.
[[gnu::tls_model("initial-exec")]] inline thread_local constinit RuntimeCore* tls_free_runtime = nullptr;

[[noreturn]] void runtime_unavailable(const RuntimeCore* rt);
// The first use on a thread creates the runtime; teardown and a held runtime stop.
RuntimeCore& runtime_first_use();

// The calling thread's runtime, checked free but not marked: for steps that
// run no program code at all (trivially copying reads).
inline RuntimeCore& free_runtime() {
    RuntimeCore* rt = tls_free_runtime;
    if (rt == nullptr) [[unlikely]]
        return runtime_first_use();
    return *rt;
}

// Whether the runtime is free (not held by an operation).
inline bool is_free(const RuntimeCore& rt) { return tls_free_runtime == &rt; }

// Exclusive use of the calling thread's runtime for bookkeeping. Steps that
// call program code in between give it back and take it again; the mark is
// cleared on every way out.
class Hold {
public:
    Hold() : rt_(free_runtime()) { tls_free_runtime = nullptr; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { tls_free_runtime = &rt_; }
    RuntimeCore& core() const { return rt_; }
    Runtime& rt() const;  // for the library's sources
    void release() { tls_free_runtime = &rt_; }
    void retake() {
        if (!is_free(rt_)) [[unlikely]]
            runtime_unavailable(&rt_);
        tls_free_runtime = nullptr;
    }

private:
    RuntimeCore& rt_;
};

// record_read, out of line.
void track_read_slow(RuntimeCore& rt, ReactiveKey key, Node& node);

// Records that the running observer, if any, read `key` (node live).
inline void track_read(RuntimeCore& rt, ReactiveKey key, Node& node) {
    const Edge* next = rt.cursor;
    if (next->index == key.index) [[likely]] {
        rt.cursor = next + 1;  // read in the same place as last run: the edge stays
        return;
    }
    if (rt.tracking != nullptr) track_read_slow(rt, key, node);
}

// Whether `key` names a live node.
inline bool is_live(const RuntimeCore& rt, ReactiveKey key) {
    const std::uint32_t version = key.version;
    return rt.nodes.slot_version(key.index) == version && (version & 1u) != 0;
}

// The node of a live key.
inline Node& node_at(RuntimeCore& rt, ReactiveKey key) { return rt.nodes.get_unchecked(key.index); }

// The live node of `key` after recording the read; null for a gone one.
inline Node* tracked_node(RuntimeCore& rt, ReactiveKey key) {
    if (!is_live(rt, key)) return nullptr;
    Node& n = node_at(rt, key);
    track_read(rt, key, n);
    return &n;
}

// Marks effect `s`, whose flags are not clear, dirty and queued when it is
// running and its run has read the node already; answers whether it did.
// Apart from mark_edge, so that the common store there is of a constant.
bool mark_flagged(RuntimeCore& rt, const Edge& edge, Node& s);

// Notes a key appended to `pending` out of drain order (or with no usable
// rank): the drain then sorts the pass, unless the key is the first.
void note_out_of_order(RuntimeCore& rt, std::uint64_t rank);

// Marks the effect at the other end of a subscriber edge dirty and queues it,
// unless it is dirty already or its run in progress has not read the node yet.
// The edge is taken in place: only a running effect needs its back index.
inline void mark_edge(RuntimeCore& rt, const Edge& edge) {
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
void mark_dirty(RuntimeCore& rt, Node& n);

// After a write changed a live node: marks its dependents. Answers whether a
// flush is due (outside batches and drains, none asked for since the last
// round).
inline bool notify_written(RuntimeCore& rt, Node& node) {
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
// The nearest context box of `type` on `owner` or one of its ancestors; null
// when none provides one. The box stays valid while `h` holds the runtime.
const AnyBox* find_context_box(Hold& h, OwnerKey owner, TypeKey type);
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

}  // namespace detail
}  // namespace vuro
