/*
 * Switches the shown route and converts the navigation between sidebar modes, working on state
 * shared through `NavStackState`. A switch retires or reuses a page, consults the gate where it
 * applies, builds a new page under its own owner and mirrors the selected row. Modes below 2
 * replace the page, while modes from 2 up keep pages and show one by index. A mode change stores
 * the new mode first, because the switch reads it. Back actions are added and dropped together
 * with the page or gate they belong to.
 */
#include "vuro/pieces/navigation/route_switch.hpp"

#include <utility>

#include "vuro/base/panic.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/navigation/nav_menu.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {
namespace {

// A row without a route matches nothing, not even an empty route.
bool route_is(const OptRoute& row, std::string_view route) { return row && *row == route; }

void push_back_action(const NavStackState& state, BackAction action) {
    state.page_context.back_actions->borrow_mut()->push_back(std::move(action));
}

void pop_back_action(const NavStackState& state) {
    // Declared before the borrow and therefore destroyed after it, so whatever the action releases
    // finds the list free.
    std::optional<BackAction> dropped;
    auto actions = state.page_context.back_actions->borrow_mut();
    if (actions->empty()) return;
    dropped = std::move(actions->back());
    actions->pop_back();
}

void clear_back_actions(const NavStackState& state) {
    // The swap empties the list at once, and the old actions are destroyed only when this function
    // returns, after the borrow has ended.
    std::vector<BackAction> dropped;
    std::swap(dropped, *state.page_context.back_actions->borrow_mut());
}

void send_nav_update(const NavStackState& state, NavNodeUpdate update) {
    nav_node_send(state.page_context.nav_node, std::move(update));
}

void set_gate_shown(const NavStackState& state, bool shown) {
    *state.gate_shown->borrow_mut() = shown;
    send_nav_update(state, {NavNodeUpdate::GateShown{shown}});
}

// Takes the newest page off the nav node; `drop_back_action` also drops the
// back action that came with it.
void retire_top(const NavStackState& state, bool drop_back_action) {
    std::optional<NavPageEntry> entry;
    {
        auto pages = state.pages->borrow_mut();
        if (pages->empty()) return;
        entry = std::move(pages->back());
        pages->pop_back();
    }
    // The owner goes first, so the page's effects and cleanups finish while its node still exists.
    reactive_owner_dispose(entry->owner);
    send_nav_update(state, {NavNodeUpdate::PagePopped{}});
    if (drop_back_action) pop_back_action(state);
    state.page_context.page_states->borrow_mut()->erase(entry->page);
    tree_remove_node_relayout(entry->page);
}

void show_page(const NavStackState& state, std::size_t index, bool relayout) {
    send_nav_update(state, {NavNodeUpdate::ShowPage{index}});
    if (relayout) tree_invalidate_relayout(state.page_context.nav_node);
}

// Writes the same index to the menu, if one has been built, and to the selection node. No row
// clears both.
void mirror_selection(const NavStackState& state, std::optional<std::size_t> row) {
    const std::optional<std::uint32_t> index =
        row ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*row)) : std::nullopt;
    const std::optional<NodeId> menu = *state.list_node->borrow();
    if (menu) nav_menu_select_index(*menu, index);
    tree_set_node_number(state.selection_node,
                         row ? std::optional<std::int64_t>(static_cast<std::int64_t>(*row)) : std::nullopt);
}

// If a route occurs in several rows, the first one is used.
std::optional<std::size_t> row_of(const NavStackState& state, std::string_view route) {
    const auto routes = state.routes->borrow();
    for (std::size_t i = 0; i < routes->size(); ++i)
        if (route_is((*routes)[i], route)) return i;
    return std::nullopt;
}

std::optional<std::size_t> page_of(const NavStackState& state, std::string_view route) {
    const auto pages = state.pages->borrow();
    for (std::size_t j = 0; j < pages->size(); ++j)
        if ((*pages)[j].route == route) return j;
    return std::nullopt;
}

// Active while the selection names the route.
ScopeHandle page_active(const NavStackState& state, std::string route) {
    return [selection = state.selection, route = std::move(route)] {
        // Having no selection counts as the empty route.
        return selection.get().value_or(std::string()) == route;
    };
}

// Keeps the nav node's title on the page's computed title while the page lives.
void bind_page_title(const NavStackState& state, PieceText title, OwnerKey page_owner) {
    if (!title.is_dynamic()) return;
    with_owner(page_owner, [&] {
        // The title as it stands seeds the effect, so only later changes are sent. The effect runs
        // under the page's owner and ends with the page.
        std::string shown = struct_piece_text_resolve(title);
        effect_apply_on_change_new<std::string>(
            [title = std::move(title)] { return struct_piece_text_resolve_tracked(title); },
            [nav = state.page_context.nav_node](const std::string& text) {
                nav_node_send(nav, {NavNodeUpdate::Title{text}});
            },
            std::move(shown));
    });
}

struct Built {
    NodeId page;
    OwnerKey owner;
};

