// Owner creation and disposal.
#include "vuro/reactive/owner.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "runtime_internal.hpp"

namespace vuro {
namespace {

using detail::Hold;
using detail::Node;
using detail::Owner;
using detail::Runtime;

OwnerKey insert_child(Runtime& rt, OwnerKey parent) {
    const Owner* p = rt.owners.get(parent.slot());
    const std::uint32_t depth = p != nullptr ? p->depth + 1 : 1;
    const OwnerKey key = OwnerKey::from_slot(rt.owners.emplace(parent, depth, std::move(rt.spare_spans)));
    detail::forget_cached_owner(rt);
    rt.spare_spans.clear();
    if (Owner* live = rt.owners.get(parent.slot())) {
        rt.owners.get(key.slot())->index_in_parent = live->children.size();
        live->children.push_back(key);
    }
    return key;
}

// Takes a removed owner out of its parent's children: the last child takes
// its place.
void swap_remove_child(Runtime& rt, Owner& parent, const Owner& removed, OwnerKey key) {
    std::vector<OwnerKey>& list = parent.children;
    const std::size_t at = removed.index_in_parent;
    if (at >= list.size() || list[at] != key) return;
    list[at] = list.back();
    list.pop_back();
    if (at == list.size()) return;
    if (Owner* moved = rt.owners.get(list[at].slot())) moved->index_in_parent = at;
}

// Keeps the emptied span list of a removed owner for the next owner, so that
// an owner filled again and again does not grow its list from nothing each time.
void keep_span_list(Runtime& rt, std::vector<detail::NodeSpan>&& list) {
    if (list.capacity() <= rt.spare_spans.capacity()) return;
    rt.spare_spans = std::move(list);
}

// Unlinks the sources of a disposed effect that is neither running nor
// queued and gives its run block back. A block whose callable destroys
// trivially runs no code as it goes, so it goes back to the pool at once
// (else the node's destructor frees it).
void release_idle_effect(Runtime& rt, Node& n) {
    detail::EffectRun* run = n.run();
    if (!run->sources.empty()) detail::unlink_sources_from(rt, n, 0);
    const std::size_t bytes = run->ops->trivial_bytes;
    if (bytes == 0) return;
    run->~EffectRun();
    rt.pool.deallocate(run, bytes);
    n.payload = nullptr;
}

// The same for a disposed effect that is running (it disposed its own
// owner) or queued.
[[gnu::noinline]] void release_busy_effect(Runtime& rt, Node& n) {
    detail::EffectRun* run = n.run();
    // A running effect that disposed its own owner: its later reads record nothing.
    if (rt.tracking == run) detail::set_tracking(rt, nullptr);
    if (has(n.flags, detail::kQueued)) {
        rt.queued_removed += 1;
        rt.pending_suspect = true;
    }
    if (!has(n.flags, detail::kRunning)) return release_idle_effect(rt, n);
    // The run in progress frees its block.
    if (!run->sources.empty()) detail::unlink_sources_from(rt, n, 0);
}

// Unlinks and removes the nodes of a removed owner, in order; their value
// cells and run callables go with them, the runtime held.
void dispose_nodes(Runtime& rt, detail::OwnedSlots& slots) {
    rt.nodes.release(slots, [&rt](Node& n) {
        detail::unlink_readers(rt, n);
        if (!n.is_effect()) return;
        if (n.flags != detail::Flags{}) [[unlikely]]
            return release_busy_effect(rt, n);
        release_idle_effect(rt, n);
    });
    rt.epoch += 1;
}

// Removes a disposed owner (its children already gone) with its nodes, then
// runs its cleanups with the runtime free. An owner that a cleanup below it
// already disposed is left alone.
[[gnu::flatten]] void finish_owner(OwnerKey key) {
    std::vector<OnceFn<void()>> cleanups;
    {
        Hold h;
        Runtime& rt = h.rt();
        std::optional<Owner> removed = rt.owners.remove(key.slot());
        if (!removed) return;
        detail::forget_cached_owner(rt);
        removed->contexts.clear();
        cleanups = std::move(removed->cleanups);
        if (Owner* parent = rt.owners.get(removed->parent.slot())) swap_remove_child(rt, *parent, *removed, key);
        dispose_nodes(rt, removed->slots);
        keep_span_list(rt, std::move(removed->slots.spans));
    }
    for (auto& cleanup : cleanups) {
        OnceFn<void()> run = std::move(cleanup);
        run();
    }
}

}  // namespace

OwnerKey reactive_owner_new() {
    Hold h;
    return insert_child(h.rt(), h.rt().current_owner);
}

OwnerKey reactive_owner_new_child(OwnerKey parent) {
    Hold h;
    return insert_child(h.rt(), parent);
}

OwnerKey reactive_owner_new_detached() {
    Hold h;
    Runtime& rt = h.rt();
    const OwnerKey key = OwnerKey::from_slot(rt.owners.emplace(OwnerKey::null(), 0, std::move(rt.spare_spans)));
    detail::forget_cached_owner(rt);
    rt.spare_spans.clear();
    return key;
}

bool reactive_owner_alive(OwnerKey owner) {
    Hold h;
    return h.rt().owners.contains(owner.slot());
}

void reactive_owner_dispose(OwnerKey owner) {
    // An explicit stack of owners being disposed; each frame walks a copy of
    // its owner's children (kept in `copies` from `begin`), then finishes it.
    struct Frame {
        OwnerKey key;
        std::size_t begin;
        std::size_t next;
    };
    std::vector<Frame> frames;
    std::vector<OwnerKey> copies;
    auto enter = [&](OwnerKey key) {
        Hold h;
        const Owner* o = h.rt().owners.get(key.slot());
        if (o == nullptr) return;
        const std::size_t begin = copies.size();
        copies.insert(copies.end(), o->children.begin(), o->children.end());
        frames.push_back({key, begin, begin});
    };
    enter(owner);
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next < copies.size()) {
            const OwnerKey child = copies[top.next++];
            enter(child);
            continue;
        }
        const OwnerKey key = top.key;
        copies.resize(top.begin);
        frames.pop_back();
        finish_owner(key);
    }
}

}  // namespace vuro
