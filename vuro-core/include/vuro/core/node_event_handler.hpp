// Owner-guarded event handlers that pieces attach to their nodes. A handler
// captures the reactive owner current when it is attached: it runs its body
// with that owner current, on a copy of the event, and stops running once the
// owner is disposed. No single handler is ever detached; the tree drops a
// node's whole list with the node.
#pragma once

#include <type_traits>
#include <utility>

#include "vuro/core/node_handler.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

template <class Body>
class NodeEventHandler final : public NodeHandler {
public:
    NodeEventHandler(OwnerKey owner, Body body) : owner_(owner), body_(std::move(body)) {}

    void invoke(const PieceEvent& event) override {
        if (!reactive_owner_alive(owner_)) return;
        const PieceEvent copy = tree_event_clone(event);
        with_owner(owner_, [&] { body_(copy); });
    }

private:
    OwnerKey owner_;
    Body body_;
};

// Attaches `body` (called with the event; it ignores the kinds it was not
// written for) to the node under the current owner, then lets the driver
// catch up with a turn asked for meanwhile and the deferred callbacks.
template <class Body>
void tree_attach_event_handler(NodeId node, Body body) {
    static_assert(std::is_invocable_v<Body&, const PieceEvent&>, "a handler body takes the event");
    const OwnerKey owner = reactive_current_owner();
    tree_attach_to_node(node, std::make_shared<NodeEventHandler<Body>>(owner, std::move(body)));
}

}  // namespace vuro
