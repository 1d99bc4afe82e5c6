/*
 * Runs the turns of a user-interface thread: queued actions go one by one to a turn service or to
 * the handlers of a node, then pending reactive work is drained, and this repeats until the queue
 * is empty. Posting an event starts a turn at once if the tree is free, or else flags one for
 * tree_settle. Callbacks that need a free tree are kept in a separate deferred list. Queues and
 * handler tables are borrowed briefly and released before foreign code runs, so handlers may queue
 * more work. Exceptions are contained per turn attempt and per callback.
 */
#include "vuro/core/tree_driver.hpp"

#include <exception>
#include <utility>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/testing/probes.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"

namespace vuro {

namespace {

constexpr std::string_view kTreeTarget = "vuro_core::tree";

// For callers that cannot go on without the thread state: panics when it is no longer available.
CoreThreadState& state_or_stop() {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr) panic(kThreadLocalAccessError);
    return *state;
}

// Moves the action out and ends the borrow on return, so that handling it can push new actions
// onto the same queue.
std::optional<PendingAction> pop_action(CoreThreadState& state) {
    auto queue = state.actions.borrow_mut();
    if (queue->empty()) return std::nullopt;
    PendingAction action = std::move(queue->front());
    queue->pop_front();
    return action;
}

bool queue_empty(CoreThreadState& state) { return state.actions.borrow()->empty(); }

// False for events that are not about focus, so asking for a loss is not the opposite of asking
// for a gain.
bool is_focus(const PieceEvent& event, bool focused) {
    const auto* focus = event.get<PieceEvent::FocusChanged>();
    return focus != nullptr && focus->focused == focused;
}

void note_focus(std::uint64_t packed_node, bool focused) {
    with_tree([&](TreeHost& tree) { tree.note_focus(NodeId::unpack(packed_node), focused); });
}

// Copies the callback out first. The borrow of the table ends with that statement, which lets the
// callback replace hooks without a borrow conflict.
void run_hook(CoreThreadState& state, TurnHook hook) {
    const SharedFn<void()> callback = (*state.turn_hooks.borrow())[static_cast<std::size_t>(hook)];
    if (callback) callback();
}

// A registered handler takes precedence, for menu actions too. It is copied out of the table for
// the same reason as in run_hook.
void serve(CoreThreadState& state, TurnService service, PendingAction action) {
    const TurnServiceHandler handler = (*state.turn_services.borrow())[static_cast<std::size_t>(service)];
    if (handler) {
        handler(std::move(action));
        return;
    }
    // The menu action table is the core's own: it serves unless replaced.
    if (service == TurnService::MenuAction) {
        if (const auto* menu = action.event.get<PieceEvent::MenuAction>()) app_menu_action_invoke(menu->action_id);
        return;
    }
    log_debug(kTreeTarget, "no core service takes event {} on this thread; dropped", action.event.tag());
}

// Services are tried first, so an action that belongs to one does not reach node handlers.
void handle_action(CoreThreadState& state, PendingAction action) {
    if (const std::optional<TurnService> service = tree_turn_service_of(action)) {
        serve(state, *service, std::move(action));
        return;
    }
    if (is_focus(action.event, false)) {
        // Focus moving from A to B: B's gain is applied before A's loss, so the
        // loss leaves the new focused node alone.
        if (std::optional<PendingAction> gain = tree_take_focus_gain(action.node)) {
            // With a loss for A queued ahead of a gain for B, B is noted and dispatched here and A
            // follows below. The gain has already left the queue, so it is not handled twice.
            note_focus(gain->node, true);
            tree_dispatch_node_event(gain->node, gain->event);
        }
    }
    // The host is told before the handlers run, so a handler that asks about focus sees the new
    // state.
    if (const auto* focus = action.event.get<PieceEvent::FocusChanged>()) note_focus(action.node, focus->focused);
    tree_dispatch_node_event(action.node, action.event);
}

// Makes at least one pass even with an empty queue, so a requested turn still drains reactive work
// and runs the hooks. Actions queued by handlers are taken in the same pass; those queued by
// effects or by the closing hooks cause another one.
void run_turn_body(CoreThreadState& state) {
    do {
        run_hook(state, TurnHook::PassStart);
        ++state.turn_count;
        run_hook(state, TurnHook::NavigationPath);
        while (std::optional<PendingAction> action = pop_action(state)) handle_action(state, std::move(*action));
        reactive_drain();
        // Runs a second time because handlers and effects may have changed the path since the pass
        // began.
        run_hook(state, TurnHook::NavigationPath);
        run_hook(state, TurnHook::PassEnd);
    } while (!queue_empty(state));
}

// Drops the queued node events and answers whether actions of services remain.
bool keep_service_actions(CoreThreadState& state) {
    // Declared outside the block so that dropped actions are destroyed after the queue is
    // released; their destructors may run code that uses the queue.
    std::deque<PendingAction> dropped;
    bool kept = false;
    {
        auto queue = state.actions.borrow_mut();
        std::deque<PendingAction> keep;
        // Keeps the relative order of what stays: a tap, a menu action, a focus change and a text
        // result leave the menu action followed by the text result.
        for (PendingAction& action : *queue)
            (tree_turn_service_of(action) ? keep : dropped).push_back(std::move(action));
        kept = !keep.empty();
        queue->swap(keep);
    }
    return kept;
}

void run_contained(OnceFn<void()>& callback) {
    try {
        callback();
    } catch (...) {
        if (log_enabled(Level::Warn))
            log_warn("vuro_core",
                     "a posted main-thread task panicked and was contained — the app continues, but reactive/UI "
                     "state may be inconsistent until the next interaction. Cause: {}",
                     current_panic_message(std::current_exception()));
        // The exception may have cut through a batch or an effect, so the reactive bookkeeping is
        // reset before other work uses it.
        reactive_reset_after_unwind();
    }
}

}  // namespace

