// The keyed for-each: one child piece per item of a reactive list, kept in
// step with the list by key. A child whose key stays keeps its node, owner and
// signals and is handed its new item; a new key gets a child from the builder;
// a child whose key left is disposed and its node removed; and the container
// takes the new order in one child-list update. Equal keys match old children
// in their old order. The container is a transparent layout node, so the
// enclosing container lays the children out as its own.
//
// Child owners hang under the owner current at build time, not under the
// refresh effect; disposing that owner ends every child and the effect.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/structure/keyed_item_store.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

// Builds one child under the container and answers its node.
template <class T, class K>
using ForEachBuilder = SharedFn<NodeId(const CellSignals<T, K>&, NodeId container)>;

template <class T, class K>
struct ForEachChild {
    CellSignals<T, K> signals;
    OwnerKey owner;
    NodeId node;
};

template <class T, class K>
using ForEachChildren = RefCell<std::vector<ForEachChild<T, K>>>;

namespace detail {
template <class T, class K>
struct ForEachScratch;
}  // namespace detail

template <class T, class K>
struct ForEachState {
    std::shared_ptr<KeyedItemStore<T, K>> store;
    NodeId node;
    std::shared_ptr<ForEachChildren<T, K>> children;
    OwnerKey owner;
    ForEachBuilder<T, K> builder;
    std::shared_ptr<detail::ForEachScratch<T, K>> scratch = std::make_shared<detail::ForEachScratch<T, K>>();
};

namespace detail {
// A transparent "vuro.layout" node whose first child fills its place.
NodeId mount_passthrough_container(NodeId parent);
bool container_alive(NodeId node);
// Disposes the owner first, then drops the node.
void dispose_child(OwnerKey owner, NodeId node);
void set_children(NodeId node, std::vector<NodeId> children);
// Runs the tree turn the changes asked for, then the deferred callbacks.
void settle();

// The old children not yet matched, by key hash: each hash answers its
// children in old order, so equal keys keep their old relative order. Kept
// by its for-each from one refresh to the next, so a long list's refresh
// reuses the table's memory instead of mapping new pages each time.
class UnmatchedChildren {
public:
    // Forgets the last refresh's children and takes `hashes`, the old
    // children's key hashes in order, handing back the last ones' room.
    void reset(std::vector<std::uint64_t>& hashes);
    // The first unmatched old child with the hash, now matched.
    std::optional<std::size_t> take(std::uint64_t hash);
    bool taken(std::size_t at) const { return taken_[at]; }

private:
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
    // An open-addressed table from hash to its first old child (`head`, kNone
    // for an empty slot) and its first unmatched one; hashes are already well
    // mixed. Small slots keep a long list's table within the nearer caches.
    struct Slot {
        std::uint32_t head = kNone;
        std::uint32_t first = kNone;
    };
    Slot& slot_of(std::uint64_t hash);

    std::vector<std::uint64_t> hashes_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> next_same_;
    std::vector<bool> taken_;
    // While no two old children share a hash, a new child that takes the
    // old child after the last one taken (the common case: the order mostly
    // stays) is matched without the table.
    bool unique_ = true;
    std::size_t after_last_ = 0;
};

// What a for-each keeps between refreshes: the children's key hashes, and
// room that spares a long list's refresh its allocations.
template <class T, class K>
struct ForEachScratch {
    UnmatchedChildren unmatched;
    // The key hash of each child, in the children's order; gathered while the
    // children are matched, so a refresh need not walk them once more.
    std::vector<std::uint64_t> hashes;
    std::vector<ForEachChild<T, K>> spare;  // empty, with the last list's room
};

// How many old children ahead of the one just matched have their signals
// fetched, so that the in-order updates of a long list seldom wait on memory.
inline constexpr std::size_t kSignalsAhead = 8;
}  // namespace detail

// A new child for the item at `index`: its signals under a child owner of
// the for-each's owner, its view under a further owner of its own. None, with
// that owner disposed, when the item is gone.
template <class T, class K>
std::optional<ForEachChild<T, K>> nav_keyed_item(const ForEachState<T, K>& state, std::size_t index) {
    const OwnerKey owner = reactive_owner_new_child(state.owner);
    std::optional<ForEachChild<T, K>> child = with_owner(owner, [&]() -> std::optional<ForEachChild<T, K>> {
        auto signals = state.store->new_signals(index);
        if (!signals) return std::nullopt;
        const OwnerKey content = reactive_owner_new();
        const NodeId node = with_owner(content, [&] { return state.builder(*signals, state.node); });
        return ForEachChild<T, K>{*signals, owner, node};
    });
    if (!child) reactive_owner_dispose(owner);
    return child;
}

