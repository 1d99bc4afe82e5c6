// Runtime creation, access failures, node insertion and the small accessors
// that the scope guards use.
#include "vuro/reactive/detail/runtime.hpp"

#include <fmt/format.h>

#include "vuro/base/panic.hpp"
#include "vuro/reactive/owner.hpp"
#include "runtime_internal.hpp"

namespace vuro {
namespace reactive_detail {

Runtime::Runtime() {
    tls_pool = &pool;
    SlotKey root = owners.insert(Owner(OwnerKey::null(), 0));
    root_owner = OwnerKey::from_slot(root);
    current_owner = root_owner;
}

void runtime_unavailable(const Runtime* rt) {
    if (rt == nullptr) panic("vuro-reactive: the reactive runtime of this thread is gone (thread teardown)");
    panic("vuro-reactive: the reactive runtime is already in use on this thread "
          "(code that runs while it is held called back into it)");
}

void disposed_read(const std::source_location& created, const std::source_location& at) {
    panic(fmt::format("vuro-reactive: read of disposed Signal created at {} (use try_with in closures that can "
                      "outlive their scope)",
                      format_location(created)),
          at);
}

void write_during_read(const std::source_location& at) {
    panic("vuro-reactive: wrote to a Signal while a with()/try_with() read of it is still in flight \u2014 the "
          "write would be lost. Finish the read closure first (copy the value out with get()) and write after it "
          "returns.",
          at);
}

void read_during_write(const std::source_location& at) {
    panic("vuro-reactive: read of a Signal while a write of it is in progress", at);
}

Runtime::~Runtime() = default;

BlockPool::~BlockPool() {
    for (void* chunk : chunks_) ::operator delete(chunk);
    if (tls_pool == this) tls_pool = nullptr;
}

void* BlockPool::carve(std::size_t cls) {
    constexpr std::size_t kChunk = 64 * 1024;
    const std::size_t size = cls * kGranule;
    if (static_cast<std::size_t>(chunk_end_ - chunk_next_) < size) {
        chunks_.reserve(chunks_.size() + 1);
        chunk_next_ = static_cast<char*>(::operator new(kChunk));
        chunk_end_ = chunk_next_ + kChunk;
        chunks_.push_back(chunk_next_);
    }
    return std::exchange(chunk_next_, chunk_next_ + size);
}

BlockPool& thread_pool() {
    Runtime* rt = RuntimeLocal::try_get();
    if (rt == nullptr) runtime_unavailable(rt);
    return rt->pool;
}

ReactiveKey node_insert(Runtime& rt, NodeKind kind, OwnerKey owner) {
    Owner* o = rt.owners.get(owner.slot());  // inserting a node leaves the owner arena alone
    Node node(kind, owner, o != nullptr ? o->depth : 0, rt.created_seq);
    node.orphan = o == nullptr;
    const ReactiveKey key = ReactiveKey::from_slot(rt.nodes.insert(std::move(node)));
    rt.created_seq += 1;
    rt.arena_epoch += 1;
    if (o != nullptr) o->nodes.push_back(key);
    return key;
}

ReactiveKey insert_signal(ValueCell* cell, const OwnerKey* owner) {
    CellRef adopted(cell);
    Hold h;
    Runtime& rt = h.rt();
    const ReactiveKey key = node_insert(rt, NodeKind::Signal, owner ? *owner : rt.current_owner);
    rt.nodes.get(key.slot())->set_payload(adopted.release());
    return key;
}

void push_untracked() {
    Hold h;
    h.rt().observers.push_back(ReactiveKey::untracked());
}

void pop_observer() {
    Hold h;
    auto& observers = h.rt().observers;
    if (!observers.empty()) observers.pop_back();
}

OwnerKey exchange_current_owner(OwnerKey owner) {
    Hold h;
    return std::exchange(h.rt().current_owner, owner);
}

}  // namespace reactive_detail

OwnerKey reactive_root_owner() {
    reactive_detail::Hold h;
    return h.rt().root_owner;
}

OwnerKey reactive_current_owner() {
    reactive_detail::Hold h;
    return h.rt().current_owner;
}

}  // namespace vuro