Built build_page(const NavStackState& state, const std::string& page_title) {
    const NodeId page =
        nav_page_node_create(state.page_context.nav_node, {page_title, 2}, state.page_context.page_states);
    return {page, reactive_owner_new_child(state.owner)};
}

void build_content(const NavStackState& state, const Built& built, const std::string& route,
                   const OptRoute& destination, SidebarMode mode) {
    with_owner(built.owner, [&] {
        // A page builder given by the caller takes precedence over the registry.
        BoxedPiece view = state.page_builder ? (*state.page_builder)(destination) : state.registry.page(route);
        const ScopeHandle active = page_active(state, route);
        auto record = std::make_shared<const NavPageRecord>(NavPageRecord{route, state.selection});
        // Below mode 2 the content gets the shared context, so a navigation stack inside it can
        // join this one.
        if (mode < 2) {
            nav_build_with_page_record(std::move(record), [&] {
                return nav_page_content_mount(built.page, state.page_context, active, 3, std::move(view),
                                              state.toolbar_host);
            });
            return;
        }
        // A tab's page keeps navigation stacks inside it to itself, and its
        // route handlers count as active only while it is selected.
        nav_activity_push(active);
        // Resets the activity on leaving this block, also when building the content throws.
        struct Restore {
            ~Restore() { nav_activity_restore(std::nullopt); }
        } restore;
        nav_build_with_page_record(std::move(record), [&] {
            return nav_page_content_mount(built.page, std::nullopt, active, 3, std::move(view), state.toolbar_host);
        });
    });
}

}  // namespace

void nav_switch_route(const NavStackState& state, std::string_view route) {
    // Switching to the current route does nothing. A caller that wants the page built again has to
    // clear `current_route` first, as `nav_set_mode` does.
    if (route_is(*state.current_route->borrow(), route)) return;
    const SidebarMode mode = *state.mode->borrow();
    const bool gating = mode == 1 && state.gate_in_compact && state.gate;
    // From mode 2 up the old page stays in the list, ready to be shown again.
    if (mode < 2) retire_top(state, true);
    *state.current_route->borrow_mut() = std::nullopt;

    std::optional<std::size_t> row;
    // An empty route means that nothing is selected, so a gate on show is taken down with its back
    // action.
    if (route.empty()) {
        if (*state.gate_shown->borrow()) {
            set_gate_shown(state, false);
            pop_back_action(state);
        }
    } else if ((row = row_of(state, route))) {
        const std::string route_text(route);
        const OptRoute destination = route_text;
        state.on_select(destination);
        if (const std::optional<std::size_t> existing = page_of(state, route)) {
            show_page(state, *existing, true);
            *state.current_route->borrow_mut() = route_text;
        } else {
            std::string row_title;
            {
                const auto titles = state.titles->borrow();
                // There may be fewer titles than rows; the title then stays empty.
                if (*row < titles->size()) row_title = (*titles)[*row];
            }
            bool gated = false;
            bool gate_open = false;
            bool held_back = false;
            if (state.gate_checks) {
                // Without a filter each route counts as gated. Being gated has an effect on the
                // gate only in mode 1 with a compact gate present.
                gated = !state.gate_filter || (*state.gate_filter)(destination);
                const bool enforced = gating && gated;
                // The gate and its back action are added once. Moving from one gated route to
                // another keeps both, and moving to an ungated one takes both away.
                if (enforced && !*state.gate_shown->borrow()) {
                    set_gate_shown(state, true);
                    push_back_action(state, back_action_clear_selection(state.selection));
                } else if (gating && !gated && *state.gate_shown->borrow()) {
                    set_gate_shown(state, false);
                    pop_back_action(state);
                }
                if (enforced) {
                    if (!state.gate) panic("gated implies Some");
                    const SharedNavGate gate = state.gate->get_untracked();
                    gate_open = gate && gate->gate_open();
                    // Behind a closed gate no page is built, yet the route is recorded as current.
                    // `nav_set_mode` relies on that to build the page on a change to mode 0.
                    if (!gate_open) {
                        send_nav_update(state, {NavNodeUpdate::GateShown{true}});
                        *state.current_route->borrow_mut() = route_text;
                        held_back = true;
                    }
                }
            }
            if (!held_back) {
                std::string page_title = row_title;
                std::optional<PieceText> bound;
                // Tests `gated` and not `enforced`, so the gated title is also used in modes that
                // do not hold the page back.
                if (state.gate_checks && gated && state.gated_title) {
                    page_title = struct_piece_text_resolve(*state.gated_title);
                    bound = struct_piece_text_clone(*state.gated_title);
                } else {
                    bound = state.registry.title(route);
                }
                const Built built = build_page(state, page_title);
                if (mode < 2) {
                    // With the gate open this is the second action on the list, above the one
                    // pushed when the gate was shown: the first step back goes to the gate, the
                    // next clears the selection.
                    push_back_action(state, gate_open ? back_action_gate(*state.gate)
                                                      : back_action_clear_selection(state.selection));
                    send_nav_update(state, {NavNodeUpdate::Header{page_title, state.registry.flag(route)}});
                }
                // The page is entered in the list only after its content has been built, so
                // `page_of` does not find it during the build.
                build_content(state, built, route_text, destination, mode);
                std::size_t index = 0;
                {
                    auto pages = state.pages->borrow_mut();
                    pages->push_back({route_text, built.owner, built.page});
                    index = pages->size() - 1;
                }
                // No separate relayout is needed here, as the next statement does one for both
                // kinds of mode.
                if (mode >= 2) show_page(state, index, false);
                tree_relayout_now();
                if (bound) bind_page_title(state, std::move(*bound), built.owner);
                *state.current_route->borrow_mut() = route_text;
            }
        }
    }
    // Reached for unknown, empty and held-back routes too, so the mirrored row follows the request
    // even if no page appeared.
    mirror_selection(state, row);
}

