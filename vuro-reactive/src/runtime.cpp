// Runtime creation, access failures, node insertion and the small accessors
// that the scope guards use.
#include "vuro/reactive/detail/runtime.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "runtime_internal.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {
namespace detail {

// Publishes the runtime and its pool in the thread's pointers, then makes the root owner: null
// parent, depth 0, and current until a scope replaces it.
Runtime::Runtime() {
    tls_runtime = this;
    tls_free_runtime = this;
    tls_pool = &pool;
    SlotKey root = owners.insert(Owner(OwnerKey::null(), 0));
    root_owner = OwnerKey::from_slot(root);
    current_owner = root_owner;
}

RuntimeCore& runtime_first_use() {
    Runtime* rt = RuntimeLocal::try_get();
    if (rt == nullptr || !is_free(*rt)) runtime_unavailable(rt);
    return *rt;
}

// Null means the thread's runtime is gone; any other pointer means it exists but is held.
void runtime_unavailable(const RuntimeCore* rt) {
    if (rt == nullptr) panic("vuro-reactive: the reactive runtime of this thread is gone (thread teardown)");
    panic(
        "vuro-reactive: the reactive runtime is already in use on this thread "
        "(code that runs while it is held called back into it)");
}

void disposed_read(std::source_location created, std::source_location at) {
    panic(fmt::format("vuro-reactive: read of disposed Signal created at {} (use try_with in closures that can "
                      "outlive their scope)",
                      format_location(created)),
          at);
}

void write_during_read(const std::source_location& at) {
    panic(
        "vuro-reactive: wrote to a Signal while a with()/try_with() read of it is still in flight \u2014 the "
        "write would be lost. Finish the read closure first (copy the value out with get()) and write after it "
        "returns.",
        at);
}

void read_during_write(const std::source_location& at) {
    panic("vuro-reactive: read of a Signal while a write of it is in progress", at);
}

Runtime::~Runtime() {
    // What the members release below may run program code: it finds no runtime.
    if (tls_runtime == this) tls_runtime = nullptr;
    // Cleared only while it still names this runtime, so another runtime's pointer is left alone.
    if (tls_free_runtime == this) tls_free_runtime = nullptr;
}

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::align_val_t kLine{64};

// Frees whole chunks without running destructors for what the blocks contain.
BlockPool::~BlockPool() {
    for (void* chunk : chunks_) ::operator delete(chunk, kLine);
    if (tls_pool == this) tls_pool = nullptr;
}

// Blocks are aligned to their size's largest power-of-two factor, up to a
// cache line, so a block of 64 bytes is one line.
void* BlockPool::carve(std::size_t cls) {
    const std::size_t size = cls * kGranule;
    // `size & (~size + 1)` keeps the lowest set bit: a size of 48 aligns to 16, and 192 to 64.
    const std::size_t align = std::min<std::size_t>(size & (~size + 1), 64);
    auto fits = [&] {
        // Skips to the next aligned address: at 40 with an alignment of 16, (16 - 8) % 16 skips 8
        // bytes. The outer remainder makes an aligned address skip none.
        chunk_next_ += (align - reinterpret_cast<std::uintptr_t>(chunk_next_) % align) % align;
        // Padding may step past the chunk's end, so the order is compared first; a negative
        // difference would turn into a huge size.
        return chunk_next_ <= chunk_end_ && static_cast<std::size_t>(chunk_end_ - chunk_next_) >= size;
    };
    if (chunk_next_ == nullptr || !fits()) {
        // Reserved before the allocation, so that `push_back` cannot throw and leak the new chunk.
        chunks_.reserve(chunks_.size() + 1);
        chunk_next_ = static_cast<char*>(::operator new(kChunk, kLine));
        chunk_end_ = chunk_next_ + kChunk;
        chunks_.push_back(chunk_next_);
    }
    return std::exchange(chunk_next_, chunk_next_ + size);
}

NodeArena::NodeArena() : versions_{0} {}

NodeArena::~NodeArena() {
    // An odd version marks a slot that holds a node; the others are raw memory and must not be
    // destroyed.
    for (std::uint32_t i = 1; i < slot_count_; ++i)
        if ((versions_[i] & 1u) != 0) entries_[i].~Node();
    ::operator delete (entries_, std::align_val_t{alignof(Node)});
}

// Gives an owner a further span, twice as long as its last up to `kLargest`, taking a freed span
// of that size before carving new slots. It overwrites `next` and `limit`, so slots still unused
// in the previous span would be skipped.
void NodeArena::extend(OwnedSlots& owned) {
    constexpr std::uint32_t kLargest = kFirstSpan << (kClasses - 1);
    const std::uint32_t size =
        owned.spans.empty() ? kFirstSpan : std::min(2 * (owned.spans.back().end - owned.spans.back().begin), kLargest);
    const std::size_t cls = class_of(size);
    // Makes the final `push_back` unable to throw, which would lose a span already taken.
    owned.spans.reserve(owned.spans.size() + 1);
    std::uint32_t begin;
    if (!free_spans_[cls].empty()) {
        begin = free_spans_[cls].back();
        free_spans_[cls].pop_back();
    } else {
        // Compared by subtraction because `slot_count_ + size` could wrap around in 32 bits.
        if (slot_count_ > std::numeric_limits<std::uint32_t>::max() - size)
            panic("vuro-reactive: the node arena is full");
        // Room to give the span back, so that disposal never allocates.
        free_spans_[cls].reserve(carved_[cls] + 1);
        // Both arrays grow before `slot_count_` moves, so a failed allocation leaves the count as
        // it was. New versions are 0, which is even and so means empty.
        grow_entries(std::size_t{slot_count_} + size);
        versions_.resize(std::size_t{slot_count_} + size, 0);
        begin = slot_count_;
        slot_count_ += size;
        carved_[cls] += 1;
    }
    owned.spans.push_back({begin, begin + size});
    owned.next = begin;
    owned.limit = begin + size;
}

// Moves the live nodes into a larger block, so a `Node` pointer held across an extension may
// dangle. Asking for 200 slots with a capacity of 128 gives 256.
void NodeArena::grow_entries(std::size_t slots) {
    if (slots <= entries_cap_) return;
    const std::size_t cap = std::max({slots, entries_cap_ * 2, std::size_t{64}});
    auto* fresh = static_cast<Node*>(::operator new (cap * sizeof(Node), std::align_val_t{alignof(Node)}));
    for (std::uint32_t i = 1; i < slot_count_; ++i) {
        if ((versions_[i] & 1u) == 0) continue;
        ::new (&fresh[i]) Node(std::move(entries_[i]));
        entries_[i].~Node();
    }
    ::operator delete (entries_, std::align_val_t{alignof(Node)});
    entries_ = fresh;
    entries_cap_ = cap;
}

BlockPool& thread_pool() {
    Runtime* rt = RuntimeLocal::try_get();
    if (rt == nullptr) runtime_unavailable(rt);
    return rt->pool;
}

[[gnu::flatten]] ReactiveKey insert_signal(const SignalInit& init, const OwnerKey* owner) {
    auto* cell = static_cast<ValueCell*>(init.cell);
    // Owns the cell until the node takes it. Declared before the `Hold`, it is destroyed after it,
    // so a cell left over by a failed insertion is released with the runtime no longer held here.
    struct Adopt {
        ValueCell* cell;
        ~Adopt() {
            if (cell != nullptr) release_cell(cell);
        }
    } adopted{cell};
    Hold h;
    Runtime& rt = h.rt();
    auto [key, node] = insert_signal_node(rt, init, owner ? *owner : rt.current_owner);
    node->payload = std::exchange(adopted.cell, nullptr);
    return key;
}

namespace {
// Takes the cases the fast path turns down: no free runtime, no cached current owner, or a full
// span.
[[gnu::noinline]] ReactiveKey insert_inline_signal_general(TypeKey type, std::uint64_t bits) {
    Runtime& rt = whole(free_runtime());
    current_owner_record(rt);
    return insert_signal_node(rt, {type, nullptr, bits}, rt.current_owner).first;
}
}  // namespace

// Nothing here runs program code, so the runtime is only checked free. The
// common case (a live owner with room in its span) calls nothing, so it needs
// no saved registers.
ReactiveKey insert_inline_signal(TypeKey type, std::uint64_t bits) {
    Runtime* rt = whole(tls_free_runtime);
    Owner* o = rt != nullptr ? cached_current_owner(*rt) : nullptr;
    if (o == nullptr || o->slots.full()) [[unlikely]]
        return insert_inline_signal_general(type, bits);
    const ReactiveKey key = rt->nodes.emplace_in(o->slots, SignalInit{type, nullptr, bits});
    // The changed epoch makes an effect run in progress look its node up by key again instead of
    // using its old pointer.
    rt->epoch += 1;
    return key;
}

// Goes through `tls_runtime` without a `Hold`. If the runtime is gone or the signal was disposed
// during the read, no count is left to lower.
void end_read_borrow(ReactiveKey key) {
    Runtime* rt = whole(tls_runtime);
    if (rt == nullptr) return;
    if (Node* n = rt->nodes.get(key.slot())) n->set_borrow(n->borrow - 1);
}

// Reads record nothing from here until the matching `pop_observer`.
void push_untracked() {
    Hold h;
    h.rt().observers.push_back(untracked_observer());
    set_tracking(h.rt(), nullptr);
}

void pop_observer() {
    Hold h;
    auto& observers = h.rt().observers;
    if (!observers.empty()) observers.pop_back();
    // Tracking must follow the observer that is now on top of the stack.
    retrack(h.rt());
}

// Answers the previous owner, which the caller passes back in to restore it.
OwnerKey exchange_current_owner(OwnerKey owner) {
    Hold h;
    return std::exchange(h.rt().current_owner, owner);
}

}  // namespace detail

OwnerKey reactive_root_owner() {
    detail::Hold h;
    return h.rt().root_owner;
}

OwnerKey reactive_current_owner() {
    detail::Hold h;
    return h.rt().current_owner;
}

}  // namespace vuro
