// Helpers shared by the runtime's translation units; not part of the library's
// surface.
#pragma once

#include <source_location>

#include "vuro/reactive/detail/runtime.hpp"

namespace vuro::reactive_detail {

inline constexpr const char* kLogTarget = "vuro_reactive";

// Inserts a signal node, with no cell yet, under `owner` (live or not) and
// answers its key and place.
inline std::pair<ReactiveKey, Node*> insert_signal_node(Runtime& rt, const SignalInit& init, OwnerKey owner) {
    Owner* o = rt.owners.get(owner.slot());  // inserting a node leaves the owner arena alone
    const ReactiveKey key = ReactiveKey::from_slot(rt.nodes.emplace(init));
    rt.epoch += 1;
    if (o != nullptr) o->nodes.push_back(key);
    return {key, &rt.nodes.get_unchecked(key.index)};
}

// Inserts an effect node, with no run block yet, under the current owner
// (live or not) and answers its key and place.
inline std::pair<ReactiveKey, Node*> insert_effect_node(Runtime& rt, std::uint8_t phase) {
    const OwnerKey owner = rt.current_owner;
    Owner* o = rt.owners.get(owner.slot());
    spend_pending_room(rt);
    const EffectInit init{owner, o == nullptr, phase, o != nullptr ? o->depth : 0, rt.created_seq};
    const ReactiveKey key = ReactiveKey::from_slot(rt.nodes.emplace(init));
    rt.created_seq += 1;
    rt.epoch += 1;
    Node* n = &rt.nodes.get_unchecked(key.index);
    n->set_effect_key(key);
    if (o != nullptr) o->nodes.push_back(key);
    return {key, n};
}

// Stops on an owner's node list naming a node that is gone (a broken invariant).
[[noreturn]] void lost_link();

// The node at the other end of an edge: edges only join live nodes.
inline Node& edge_node(Runtime& rt, std::uint32_t index) { return rt.nodes.get_unchecked(index); }

// Unlinks the sources of effect `n` from position `from` on (all of them for 0).
void unlink_sources_from(Runtime& rt, Node& n, std::uint32_t from);
// Unlinks `n` from the sources of every effect that read it.
void unlink_subscribers(Runtime& rt, Node& n);

// The same, at once for the common case of one reader whose entry for `n` is
// its last source. A reader that is not running is not tracking, so its
// confirmed count is not in the cursor.
inline void unlink_readers(Runtime& rt, Node& n) {
    if (n.subscribers.holds_one_inline()) {
        const Edge edge = n.subscribers.inline_entry();
        Node& reader = edge_node(rt, edge.index);
        SourceList& sources = reader.run()->sources;
        if (!has(reader.flags, kRunning) && edge.back + 1 == sources.size()) [[likely]] {
            sources.pop_back();
            n.subscribers.pop_back();
            return;
        }
    }
    if (!n.subscribers.empty()) unlink_subscribers(rt, n);
}

}  // namespace vuro::reactive_detail
