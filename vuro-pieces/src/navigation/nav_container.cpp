/*
 * Builds a navigation item, either with its own navigation node or joined to an existing
 * navigation, and keeps a gate page in step with the item's gate. An effect watches the gate: when
 * it becomes active a page goes onto the navigation, and when it stops being active the page is
 * dropped. Back actions and route operations do not touch the page; they ask the gate to go back,
 * and the effect follows. One shared state ties the effects, the back action and the cleanup
 * together.
 */
#include "vuro/pieces/navigation/nav_container.hpp"

#include <memory>

#include "vuro/core/layout.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_column_layout.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {
namespace {

// The gate page's content lives under its own owner, so it can be disposed while the container
// stays.
struct GatePageEntry {
    OwnerKey owner;
    NodeId page;
};

struct ContainerState {
    NavItemContext item;
    NavContext context;  // the navigation the gate page goes onto
    OwnerKey owner;
    RefCell<std::optional<GatePageEntry>> gate_page;
    // Counts backs run with a nonzero flag whose page has not been dropped yet; each one silences
    // one PagePopped update.
    RefCell<std::uint64_t> native_pops{0};
    // The gate state last acted on; empty until the first run, which therefore always acts.
    RefCell<std::optional<bool>> last_gate;
    BackAction gate_back_action;
};
using SharedContainerState = std::shared_ptr<ContainerState>;

bool gate_active(const Signal<SharedNavGate>& gate) {
    // A tracked read: effects that call this rerun when the signal changes.
    const SharedNavGate held = gate.get();
    return held && held->gate_active();
}

// Asks the gate to let go; whether it was open.
bool gate_release(const Signal<SharedNavGate>& gate) {
    const SharedNavGate held = gate.get_untracked();
    if (!held || !held->gate_open()) return false;
    held->gate_back(0);
    return true;
}

std::string container_title(const NavItemContext& item, bool active) {
    // The gated title applies while the gate is active; then come the title text and finally the
    // plain string. The reads are tracked, so the title follows its sources.
    if (active && item.gated_title) return struct_piece_text_resolve_tracked(*item.gated_title);
    if (item.title_text) return struct_piece_text_resolve_tracked(*item.title_text);
    return item.title;
}

// Content toolbar items show while the gate is not active; a disposed gate
// counts as inactive.
ScopeHandle gate_toolbar_handle(const Signal<SharedNavGate>& gate) {
    return nav_toolbar_handle_chain([gate] {
        const std::optional<SharedNavGate> held = gate.try_get();
        return !held || !*held || !(*held)->gate_active();
    });
}

void show_gate_page(ContainerState& state) {
    const std::string title =
        state.item.gated_title ? struct_piece_text_resolve(*state.item.gated_title) : state.item.title;
    const NodeId page = nav_page_node_create(state.context.nav_node, {title, 2}, state.context.page_states);
    // Pushed last, so it is the newest action and the next back goes to the gate.
    state.context.back_actions->borrow_mut()->push_back(state.gate_back_action);
    const OwnerKey page_owner = reactive_owner_new_child(state.owner);
    with_owner(page_owner, [&] { nav_page_content_mount(page, state.context, {}, 3, state.item.gate_page.build()); });
    nav_node_send(state.context.nav_node, {NavNodeUpdate::Header{title, state.item.gate_page.flag()}});
    *state.gate_page.borrow_mut() = GatePageEntry{page_owner, page};
}

// The page is taken out of its cell before anything that may flush runs.
void drop_gate_page(ContainerState& state, bool remove_node) {
    std::optional<GatePageEntry> entry = std::exchange(*state.gate_page.borrow_mut(), std::nullopt);
    if (!entry) return;
    // Disposing may run cleanups, so it waits until the cell is empty; a nested drop then returns
    // early.
    reactive_owner_dispose(entry->owner);
    bool announce = true;
    {
        auto pops = state.native_pops.borrow_mut();
        // A back with flag 1 raises the count to 1 and closes the gate; this drop lowers it to 0
        // and sends nothing. If the gate closes by itself, the count is 0 and the node is told to
        // pop.
        if (*pops > 0) {
            *pops -= 1;
            announce = false;
        }
    }
    if (announce) nav_node_send(state.context.nav_node, {NavNodeUpdate::PagePopped{}});
    // Declared outside the borrow, so the action and what it captures are destroyed after the list
    // is released.
    std::optional<BackAction> dropped;
    {
        auto actions = state.context.back_actions->borrow_mut();
        if (!actions->empty()) {
            dropped = std::move(actions->back());
            actions->pop_back();
        }
    }
    state.context.page_states->borrow_mut()->erase(entry->page);
    if (remove_node) tree_remove_node_relayout(entry->page);
}

void gate_run(const SharedContainerState& state) {
    const bool active = gate_active(state->item.gate);
    // The gate may signal without changing its answer; the page is then left alone.
    if (*state->last_gate.borrow() == active) return;
    // Building or dropping the page reads other signals, which must not rerun this effect.
    untrack([&] {
        const bool shown = state->gate_page.borrow()->has_value();
        if (active && !shown)
            show_gate_page(*state);
        else if (!active && shown)
            drop_gate_page(*state, true);
    });
    *state->last_gate.borrow_mut() = active;
}

void tear_down(const SharedContainerState& state) {
    // While the navigation node exists, it still has to learn that the page and its back action
    // are gone, but the page node itself is not removed here. Once the node has gone, disposing
    // the content's owner is enough.
    if (tree_contains_node(state->context.nav_node)) {
        drop_gate_page(*state, false);
        return;
    }
    if (const std::optional<GatePageEntry> entry = std::exchange(*state->gate_page.borrow_mut(), std::nullopt))
        reactive_owner_dispose(entry->owner);
}

NavRouteOps gate_route_ops(const Signal<SharedNavGate>& gate) {
    NavRouteOps ops;
    // An empty path means the item itself, which is reached by releasing the gate. Other paths are
    // refused, as is an empty one when the gate was not open.
    ops.open = [gate](std::string_view path) { return path.empty() && gate_release(gate); };
    ops.back = [gate] { return gate_release(gate); };
    ops.current = [] { return std::string(); };
    ops.push = [](std::string_view) { return false; };
    ops.segments = [] { return std::vector<std::string>(); };
    return ops;
}

void nav_part_run(NavItemContext item, NavContext context) {
    auto state = std::make_shared<ContainerState>();
    state->owner = reactive_current_owner();
    state->context = std::move(context);
    state->gate_back_action =
        BackAction([gate = item.gate, weak = std::weak_ptr<ContainerState>(state)](std::uint8_t flag) {
            // Counted before the gate is called, because gate_back may drop the page at once and
            // the drop reads the count.
            if (const SharedContainerState held = weak.lock(); held && flag != 0) *held->native_pops.borrow_mut() += 1;
            if (const SharedNavGate target = gate.get_untracked()) target->gate_back(0);
        });
    // Moved after the back action has copied the gate out of `item`.
    state->item = std::move(item);
    reactive_effect_new([state] { gate_run(state); }, 0);
    // Computed untracked as the starting title; the effect below computes it again with tracking
    // and sends changes.
    std::string built_title = untrack([&] { return container_title(state->item, gate_active(state->item.gate)); });
    effect_apply_on_change_new<std::string>(
        [state] { return container_title(state->item, gate_active(state->item.gate)); },
        [nav = state->context.nav_node](const std::string& title) {
            nav_node_send(nav, {NavNodeUpdate::Title{title}});
        },
        std::move(built_title));
    nav_route_handler_register(gate_route_ops(state->item.gate), nav_group_lookup());
    on_cleanup(state->owner, [state] { tear_down(state); });
}

}  // namespace