// Just appends. Telling the observer and asking for a turn are left to the caller.
void tree_action_push(PendingAction action) {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr) {
        { PendingAction dropped = std::move(action); }
        panic(kThreadLocalAccessError);
    }
    state->actions.borrow_mut()->push_back(std::move(action));
}

void tree_action_queue_extend(std::vector<PendingAction> actions) {
    auto queue = state_or_stop().actions.borrow_mut();
    for (PendingAction& action : actions) queue->push_back(std::move(action));
}

// Swaps the contents out so that the actions are destroyed once the borrow has ended.
void tree_action_queue_clear() {
    std::deque<PendingAction> dropped;
    {
        auto queue = state_or_stop().actions.borrow_mut();
        dropped.swap(*queue);
    }
}

// Leaves the event for a later turn even when the tree is free, unlike tree_post_node_event. The
// observer sees the event before it is moved into the queue.
void tree_queue_node_event(std::uint64_t packed_node, PieceEvent event) {
    CoreThreadState& state = state_or_stop();
    const EventObserver observer = *state.event_observer.borrow();
    if (observer) observer(packed_node, event);
    tree_action_push({packed_node, std::move(event)});
    state.turn_requested = true;
}

void tree_post_node_event(std::uint64_t packed_node, PieceEvent event) {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr) {
        { PieceEvent dropped = std::move(event); }
        panic(kThreadLocalAccessError);
    }
    const EventObserver observer = *state->event_observer.borrow();
    if (observer) observer(packed_node, event);
    tree_action_push({packed_node, std::move(event)});
    if (state->tree.is_borrowed()) {
        state->turn_requested = true;
        return;
    }
    // If a turn is already running this returns at once, and the running turn picks the action up
    // from the queue.
    tree_driver_turn();
}

void tree_driver_turn() {
    CoreThreadState& state = state_or_stop();
    if (state.in_turn) return;
    state.in_turn = true;
    // Each contained failure drops the action it was handling, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        try {
            run_turn_body(state);
        } catch (...) {
            if (log_enabled(Level::Warn))
                log_warn(kTreeTarget,
                         "a native event handler panicked and was contained — the app continues, but reactive/UI "
                         "state may be inconsistent until the next interaction. Cause: {}",
                         current_panic_message(std::current_exception()));
            again = keep_service_actions(state);
            // The node events behind the request have been dropped, and the remaining service
            // actions are handled by this loop itself.
            state.turn_requested = false;
            reactive_reset_after_unwind();
        }
    }
    state.in_turn = false;
}

