// The driver's turn: node events queue as pending actions and are dispatched
// in arrival order to the handlers of their nodes, then the reactive runtime
// drains; a turn never runs inside itself, and an event raised while the tree
// is in use only queues and asks for a turn. Deferred callbacks wait until no
// tree call is in progress. Failures inside a turn or a deferred callback are
// contained: logged, the reactive runtime reset, the application goes on.
// A failed turn drops the node events still queued, which may act on a state
// the failure left half-made, but keeps the actions that belong to no node
// (answers, menu actions, lifecycle phases): their owners are waiting for them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/piece_event.hpp"

namespace vuro {

// Queues the event (after the observer has seen it) and runs a turn unless
// the tree is in use, in which case it only sets the turn-requested flag.
void tree_post_node_event(std::uint64_t packed_node, PieceEvent event);
// Queues the event (after the observer has seen it) and asks for a turn,
// without running one: for the tree host, which must not re-enter the tree.
void tree_queue_node_event(std::uint64_t packed_node, PieceEvent event);
void tree_action_push(PendingAction action);
// Appends the actions in order.
void tree_action_queue_extend(std::vector<PendingAction> actions);

// Runs a turn unless one is running already.
void tree_driver_turn();
// Delivers one event to the handlers of its target (all ones: the main root).
void tree_dispatch_node_event(std::uint64_t packed_node, const PieceEvent& event);
// Removes and answers the first queued focus-gained event of another node.
std::optional<PendingAction> tree_take_focus_gain(std::uint64_t packed_node);

void tree_defer_push(OnceFn<void()> callback);
// At once when the tree is free; deferred while it is in use.
void tree_run_or_defer(OnceFn<void()> callback);
// Runs deferred callbacks until the list stays empty.
void tree_run_deferred();

// Installs (or, with an empty handler, removes) the service of one kind of action.
void tree_set_turn_service(TurnService service, TurnServiceHandler handler);
void tree_set_turn_hook(TurnHook hook, SharedFn<void()> callback);
// The service that takes the action, none for a node event.
std::optional<TurnService> tree_turn_service_of(const PendingAction& action);

}  // namespace vuro
