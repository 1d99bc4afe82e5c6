/*
 * Drives a stack of pages from a signal holding a list of routes. Back steps, pushes and restored
 * state only change that list; an effect then compares it with the pages shown, retires those that
 * no longer match and builds the new ones. A stack either joins the enclosing navigation, sharing
 * its nav node and back actions, or mounts a nav node of its own. `StackState` is shared by the
 * effects and closures, and the build must fill it in before the effects are installed.
 */
#include "vuro/pieces/navigation/nav_stack.hpp"

#include <memory>
#include <utility>

#include "vuro/core/layout.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_column_layout.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"
#include "vuro/pieces/navigation/nav_routes.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {
namespace {

// What one build shares between its effects, closures and cleanup.
struct StackState {
    Signal<std::vector<std::string>> routes;
    Signal<std::size_t> depth;  // routes applied: the index of the page on top
    NavContext context;
    // Parent of the page owners, so pages still on the stack are disposed along with the stack.
    OwnerKey owner;
    RoutePageBuilder page_builder;
    SharedFn<std::string(const std::string&)> title_of;
    ScopeHandle enclosing;
    std::optional<BackInterceptor> interceptor;
    // In route order: entry i belongs to route i and has page index i + 1, since the root page has
    // index 0.
    RefCell<std::vector<NavPageEntry>> shown;
    // Pops still to be absorbed by `retire` without telling the nav node.
    RefCell<std::uint64_t> native_pops{0};
    // Whether this stack currently contributes one to the context's pending count.
    RefCell<bool> pending_mirror{false};
    // The list last synchronised. It holds no value before the first run, so that run goes ahead
    // even for an empty list.
    RefCell<std::optional<std::vector<std::string>>> applied;
    BackAction back_action;  // the one this stack pushes for each of its pages
};
using SharedStackState = std::shared_ptr<StackState>;

// Active only while the page is on top and the enclosing scope is active. With two routes applied
// the depth is 2, so the page with index 2 answers true and the root, index 0, false.
ScopeHandle page_handle(const SharedStackState& state, std::size_t index) {
    return [depth = state->depth, enclosing = state->enclosing, index] {
        if (enclosing && !enclosing()) return false;
        return depth.get() == index;
    };
}

// Changes a copy and sets the signal, leaving the removal of the page to the sync effect. An empty
// list is left alone.
void pop_routes(const Signal<std::vector<std::string>>& routes) {
    std::vector<std::string> list = routes.get_untracked();
    if (list.empty()) return;
    list.pop_back();
    routes.set(std::move(list));
}

void go_back(const SharedStackState& state) {
    if (state->routes.get_untracked().empty()) return;
    if (state->interceptor) {
        const SharedFn<void()> pop = [routes = state->routes] { pop_routes(routes); };
        // The interceptor receives the pop as a function it can call itself. Returning true means
        // it has taken charge of the step, so nothing more is popped here.
        if ((*state->interceptor)(pop)) return;
    }
    pop_routes(state->routes);
}

// Takes one page off the shared navigation. With `live` false the nav node is
// gone and only the entry is dropped.
void retire(StackState& state, const NavPageEntry& entry, bool dispose_owner, bool live) {
    if (!live) return;
    bool announce = true;
    {
        // Each pop counted by the back action uses up one announcement. With a count of 1 and two
        // pages to retire, the first is silent and the second sends `PagePopped`.
        auto pops = state.native_pops.borrow_mut();
        if (*pops > 0) {
            *pops -= 1;
            announce = false;
        }
    }
    if (announce) nav_node_send(state.context.nav_node, {NavNodeUpdate::PagePopped{}});
    if (dispose_owner) reactive_owner_dispose(entry.owner);
    state.context.page_states->borrow_mut()->erase(entry.page);
    tree_remove_node(entry.page);
    // Declared outside the block so that the action is destroyed after the borrow of the list has
    // ended.
    std::optional<BackAction> dropped;
    {
        auto actions = state.context.back_actions->borrow_mut();
        if (!actions->empty()) {
            dropped = std::move(actions->back());
            actions->pop_back();
        }
    }
}

// Returns the entry by value with the borrow already released, so the caller can dispose the
// page's owner while `shown` is free.
std::optional<NavPageEntry> take_last(StackState& state) {
    auto shown = state.shown.borrow_mut();
    if (shown->empty()) return std::nullopt;
    NavPageEntry entry = std::move(shown->back());
    shown->pop_back();
    return entry;
}

void push_page(const SharedStackState& state, const std::string& route, std::size_t index) {
    const std::string title = state->title_of(route);
    const NodeId page = nav_page_node_create(state->context.nav_node, {title, 2}, state->context.page_states);
    // Effects and cleanups made by the content belong to this child owner, so the page can be
    // disposed without touching the rest of the stack.
    const OwnerKey page_owner = reactive_owner_new_child(state->owner);
    with_owner(page_owner, [&] {
        BoxedPiece content = state->page_builder ? state->page_builder(route) : nav_empty_page();
        // The index is one higher than the route's position, because position 0 among the pages is
        // the root.
        nav_page_content_mount(page, state->context, page_handle(state, index + 1), 3, std::move(content));
    });
    nav_node_send(state->context.nav_node, {NavNodeUpdate::Header{title, false}});
    state->context.back_actions->borrow_mut()->push_back(state->back_action);
    state->shown.borrow_mut()->push_back({route, page_owner, page});
}

// Keeps the longest common prefix of pages. With a, b, c shown and routes a, d the prefix is 1: c
// and b are retired from the top, d is pushed at position 1 and the depth becomes 2.
void sync_stack_pages(const SharedStackState& state) {
    std::vector<std::string> routes = state->routes.get();
    if (*state->applied.borrow() == routes) return;
    // Only the route list should rerun this effect; signals read while pages are built must not.
    untrack([&] {
        std::size_t common = 0;
        {
            const auto shown = state->shown.borrow();
            while (common < shown->size() && common < routes.size() && (*shown)[common].route == routes[common])
                ++common;
        }
        while (state->shown.borrow()->size() > common)
            if (const auto entry = take_last(*state)) retire(*state, *entry, true, true);
        for (std::size_t i = common; i < routes.size(); ++i) push_page(state, routes[i], i);
        // Set after the pages are in place, so handles that follow the depth switch to a page that
        // already exists.
        state->depth.set(routes.size());
        if (state->interceptor) {
            const bool holds = !state->shown.borrow()->empty();
            // The stack counts once, however many pages it holds, so the shared count moves only
            // when it goes from no pages to some or back.
            if (std::exchange(*state->pending_mirror.borrow_mut(), holds) != holds)
                nav_pending_count_adjust(state->context, holds);
        }
        tree_relayout_now();
    });
    *state->applied.borrow_mut() = std::move(routes);
}

// Updates the title when the top route changes. For a change further down, where the top route
// stays the same, this effect sends nothing.
void install_header_effect(const SharedStackState& state) {
    auto last = std::make_shared<RefCell<std::optional<std::optional<std::string>>>>();
    reactive_effect_new(
        [state, last] {
            const std::vector<std::string> routes = state->routes.get();
            std::optional<std::string> top;
            if (!routes.empty()) top = routes.back();
            if (*last->borrow() == top) return;
            untrack([&] {
                if (!top) return;
                bool ours = false;
                {
                    const auto actions = state->context.back_actions->borrow();
                    // In a shared navigation another stack may have pages above this one. The
                    // title is sent only if the newest back action is this stack's own.
                    ours = !actions->empty() && actions->back().same_as(state->back_action);
                }
                if (ours) nav_node_send(state->context.nav_node, {NavNodeUpdate::Title{state->title_of(*top)}});
            });
            *last->borrow_mut() = std::move(top);
        },
        0);
}

void install_title_effect(const SharedStackState& state, PieceText title, std::string built_with) {
    // Seeded with the build's title at the root: an unchanged root sends nothing.
    effect_apply_on_change_new<std::pair<std::string, bool>>(
        [state, title = std::move(title)] {
            // Needs a computed title, as the callable is used unchecked. The second value tells
            // whether the root is on top: returning to the root changes the pair, so the root's
            // title is sent again even if its text is unchanged.
            return std::pair<std::string, bool>((*title.callable())(), state->routes.get().empty());
        },
        [state](const std::pair<std::string, bool>& now) {
            if (now.second) nav_node_send(state->context.nav_node, {NavNodeUpdate::Title{now.first}});
        },
        std::pair<std::string, bool>(std::move(built_with), true));
}

void install_save_effect(const SharedStackState& state, std::string key) {
    effect_apply_on_change_new<std::string>(
        [state] { return app_nav_build_path(state->routes.get()); },
        [key = std::move(key)](const std::string& text) { app_nav_state_save(key, text); });
}

// A pending launch link wins over the saved state; a saved state with a
// segment the stack does not accept restores nothing.
void restore_routes(const NavStackPiece& piece) {
    if (!piece.state_key || app_nav_launch_link_pending()) return;
    const std::optional<std::string> saved = app_nav_state_load(*piece.state_key);
    if (!saved) return;
    std::vector<std::string> segments = app_nav_parse_path(*saved).segments;
    if (piece.accepts)
        for (const auto& segment : segments)
            if (!(*piece.accepts)(segment)) return;
    // Written before the effects exist, so their first run already builds the restored pages.
    piece.routes.set(std::move(segments));
}

// A joined stack leaves the enclosing navigation as it found it.
void leave_enclosing(const SharedStackState& state) {
    // If the nav node is already gone, the entries are only taken off the list and nothing is sent
    // or removed.
    const bool live = tree_contains_node(state->context.nav_node);
    // Clearing the flag in the same step keeps this stack's share of the count from being given
    // back twice.
    if (live && std::exchange(*state->pending_mirror.borrow_mut(), false))
        nav_pending_count_adjust(state->context, false);
    while (const auto entry = take_last(*state)) retire(*state, *entry, false, live);
    if (live) tree_relayout_now();
}

NavRouteOps route_ops(const SharedStackState& state, std::optional<SharedFn<bool(std::string_view)>> accepts) {
    NavRouteOps ops;
    // Handles only the empty path, which means the root. Any other path, or a stack already at its
    // root, is declined with false.
    ops.open = [routes = state->routes](std::string_view path) {
        if (!path.empty() || routes.get_untracked().empty()) return false;
        routes.set({});
        return true;
    };
    // A weak reference keeps the registered handler from prolonging the life of the stack's state.
    // At the root the step is declined.
    ops.back = [weak = std::weak_ptr<StackState>(state)] {
        const SharedStackState held = weak.lock();
        if (!held || held->routes.get_untracked().empty()) return false;
        go_back(held);
        return true;
    };
    ops.current = [routes = state->routes] {
        const std::vector<std::string> list = routes.get_untracked();
        return list.empty() ? std::string() : list.back();
    };
    // A segment refused by `accepts` leaves the list unchanged; without that predicate any segment
    // is appended.
    ops.push = [routes = state->routes, accepts = std::move(accepts)](std::string_view segment) {
        if (accepts && !(*accepts)(segment)) return false;
        std::vector<std::string> list = routes.get_untracked();
        list.emplace_back(segment);
        routes.set(std::move(list));
        return true;
    };
    ops.segments = [routes = state->routes] { return routes.get_untracked(); };
    return ops;
}

}  // namespace

