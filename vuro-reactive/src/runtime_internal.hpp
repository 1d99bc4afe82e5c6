// Helpers shared by the runtime's translation units; not part of the library's
// surface.
#pragma once

#include <source_location>

#include "vuro/reactive/detail/runtime.hpp"

namespace vuro::reactive_detail {

inline constexpr const char* kLogTarget = "vuro_reactive";

// Inserts a node under `owner` (live or not) and answers its key and place.
inline std::pair<ReactiveKey, Node*> node_insert(Runtime& rt, NodeKind kind, TypeKey type, OwnerKey owner) {
    Owner* o = rt.owners.get(owner.slot());  // inserting a node leaves the owner arena alone
    const ReactiveKey key = ReactiveKey::from_slot(
        rt.nodes.emplace(kind, type, rt.created_seq, o != nullptr ? o->depth : 0, owner, o == nullptr));
    rt.created_seq += 1;
    rt.node_epoch += 1;
    if (o != nullptr) o->nodes.push_back(key);
    return {key, &rt.nodes.get_unchecked(key.index)};
}

[[noreturn]] void lost_link();

// A node that an owner's list names; its absence is a broken invariant.
inline Node& linked_node(Runtime& rt, ReactiveKey key) {
    Node* n = rt.nodes.get(key.slot());
    if (n == nullptr) [[unlikely]]
        lost_link();
    return *n;
}

// The node at the other end of an edge: edges only join live nodes.
inline Node& edge_node(Runtime& rt, std::uint32_t index) { return rt.nodes.get_unchecked(index); }

// Unlinks the sources of effect `n` from position `from` on (all of them for 0).
void unlink_sources_from(Runtime& rt, Node& n, std::uint32_t from);
// Unlinks `n` from the sources of every effect that read it.
void unlink_subscribers(Runtime& rt, Node& n);

}  // namespace vuro::reactive_detail