// Matches the children to `keys`: keeps, builds, sets the order, then
// disposes what left, all in time linear in the old and new children. The
// order reaches the tree before the removals, so that each removal finds its
// node already out of the container's list. Does nothing for a container
// that left the tree.
template <class T, class K>
void foreach_reconcile(const ForEachState<T, K>& state, const std::vector<std::uint64_t>& keys) {
    if (!detail::container_alive(state.node)) return;
    detail::ForEachScratch<T, K>& scratch = *state.scratch;
    std::vector<ForEachChild<T, K>> old = state.children->replace({});
    std::vector<ForEachChild<T, K>> fresh = std::move(scratch.spare);
    fresh.reserve(keys.size());
    // A refresh cut short by a stop leaves the hashes ahead of the children.
    if (scratch.hashes.size() != old.size()) {
        scratch.hashes.clear();
        for (const auto& child : old) scratch.hashes.push_back(key_hash(child.signals.key.get_untracked()));
    }
    detail::UnmatchedChildren& unmatched = scratch.unmatched;
    unmatched.reset(scratch.hashes);
    scratch.hashes.clear();
    scratch.hashes.reserve(keys.size());
    std::vector<NodeId> order;
    order.reserve(keys.size());
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const std::uint64_t hash = keys[index];
        if (const std::optional<std::size_t> at = unmatched.take(hash)) {
            if (*at + detail::kSignalsAhead < old.size()) {
                const CellSignals<T, K>& ahead = old[*at + detail::kSignalsAhead].signals;
                ahead.key.prefetch();
                ahead.item.prefetch();
            }
            state.store->update(old[*at].signals, index);
            fresh.push_back(std::move(old[*at]));
        } else if (auto built = nav_keyed_item(state, index)) {
            fresh.push_back(std::move(*built));
        } else {
            continue;
        }
        scratch.hashes.push_back(hash);
        order.push_back(fresh.back().node);
    }
    detail::set_children(state.node, std::move(order));
    for (std::size_t at = 0; at < old.size(); ++at)
        if (!unmatched.taken(at)) detail::dispose_child(old[at].owner, old[at].node);
    detail::settle();
    state.children->replace(std::move(fresh));
    old.clear();
    scratch.spare = std::move(old);
}

namespace detail {
template <class T, class K>
struct ForEachRefresh {
    ForEachState<T, K> state;
    std::shared_ptr<RefCell<bool>> ran;

    void operator()() const {
        std::vector<std::uint64_t> keys = state.store->refresh();
        const bool first = !ran->replace(true);
        if (first) return;  // the build made the children for these items
        untrack([&] { foreach_reconcile(state, keys); });
    }
};
}  // namespace detail

template <class T, class K>
struct KeyedForEach {
    SharedFn<std::vector<T>()> source;
    SharedFn<K(const T&)> key;
    ForEachBuilder<T, K> builder;
    std::source_location location = std::source_location::current();

    // Builds the container and the first children, then registers the
    // refresh; answers the container.
    NodeId build(NodeId parent) && {
        ForEachState<T, K> state{std::make_shared<KeyedItemStore<T, K>>(std::move(source), std::move(key)),
                                 detail::mount_passthrough_container(parent), std::make_shared<ForEachChildren<T, K>>(),
                                 reactive_current_owner(), std::move(builder)};
        const std::vector<std::uint64_t> keys = untrack([&] { return state.store->refresh(); });
        foreach_reconcile(state, keys);
        const NodeId node = state.node;
        reactive_effect_new(detail::ForEachRefresh<T, K>{std::move(state), std::make_shared<RefCell<bool>>(false)}, 1,
                            location);
        return node;
    }
};

// `builder(const CellSignals<T, K>&, NodeId container)` answers the child's node.
template <class S, class F, class B>
auto keyed_for_each(S source, F key, B builder, std::source_location location = std::source_location::current()) {
    using T = typename std::invoke_result_t<S&>::value_type;
    using K = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return KeyedForEach<T, K>{SharedFn<std::vector<T>()>(std::move(source)), SharedFn<K(const T&)>(std::move(key)),
                              ForEachBuilder<T, K>(std::move(builder)), location};
}

}  // namespace vuro::pieces