void nav_set_mode(const NavModeState& mode_state, SidebarMode mode) {
    const NavStackState& state = *mode_state.stack;
    const SidebarMode old = std::exchange(*state.mode->borrow_mut(), mode);
    *state.page_context.isolated->borrow_mut() = mode == 0;
    mode_state.mode_signal.set(mode);

    // Visiting the routes in turn gives them pages, and the last switch returns to the selection.
    // With rows a, b, c and b selected, the final call finds b's page and only shows it.
    if (old < 2 && mode >= 2) {
        // A copy, because switching borrows the route list and may run callbacks.
        const std::vector<OptRoute> routes = *state.routes->borrow();
        for (const OptRoute& route : routes) nav_switch_route(state, route.value_or(std::string()));
        nav_switch_route(state, state.selection.get_untracked().value_or(std::string()));
    } else if (old >= 2 && mode < 2) {
        // Only the current route's page survives: from pages a, b, c with b current, a and c are
        // dropped. Without a current route all of them go.
        const OptRoute current = *state.current_route->borrow();
        std::vector<NavPageEntry> dropped;
        {
            // Entries are sorted out under the borrow but disposed after it, since cleanups may
            // reach the page list.
            auto pages = state.pages->borrow_mut();
            std::vector<NavPageEntry> kept;
            for (NavPageEntry& entry : *pages)
                (current && entry.route == *current ? kept : dropped).push_back(std::move(entry));
            *pages = std::move(kept);
        }
        for (const NavPageEntry& entry : dropped) {
            reactive_owner_dispose(entry.owner);
            state.page_context.page_states->borrow_mut()->erase(entry.page);
            tree_remove_node(entry.page);
        }
        // The list is rebuilt to fit what is left, one action for the kept page or none.
        clear_back_actions(state);
        if (current) push_back_action(state, back_action_clear_selection(state.selection));
        tree_relayout_now();
    }

    // Mode 1 without gate checks may stay without a selection. In the other cases an empty
    // selection is replaced by the first row.
    if (!(mode == 1 && !state.gate_checks)) {
        const std::vector<OptRoute> routes = *state.routes->borrow();
        const OptRoute selected = state.selection.get_untracked();
        if ((!selected || selected->empty()) && !routes.empty()) state.selection.set(routes.front());
        if (state.gate_checks) {
            const OptRoute current = *state.current_route->borrow();
            // Reports the current route to `on_select` again after the mode change, once, for the
            // first row that matches.
            if (current)
                for (const OptRoute& route : routes)
                    if (route.value_or(std::string()) == *current) {
                        state.on_select(route);
                        break;
                    }
        }
    }

    if (!state.gate_in_compact || !state.gate) return;
    if (mode == 1) {
        const OptRoute current = *state.current_route->borrow();
        if (!current) return;
        const std::optional<std::size_t> row = row_of(state, *current);
        if (!row) return;
        // An ungated route needs no gate in this mode, so its page and back actions stay as they
        // are.
        if (state.gate_filter && !(*state.gate_filter)(current)) return;
        if (!*state.gate_shown->borrow()) set_gate_shown(state, true);
        // The list is built afresh: first the action that clears the selection, then the gate's
        // own if the gate is open. If it is closed, the page is retired but the action just pushed
        // stays, as it belongs to the gate.
        clear_back_actions(state);
        push_back_action(state, back_action_clear_selection(state.selection));
        const SharedNavGate gate = state.gate->get_untracked();
        if (gate && gate->gate_open())
            push_back_action(state, back_action_gate(*state.gate));
        else
            retire_top(state, false);
    } else if (mode == 0) {
        *state.gate_shown->borrow_mut() = false;
        const bool no_pages = state.pages->borrow()->empty();
        const OptRoute current = *state.current_route->borrow();
        // The gate had held the page back. `current_route` must be cleared before the switch,
        // which would otherwise return at once and leave no page.
        if (no_pages && current) {
            *state.current_route->borrow_mut() = std::nullopt;
            nav_switch_route(state, *current);
        } else if (!no_pages) {
            // With a page present the gate's action is no longer wanted, so the list shrinks to
            // the one that clears the selection.
            clear_back_actions(state);
            push_back_action(state, back_action_clear_selection(state.selection));
        }
    }
}

}  // namespace vuro::pieces