// Text pieces go through their own clone function; the other fields are copied by plain
// assignment.
NavItemContext nav_item_context_clone(const NavItemContext& item) {
    NavItemContext copy;
    copy.title = item.title;
    copy.toolbars = item.toolbars;
    if (item.title_text) copy.title_text = struct_piece_text_clone(*item.title_text);
    if (item.gated_title) copy.gated_title = struct_piece_text_clone(*item.gated_title);
    copy.gate = item.gate;
    copy.content = item.content;
    copy.gate_page = item.gate_page;
    copy.context = item.context;
    copy.nav_part = item.nav_part;
    return copy;
}

// Mounts a navigation node of its own, with a root page for the content. The root page must exist
// before the toolbars, which are installed on it.
NodeId nav_container_build_standalone(NavItemContext item, NodeId parent) {
    NavContext context;
    LayoutParams params;
    params.expands_horizontally = 1;
    params.expands_vertically = 1;
    context.nav_node = app_mount_piece_node(parent, "vuro.nav", AnyBox(nav_stack_props(item.title)),
                                            nav_split_layout_new(context.page_states), params, 1);
    const NodeId root_page = nav_page_node_create(context.nav_node, {item.title, 2}, context.page_states);
    const ScopeHandle handle = gate_toolbar_handle(item.gate);
    nav_page_content_mount(root_page, context, handle, 2, item.content());
    for (auto& items : item.toolbars)
        nav_toolbar_install({ToolbarTarget::Kind::Owner, root_page}, std::move(items), handle);
    // The items were moved from in the loop, so the emptied entries do not travel on with `item`.
    item.toolbars.clear();
    if (item.nav_part) render_piece((*item.nav_part)(), context.nav_node);
    nav_node_events_install(context.nav_node, context.back_actions);
    // Copied out because `context` is moved in the next call.
    const NodeId nav = context.nav_node;
    nav_part_run(std::move(item), std::move(context));
    return nav;
}

// Adds no navigation node: the content is built straight under `parent`, in the item's existing
// context and the enclosing toolbar scope. Gate pages still go onto that context's node.
NodeId nav_container_build_joined(NavItemContext item, NodeId parent) {
    NavContext context = item.context;
    const ScopeHandle handle = gate_toolbar_handle(item.gate);
    const NodeId scope_owner = app_toolbar_scope_owner().node;
    const NodeId content = nav_build_with_context(context, [&] {
        return nav_build_in_toolbar_scope(scope_owner, app_current_root(), handle, 2, [&] {
            return render_piece(decorate(item.content()).fill(FillAxis::Both), parent);
        });
    });
    nav_part_run(std::move(item), std::move(context));
    return content;
}

}  // namespace vuro::pieces