NodeId NavStackPiece::build(NodeId parent) && {
    const std::string root_title = struct_piece_text_resolve(title);
    auto state = std::make_shared<StackState>();
    state->enclosing = app_toolbar_scope_handle();
    state->depth = signal_new<std::size_t>(0);
    state->routes = routes;
    state->owner = reactive_current_owner();
    state->page_builder = std::move(page_builder);
    state->title_of =
        route_title ? *route_title : SharedFn<std::string(const std::string&)>([](const std::string& r) { return r; });
    state->interceptor = std::move(back_interceptor);
    // Must follow the assignment of nothing else but precede the effects below, which read the
    // route list on their first run.
    restore_routes(*this);

    const std::optional<NavContext> enclosing = nav_context_current();
    // An isolated context is not joined, so a stack inside it mounts its own nav node.
    const bool joined = enclosing && !*enclosing->isolated->borrow();
    NodeId result;
    if (joined) {
        state->context = *enclosing;
        // When joined, the root is rendered in place as part of the enclosing page, and the
        // returned node is the root's rather than a nav node.
        result = nav_build_with_context(state->context, [&] { return render_piece(std::move(root), parent); });
        const ToolbarTarget target = app_toolbar_scope_owner();
        for (auto& items : toolbars) nav_toolbar_install(target, std::move(items), app_toolbar_scope_handle());
    } else {
        state->context.page_states = std::make_shared<RefCell<std::unordered_map<NodeId, Size>>>();
        LayoutParams params;
        params.expands_horizontally = 1;
        params.expands_vertically = 1;
        state->context.nav_node = app_mount_piece_node(parent, "vuro.nav", AnyBox(nav_stack_props(root_title)),
                                                       nav_split_layout_new(state->context.page_states), params, 1);
        const NodeId root_page =
            nav_page_node_create(state->context.nav_node, {root_title, 2}, state->context.page_states);
        const ScopeHandle root_handle = page_handle(state, 0);
        nav_page_content_mount(root_page, state->context, root_handle, 3, std::move(root));
        for (auto& items : toolbars)
            nav_toolbar_install({ToolbarTarget::Kind::Owner, root_page}, std::move(items), root_handle);
        result = state->context.nav_node;
    }

    // The state owns this action, so a strong capture would form a cycle and neither would be
    // freed. It has to be set before the sync effect is installed, as pushing a page copies it.
    state->back_action = BackAction([weak = std::weak_ptr<StackState>(state)](std::uint8_t flag) {
        const SharedStackState held = weak.lock();
        if (!held) return;
        // A nonzero flag records a pop that must not be announced to the nav node again, and goes
        // past the interceptor. A zero flag takes the ordinary path through `go_back`.
        if (flag != 0) {
            *held->native_pops.borrow_mut() += 1;
            pop_routes(held->routes);
        } else {
            go_back(held);
        }
    });

    reactive_effect_new([state] { sync_stack_pages(state); }, 0);
    install_header_effect(state);
    if (!joined && title.is_dynamic())
        install_title_effect(state, struct_piece_text_clone(title), struct_piece_text_resolve(title));
    if (state_key) install_save_effect(state, *state_key);

    // A joined stack must withdraw its pages from a nav node that can outlive it. One with its own
    // nav node handles that node's events instead.
    if (joined)
        on_cleanup(state->owner, [state] { leave_enclosing(state); });
    else
        nav_node_events_install(state->context.nav_node, state->context.back_actions);

    nav_route_handler_register(route_ops(state, std::move(accepts)), nav_group_lookup());
    return result;
}

}  // namespace vuro::pieces
