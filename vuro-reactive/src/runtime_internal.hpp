// Helpers shared by the runtime's translation units; not part of the library's
// surface.
#pragma once

#include <source_location>

#include "vuro/reactive/detail/runtime.hpp"

namespace vuro::reactive_detail {

inline constexpr const char* kLogTarget = "vuro_reactive";

ReactiveKey node_insert(Runtime& rt, NodeKind kind, OwnerKey owner);

[[noreturn]] void lost_link();

// A node that an edge or an owner's list names; its absence is a broken invariant.
inline Node& linked_node(Runtime& rt, ReactiveKey key) {
    Node* n = rt.nodes.get(key.slot());
    if (n == nullptr) [[unlikely]]
        lost_link();
    return *n;
}

// Unlinks the sources of `n` from position `from` on (all of them for 0).
void unlink_sources_from(Runtime& rt, Node& n, std::uint32_t from);
// Unlinks `n` from the sources of every effect that read it.
void unlink_subscribers(Runtime& rt, Node& n);

// Marks the effects that read `n` dirty and queues them.
void mark_dirty(Runtime& rt, Node& n);

// Takes a flush request when one is due: the last step of every notifying write.
bool take_flush_request(Runtime& rt, SharedFn<void()>& requester);

}  // namespace vuro::reactive_detail
