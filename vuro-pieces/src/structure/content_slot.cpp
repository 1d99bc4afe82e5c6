/*
 * Holds replaceable content inside a passthrough container, pairing the content's nodes with a
 * reactive owner so that both go away together.
 */
#include "vuro/pieces/structure/content_slot.hpp"

#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces::detail {

ContentSlot::ContentSlot(NodeId parent)
    : container_(mount_passthrough_container(parent)), parent_owner_(reactive_current_owner()) {}

bool ContentSlot::live() const { return tree_contains_node(container_); }

void ContentSlot::clear() {
    // Emptying owner_ first makes a repeated clear return at once. The owner is disposed while its
    // nodes still exist, and only then are they removed.
    const std::optional<OwnerKey> shown = owner_.replace(std::nullopt);
    if (!shown) return;
    reactive_owner_dispose(*shown);
    while (tree_child_count(container_) > 0) {
        const std::optional<NodeId> first = tree_first_child(container_);
        if (!first) break;
        tree_remove_node(*first);
    }
}

// New owners hang under the owner current at construction, not under whichever one is running when
// the content is swapped.
OwnerKey ContentSlot::new_content_owner() const { return reactive_owner_new_child(parent_owner_); }

}  // namespace vuro::pieces::detail