std::optional<TurnService> tree_turn_service_of(const PendingAction& action) {
    switch (action.event.tag()) {
        case 29: return TurnService::Presentation;
        case 30: return TurnService::ImageRegistered;
        case 31: return TurnService::BitmapExported;
        case 32: return TurnService::VectorRendered;
        case 33: return TurnService::TextResult;
        case 35: return TurnService::MenuAction;
        case 36: return TurnService::ToolbarItem;
        case 41: return TurnService::Lifecycle;
        // A back event without a node goes to the service; the same tag with a real node yields
        // nothing here and reaches that node's handlers.
        case 23:
            if (action.node == kNoNodePacked) return TurnService::SystemBack;
            return std::nullopt;
        default: return std::nullopt;
    }
}

// An empty handler removes the service again: menu actions return to the core's table, and other
// services' actions are logged and dropped.
void tree_set_turn_service(TurnService service, TurnServiceHandler handler) {
    (*tree_core_state().turn_services.borrow_mut())[static_cast<std::size_t>(service)] = std::move(handler);
}

void tree_set_turn_hook(TurnHook hook, SharedFn<void()> callback) {
    (*tree_core_state().turn_hooks.borrow_mut())[static_cast<std::size_t>(hook)] = std::move(callback);
}

// An event without a node goes to the root, and a gesture may be redirected to another node. The
// handlers are collected first and invoked after the tree is released, so they can use the tree
// themselves.
void tree_dispatch_node_event(std::uint64_t packed_node, const PieceEvent& event) {
    NodeId target = packed_node == kNoNodePacked ? with_tree([](TreeHost& tree) { return tree.root_node(); })
                                                 : NodeId::unpack(packed_node);
    if (std::optional<GestureKind> gesture = gesture_of_event(event)) {
        if (std::optional<NodeId> retarget =
                with_tree([&](TreeHost& tree) { return tree.event_target(target, *gesture); }))
            target = *retarget;
    }
    std::vector<SharedNodeHandler> handlers = with_tree([&](TreeHost& tree) { return tree.handlers_of(target); });
    // These two kinds also reach the wrappers around the target, after the target's own handlers.
    if (event.tag() == 25 || event.tag() == 11) {
        with_tree([&](TreeHost& tree) {
            for (NodeId wrapper : tree.wrapper_chain(target))
                for (SharedNodeHandler& handler : tree.handlers_of(wrapper)) handlers.push_back(std::move(handler));
        });
    }
    if (handlers.empty()) return;
    // One batch spans the handlers, so reactive work caused by their writes is not started between
    // them.
    reactive_batch([&] {
        for (const SharedNodeHandler& handler : handlers) handler->invoke(event);
    });
}

// Takes the first gain that belongs to another node and leaves the rest in order. For node 4 and a
// queue of gain 4, text 9, gain 7, it removes gain 7.
std::optional<PendingAction> tree_take_focus_gain(std::uint64_t packed_node) {
    auto queue = state_or_stop().actions.borrow_mut();
    for (auto it = queue->begin(); it != queue->end(); ++it) {
        if (it->node == packed_node || !is_focus(it->event, true)) continue;
        PendingAction gain = std::move(*it);
        queue->erase(it);
        return gain;
    }
    return std::nullopt;
}

void tree_defer_push(OnceFn<void()> callback) {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr) {
        callback = nullptr;
        panic(kThreadLocalAccessError);
    }
    state->deferred.borrow_mut()->push_back(std::move(callback));
}

// Runs the callback immediately when the tree is free; a failure is contained and does not reach
// the caller.
void tree_run_or_defer(OnceFn<void()> callback) {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr) return;  // teardown: dropped unrun
    if (state->tree.is_borrowed()) {
        state->deferred.borrow_mut()->push_back(std::move(callback));
        return;
    }
    run_contained(callback);
}

// Works in rounds, because a callback may defer another one. If A and B are waiting and A defers
// C, the order is A, B, C.
void tree_run_deferred() {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr) return;
    for (;;) {
        std::vector<OnceFn<void()>> taken;
        state->deferred.borrow_mut()->swap(taken);
        if (taken.empty()) return;
        for (OnceFn<void()>& callback : taken) {
            run_contained(callback);
            // Releases the captures before the next callback starts, not at the end of the round.
            callback = nullptr;
        }
    }
}

}  // namespace vuro
