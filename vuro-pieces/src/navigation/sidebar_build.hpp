// The sidebar's build, its effects and its deep-link closures (sidebar.hpp).
// Private to the library: the sidebar kinds are instantiated once, in
// sidebar_instances.cpp, so includers of sidebar.hpp do not compile these
// templates again.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/core/ambient.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_closures.hpp"
#include "vuro/pieces/navigation/nav_column_layout.hpp"
#include "vuro/pieces/navigation/nav_container.hpp"
#include "vuro/pieces/navigation/nav_element_ids.hpp"
#include "vuro/pieces/navigation/nav_row_pieces.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/pieces/navigation/nav_view_handlers.hpp"
#include "vuro/pieces/navigation/sidebar.hpp"
#include "vuro/pieces/navigation/sidebar_mode.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces::detail {

// The row columns a sidebar keeps to tell what changed between collections.
template <class Id>
struct SidebarShownRows {
    std::vector<Id> ids;
    std::vector<std::optional<std::string>> section_titles;
    std::vector<std::optional<std::string>> section_ids;
    std::vector<std::vector<MenuItem>> menus;
    RowContentSnapshot content;
    friend bool operator==(const SidebarShownRows&, const SidebarShownRows&) = default;
};

// Copies the columns out of the table, so two collections can be compared as a whole after the
// table itself is gone.
template <class Id>
SidebarShownRows<Id> sidebar_shown_rows(const SidebarRowTable<Id>& table) {
    return {table.ids,
            table.section_titles,
            table.section_ids,
            table.menus,
            {table.titles, table.symbols, table.colors_a, table.texts_b, table.texts_c, table.colors_b}};
}

// The state that build, the effects and the page builder share. Much of it sits in shared cells,
// because closures and the menu capture single cells instead of the whole state; refill a cell in
// place and never swap the pointer, or those holders keep the old one.
template <class Id>
struct SidebarState {
    Signal<OptRoute> selection;
    SharedNavRoutes<Id> registry;
    // Row i here is row i of the stack's routes and titles; sidebar_fill_rows writes all three
    // together.
    std::shared_ptr<RefCell<std::vector<Id>>> row_ids = std::make_shared<RefCell<std::vector<Id>>>();
    SharedNavStackState stack = std::make_shared<NavStackState>();
    NavModeState modes;
    NavMenuMoves<Id> moves;
    bool ids_column = false;
    // Starts true because a destination counts as gated when there is no filter.
    std::shared_ptr<RefCell<bool>> gated_cell = std::make_shared<RefCell<bool>>(true);
    // Empty until build makes the content list column; sidebar_track_gated and
    // sidebar_toolbar_visible both cope with the empty cell.
    std::shared_ptr<RefCell<std::optional<Signal<bool>>>> gated_signal =
        std::make_shared<RefCell<std::optional<Signal<bool>>>>();
    // Whether this sidebar is counted in the pending count now; the nav node's event handling gets
    // the same cell.
    std::shared_ptr<RefCell<bool>> pending = std::make_shared<RefCell<bool>>(false);
    // Present exactly when row_values is, and raised by each reconciliation that handles changed
    // rows, so the row values are sent again for the new rows.
    std::optional<Signal<std::uint64_t>> revision;
    std::optional<SharedFn<std::vector<std::pair<Id, std::optional<double>>>()>> row_values;
    // Tells that a content list was given, even where it cannot be a column of the nav node.
    bool has_content_list = false;
    RefCell<std::optional<SidebarShownRows<Id>>> shown;       // the rows last shown, for changed rows
    RefCell<std::optional<SidebarShownRows<Id>>> reconciled;  // the rows the reconciliation last handled
};
template <class Id>
using SharedSidebarState = std::shared_ptr<SidebarState<Id>>;

// No value and an empty string both mean that nothing is selected, so test with this and not with
// has_value().
inline bool selection_empty(const OptRoute& selection) { return !selection || selection->empty(); }

using NavMenuRowValues = std::vector<std::pair<std::uint64_t, std::optional<double>>>;

// A row's indicator lies in 0..1; a value that is not finite shows none.
inline std::optional<double> sidebar_indicator(std::optional<double> value) {
    // The finite test has to come first, since std::clamp hands a NaN back unchanged. 1.4 becomes
    // 1.0 and -0.2 becomes 0.0.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return std::clamp(*value, 0.0, 1.0);
}

// Writes ids, routes and titles in one go, so that an index means the same row in all three. The
// cells are refilled in place, and closures that captured them see the new rows.
template <class Id>
void sidebar_fill_rows(SidebarState<Id>& state, const SidebarRowTable<Id>& table) {
    *state.row_ids->borrow_mut() = table.ids;
    std::vector<OptRoute> routes;
    routes.reserve(table.ids.size());
    for (const Id& id : table.ids) routes.push_back(nav_id_selection(id));
    *state.stack->routes->borrow_mut() = std::move(routes);
    *state.stack->titles->borrow_mut() = table.titles;
}

// Gives the movable and the sorted column, each parallel to ids. Both are empty when the policy
// has no classifier, and the second is empty for a ReorderPolicy. Under a RegroupPolicy, rows
// classed Fixed and Sorted give movable {false, true} and sorted {false, true}.
template <class Id>
std::pair<std::vector<bool>, std::vector<bool>> sidebar_mobility(const NavMenuMoves<Id>& moves,
                                                                 const std::vector<Id>& ids) {
    std::vector<bool> movable;
    std::vector<bool> sorted;
    // Points into the variant held by moves, so it must not outlive this call.
    const RowClassifier<Id>* classify = nullptr;
    if (const auto* reorder = std::get_if<ReorderPolicy<Id>>(&moves.policy)) classify = &reorder->mobility;
    const auto* regroup = std::get_if<RegroupPolicy<Id>>(&moves.policy);
    if (regroup) classify = &regroup->mobility;
    if (!classify) return {};
    for (const Id& id : ids) {
        const RowMobility mobility = (*classify)(id);
        movable.push_back(mobility != RowMobility::Fixed);
        if (regroup) sorted.push_back(mobility == RowMobility::Sorted);
    }
    return {std::move(movable), std::move(sorted)};
}

template <class Id>
NavMenuColumns sidebar_menu_columns(const NavMenuMoves<Id>& moves, const SidebarRowTable<Id>& table) {
    // The values go in by position: colors_b stands before colors_a here, while the content
    // snapshot in sidebar_shown_rows has colors_a first. The two empty columns at the end are
    // filled just below.
    NavMenuColumns columns{table.titles,
                           table.symbols,
                           table.texts_b,
                           table.texts_c,
                           table.colors_b,
                           table.colors_a,
                           table.section_titles,
                           table.menus,
                           {},
                           {}};
    std::tie(columns.movable, columns.sorted) = sidebar_mobility(moves, table.ids);
    return columns;
}

// Reads the rows subscribing, and the rest without.
template <class Id>
SidebarSnapshot<Id> nav_sidebar_snapshot(const SidebarPiece<Id>& piece, const SidebarState<Id>& state) {
    SidebarSnapshot<Id> snapshot;
    // Collected first, because the display rows and the menu columns are derived from it. Build
    // wraps the whole call in untrack, so there even this read does not subscribe.
    snapshot.rows = nav_sidebar_rows_collect(*state.registry);
    // A title or search scope that changes must not make the caller run again, hence no
    // subscriptions in here.
    untrack([&] {
        snapshot.header = struct_piece_text_resolve(piece.title);
        snapshot.display_rows = nav_display_rows_build(snapshot.rows);
        snapshot.columns = sidebar_menu_columns(state.moves, snapshot.rows);
        if (piece.search && piece.search->scope) snapshot.search_scope = piece.search->scope->get_untracked();
        if (piece.search) snapshot.search_presentation = nav_search_presentation(piece.search->presentation);
    });
    snapshot.deep_links = piece.deep_links ? 1 : 0;
    snapshot.collapsible = piece.collapsible;
    return snapshot;
}

// The position of the first row whose route equals the selection: routes a, b, c with b selected
// give 1. There is no index for an empty selection or for one that names no row.
inline std::optional<std::uint32_t> sidebar_selected_index(const std::vector<OptRoute>& routes,
                                                           const OptRoute& selection) {
    if (selection_empty(selection)) return std::nullopt;
    for (std::size_t i = 0; i < routes.size(); ++i)
        if (routes[i] == selection) return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

// Drops the pages whose route has no row any more, except the page of the kept route. The entries
// are first split under the borrow, then taken down one by one after it has ended.
template <class Id>
void sidebar_retire_pages(const SidebarState<Id>& state, const std::vector<OptRoute>& routes, const OptRoute& kept) {
    const NavStackState& stack = *state.stack;
    std::vector<NavPageEntry> retired;
    {
        // This borrow covers the split alone. Disposing an owner runs cleanup code, which could
        // ask for the same cell.
        auto pages = stack.pages->borrow_mut();
        std::vector<NavPageEntry> staying;
        for (NavPageEntry& entry : *pages) {
            const bool routed = std::find(routes.begin(), routes.end(), OptRoute(entry.route)) != routes.end();
            (routed || (kept && *kept == entry.route) ? staying : retired).push_back(std::move(entry));
        }
        *pages = std::move(staying);
    }
    // Without retired pages the relayout at the end is spared.
    if (retired.empty()) return;
    for (const NavPageEntry& entry : retired) {
        {
            // The current route must not go on naming a page that is about to vanish.
            auto current = stack.current_route->borrow_mut();
            if (*current == OptRoute(entry.route)) *current = std::nullopt;
        }
        // The owner goes before the node, so the page's reactive work has ended by the time its
        // node leaves the tree.
        reactive_owner_dispose(entry.owner);
        stack.page_context.page_states->borrow_mut()->erase(entry.page);
        tree_remove_node(entry.page);
    }
    // One relayout after the loop serves all removed pages.
    tree_relayout_now();
}

// In the tab modes every row gets its page, and the pages follow the rows' order.
template <class Id>
void sidebar_tab_pages(const SidebarState<Id>& state, const std::vector<OptRoute>& routes) {
    // Works in two passes: first the missing pages are built, then the page entries are sorted to
    // match the rows and the nav node is told the new order.
    const NavStackState& stack = *state.stack;
    for (const OptRoute& route : routes) {
        if (!route) continue;
        bool built = false;
        for (const NavPageEntry& entry : *stack.pages->borrow()) built = built || entry.route == *route;
        // Switching to a route is what builds its page. This moves the current route along, so
        // sidebar_reconcile switches to the real selection as its last step.
        if (!built) nav_switch_route(stack, *route);
    }
    // Holds, for each place in the new order, the index the page has now. Pages b, a with rows a,
    // b give {1, 0}.
    std::vector<std::uint64_t> order;
    {
        auto pages = stack.pages->borrow_mut();
        for (const OptRoute& route : routes)
            for (std::size_t j = 0; j < pages->size(); ++j)
                if (route && (*pages)[j].route == *route) order.push_back(j);
        bool in_order = true;
        for (std::size_t j = 0; j < order.size(); ++j) in_order = in_order && order[j] == j;
        // The counts differ when a page has no row, such as a kept gated selection, or when a
        // route occurs twice; the order is then left alone. An order of 0, 1, 2 needs no work
        // either.
        if (order.size() != pages->size() || in_order) return;
        std::vector<NavPageEntry> sorted;
        for (const std::uint64_t j : order) sorted.push_back(std::move((*pages)[j]));
        *pages = std::move(sorted);
    }
    // Sent after the borrow has ended. The indices refer to the order before the sort. The current
    // route is then cleared, so the switch that follows in sidebar_reconcile enters the selection
    // afresh.
    nav_node_send(stack.page_context.nav_node, {NavNodeUpdate::PageOrder{order}});
    *stack.current_route->borrow_mut() = std::nullopt;
}

// Brings the selection, pages and menu in line with the rows, as the body of an effect. The order
// matters: row cells first, then pages and selection, then the menu, which is told the corrected
// selection, and the page switch last. What was handled is stored at the end, so an equal
// collection returns early.
template <class Id>
void sidebar_reconcile(const SharedSidebarState<Id>& state) {
    // This is the read that subscribes the effect to the rows.
    SidebarRowTable<Id> table = nav_sidebar_rows_collect(*state->registry);
    SidebarShownRows<Id> now = sidebar_shown_rows(table);
    // None before the first run: the rows collected at build are reconciled
    // once too, so a selection that names no row is let go.
    if (*state->reconciled.borrow() == now) return;
    // The steps below read and set the selection; a tracked read would make the effect depend on
    // its own writes.
    untrack([&] {
        const NavStackState& stack = *state->stack;
        // No value tells the menu nothing about which rows changed, while an empty list says that
        // none did. The first run usually gives the empty list, as build has already stored the
        // rows it showed.
        std::optional<std::vector<std::uint64_t>> changed;
        {
            const std::optional<SidebarShownRows<Id>> before = *state->shown.borrow();
            // Row indices can be compared one by one only while ids, section titles and menus are
            // the same. If just the second of three rows gets a new title, changed becomes {1}.
            if (before && before->ids == now.ids && before->section_titles == now.section_titles &&
                before->menus == now.menus) {
                changed.emplace();
                for (std::size_t i = 0; i < table.ids.size(); ++i)
                    if (nav_row_content_changed(table, before->content, i)) changed->push_back(i);
            }
        }
        // Must precede the reads of the routes below, which expect the new rows.
        sidebar_fill_rows(*state, table);
        const std::vector<OptRoute> routes = *stack.routes->borrow();
        const OptRoute selection = state->selection.get_untracked();
        const bool carried = std::find(routes.begin(), routes.end(), selection) != routes.end();
        // A selection without a row stays in force if the gate filter accepts it: it is neither
        // cleared nor does it lose its page.
        const bool in_force =
            !selection_empty(selection) && !carried && stack.gate_filter && (*stack.gate_filter)(selection);
        // Takes the pages away before the selection moves on. A selection in force is passed as
        // the kept route.
        sidebar_retire_pages(*state, routes, in_force ? selection : std::nullopt);
        if (!in_force && !selection_empty(selection) && !carried) state->selection.set(std::nullopt);
        const SidebarMode mode = *stack.mode->borrow();
        // Mode 1 may stand with nothing selected; in the other modes the first row takes over, so
        // a page is shown whenever there are rows.
        if (mode != 1 && !routes.empty() && selection_empty(state->selection.get_untracked()))
            state->selection.set(routes.front());
        // The cell is set only in the menu form. The tree and list forms follow the rows through
        // nav_sidebar_rows_effect instead.
        if (const std::optional<NodeId> menu = *stack.list_node->borrow()) {
            NavMenuItemsUpdate items;
            // Read again here, since the selection may have been cleared or set to the first row
            // just above.
            items.selected_index = sidebar_selected_index(routes, state->selection.get_untracked());
            items.columns = sidebar_menu_columns(state->moves, table);
            if (state->ids_column)
                for (const Id& id : table.ids) items.ids.emplace_back(nav_id_text(id));
            items.changed_rows = std::move(changed);
            tree_update_prop(*menu, AnyBox(std::move(items)));
            tree_settle();
        }
        // Raised after the row ids and the menu are up to date, so the row values are matched
        // against the new rows.
        if (state->revision) state->revision->set(state->revision->get_untracked() + 1);
        if (mode >= 2) sidebar_tab_pages(*state, routes);
        // Comes last because retiring, building and sorting pages all touch the current route. No
        // selection is passed on as an empty route.
        nav_switch_route(stack, state->selection.get_untracked().value_or(std::string()));
    });
    *state->shown.borrow_mut() = now;
    *state->reconciled.borrow_mut() = std::move(now);
}

// Installs the effects that keep a built sidebar current. The stack's gate, filter, registry and
// builder must be set before the call, as some of them are read here to decide which effects exist
// at all. content_list_possible says whether the content list is a column of the nav node.
template <class Id>
void sidebar_effects(const SharedSidebarState<Id>& state, const SidebarPiece<Id>& piece, bool content_list_possible,
                     const NavModeLevels& levels, NodeId root) {
    const SharedNavStackState stack = state->stack;
    effect_apply_on_change_new<OptRoute>(
        [stack] { return stack->selection.get(); },
        [stack](const OptRoute& route) { nav_switch_route(*stack, route.value_or(std::string())); });
    if (stack->gate) {
        // Starts without a value, so the first run differs from both true and false and is always
        // handled.
        auto last = std::make_shared<RefCell<std::optional<bool>>>();
        reactive_effect_new(
            [stack, last] {
                // A missing gate counts as inactive.
                const SharedNavGate gate = stack->gate->get();
                const bool active = gate && gate->gate_active();
                if (*last->borrow() == active) return;
                *last->borrow_mut() = active;
                // The new gate state has been stored by now, so a change in another mode is used
                // up and is not made good when the mode changes later.
                if (!stack->gate_in_compact || *stack->mode->borrow() != 1 || !*stack->gate_shown->borrow()) return;
                untrack([&] {
                    if (active) {
                        // The gate became active: if no page is left, the current one is built
                        // again. The route is taken out of current_route first, so that switching
                        // to it is a real change.
                        if (!stack->pages->borrow()->empty()) return;
                        const OptRoute route = std::exchange(*stack->current_route->borrow_mut(), std::nullopt);
                        if (route) nav_switch_route(*stack, *route);
                        return;
                    }
                    // The gate became inactive: the top page goes, together with its back action.
                    // Entries are moved out under their borrow and taken down after it.
                    std::optional<NavPageEntry> top;
                    {
                        auto pages = stack->pages->borrow_mut();
                        if (pages->empty()) return;
                        top = std::move(pages->back());
                        pages->pop_back();
                    }
                    // Ends the page's reactive work before the nav node hears of the pop and
                    // before the node is removed.
                    reactive_owner_dispose(top->owner);
                    nav_node_send(stack->page_context.nav_node, {NavNodeUpdate::PagePopped{}});
                    // Declared outside the block, so the action and what it captured are destroyed
                    // once the borrow is over.
                    std::optional<BackAction> dropped;
                    {
                        auto actions = stack->page_context.back_actions->borrow_mut();
                        if (!actions->empty()) {
                            dropped = std::move(actions->back());
                            actions->pop_back();
                        }
                    }
                    stack->page_context.page_states->borrow_mut()->erase(top->page);
                    tree_remove_node_relayout(top->page);
                });
            },
            0);
    }
    // Where the content list is not a column, a gated destination with an active gate is counted
    // as pending instead. The count is adjusted on changes of the flag and not on each run.
    if (piece.content_list && !content_list_possible) {
        auto last = std::make_shared<RefCell<std::optional<bool>>>();
        reactive_effect_new(
            [stack, modes = state->modes, pending = state->pending, last] {
                // Gate and selection are read up front, so the effect subscribes to both even when
                // the test below stops early.
                const SharedNavGate gate = stack->gate ? stack->gate->get() : nullptr;
                const OptRoute selection = stack->selection.get();
                // The mode is read only once the gate is active. Skipping that subscription loses
                // nothing, since the gate's own change runs the effect again.
                const bool flag = gate && gate->gate_active() && modes.mode_signal.get() == 0 &&
                                  !selection_empty(selection) &&
                                  (!stack->gate_filter || (*stack->gate_filter)(selection));
                if (*last->borrow() == flag) return;
                *last->borrow_mut() = flag;
                untrack([&] {
                    // The cell is shared with the nav node's event handling, which is why it is
                    // compared as well as the local last value: the count moves only if the cell
                    // held something else.
                    if (std::exchange(*pending->borrow_mut(), flag) != flag)
                        nav_pending_count_adjust(stack->page_context, flag);
                });
            },
            0);
    }
    // With both levels at 0 and an automatic display style, the sidebar picks its own mode and
    // follows the size class of the root.
    if (levels.represent == 0 && levels.split == 0 && piece.display_style == 255) {
        // Starts at the mode that build chose, so the first run changes nothing unless the size
        // class has led to another mode meanwhile.
        auto applied = std::make_shared<RefCell<SidebarMode>>(*stack->mode->borrow());
        reactive_effect_new(
            [modes = state->modes, levels, preference = piece.layout_preference, root, applied] {
                // This size class read subscribes, unlike the one in build.
                const SidebarMode mode =
                    nav_sidebar_base_mode(levels, preference, 255, app_ambient_size_class_of(root));
                if (*applied->borrow() == mode) return;
                untrack([&] {
                    // The nav node hears of the mode before the mode signal changes and its
                    // dependents run.
                    nav_node_send(modes.stack->page_context.nav_node, {NavNodeUpdate::DisplayMode{mode}});
                    nav_set_mode(modes, mode);
                });
                *applied->borrow_mut() = mode;
            },
            0);
    } else if (levels.represent == 1) {
        // Here the mode is decided outside and reported by an event, whose route field carries the
        // new mode. Other events are passed over.
        struct_handler_install(stack->page_context.nav_node, [modes = state->modes](const PieceEvent& event) {
            const auto* reported = event.get<PieceEvent::NavSelection>();
            if (reported == nullptr) return;
            nav_set_mode(modes, reported->route);
            tree_relayout_now();
        });
    }
    // Captures the state strongly. The page builder holds it weakly and relies on holders such as
    // this one.
    reactive_effect_new([state] { sidebar_reconcile(state); }, 0);
    if (state->row_values) {
        auto last = std::make_shared<RefCell<std::optional<std::pair<std::uint64_t, NavMenuRowValues>>>>();
        reactive_effect_new(
            [state, last] {
                // Subscribes to the row changes; build creates this signal whenever row_values is
                // given.
                const std::uint64_t revision = state->revision->get();
                NavMenuRowValues values;
                {
                    // The source closure runs before row_ids is borrowed, so it meets no open
                    // borrow of that cell.
                    const auto source = (*state->row_values)();
                    const auto ids = state->row_ids->borrow();
                    for (const auto& [id, value] : source)
                        for (std::size_t i = 0; i < ids->size(); ++i)
                            if ((*ids)[i] == id) {
                                // Values are sent by row index, and ids without a row are dropped.
                                // With rows a, b, c, the values c = 1.5 and z = 0.2 give the
                                // single pair (2, 1.0).
                                values.emplace_back(i, sidebar_indicator(value));
                                break;
                            }
                }
                // The revision is part of the comparison, so equal values are sent again after the
                // rows have changed.
                auto now = std::make_pair(revision, std::move(values));
                if (*last->borrow() == now) return;
                untrack([&] {
                    if (const std::optional<NodeId> menu = *state->stack->list_node->borrow()) {
                        tree_update_prop(*menu, AnyBox(NavMenuUpdate{NavMenuUpdate::RowValues{now.second}}));
                        tree_settle();
                    }
                });
                *last->borrow_mut() = std::move(now);
            },
            0);
    }
}

// Deep links: the sidebar's rows are its segments.
template <class Id>
NavRouteOps sidebar_route_ops(const SharedSidebarState<Id>& state) {
    // Looks a segment up in the shared routes cell, so it sees refilled rows. The outer optional
    // tells found from not found. The result is a copy, and the borrow ends before a caller sets
    // the selection.
    const auto find = [routes = state->stack->routes](std::string_view segment) -> std::optional<OptRoute> {
        const auto rows = routes->borrow();
        for (const OptRoute& route : *rows)
            if (route.value_or(std::string()) == segment) return route;
        return std::nullopt;
    };
    NavRouteOps ops;
    // An empty segment clears the selection and succeeds; an unknown one fails and leaves the
    // selection as it was.
    ops.open = [selection = state->selection, find](std::string_view segment) {
        if (segment.empty()) {
            selection.set(std::nullopt);
            return true;
        }
        const std::optional<OptRoute> found = find(segment);
        if (!found) return false;
        selection.set(*found);
        return true;
    };
    // Has no special case for an empty segment: it fails unless a row has an empty route.
    ops.push = [selection = state->selection, find](std::string_view segment) {
        const std::optional<OptRoute> found = find(segment);
        if (!found) return false;
        selection.set(*found);
        return true;
    };
    // Steps back one level at a time. With a gated destination and an open gate the step goes to
    // the gate and the selection stays; otherwise the selection is cleared. With nothing selected
    // it returns false.
    ops.back = [stack = state->stack, has_list = state->has_content_list] {
        const OptRoute selection = stack->selection.get_untracked();
        if (selection_empty(selection)) return false;
        if (stack->gate) {
            const SharedNavGate gate = stack->gate->get_untracked();
            if (gate && gate->gate_open() && has_list && (!stack->gate_filter || (*stack->gate_filter)(selection))) {
                const SidebarMode mode = *stack->mode->borrow();
                // The content list can be stepped back to in mode 0, or in mode 1 while the gate
                // is shown there; elsewhere the step falls through to the selection.
                if (mode == 0 || (mode == 1 && stack->gate_in_compact && *stack->gate_shown->borrow())) {
                    gate->gate_back(0);
                    return true;
                }
            }
        }
        stack->selection.set(std::nullopt);
        return true;
    };
    ops.current = [selection = state->selection] { return selection.get_untracked().value_or(std::string()); };
    // A sidebar has a single level, so there is one segment or none.
    ops.segments = [selection = state->selection] {
        const OptRoute current = selection.get_untracked();
        return selection_empty(current) ? std::vector<std::string>() : std::vector<std::string>{*current};
    };
    return ops;
}

// Whether a destination uses the content list column; the nav node hears of changes.
template <class Id>
SharedFn<void(const OptRoute&)> sidebar_track_gated(const SharedSidebarState<Id>& state, bool gate_checks) {
    // The filter and the nav node are copied now, so both must be set on the stack before this is
    // called. The two cells are shared and may be filled later.
    return [gate_checks, gated_cell = state->gated_cell, gated_signal = state->gated_signal,
            filter = state->stack->gate_filter, nav = state->stack->page_context.nav_node](const OptRoute& route) {
        if (!gate_checks) return;
        // Without a filter every destination is gated.
        const bool gated = !filter || (*filter)(route);
        if (*gated_cell->borrow() == gated) return;
        *gated_cell->borrow_mut() = gated;
        // Copied out so that the borrow has ended when the set below runs dependents. The cell
        // already has the new value by then.
        const std::optional<Signal<bool>> held = *gated_signal->borrow();
        if (held) held->set(gated);
        nav_node_send(nav, {NavNodeUpdate::GatedDestination{static_cast<std::uint8_t>(gated)}});
    };
}

// The content list column's items show while the destination is gated and
// the list is in view; before the gated flag has a signal they stay hidden.
template <class Id>
ScopeHandle sidebar_toolbar_visible(const SharedSidebarState<Id>& state) {
    // Looked at once, during the call: build must store the signal before it asks for this handle,
    // or the items stay hidden for good.
    const std::optional<Signal<bool>> gated = *state->gated_signal->borrow();
    if (!gated) return [] { return false; };
    return nav_scope_object(gated, state->modes.mode_signal, state->stack->gate);
}

// A gated destination's title: its declared page title, else its row's
// title, else the route itself.
inline std::string sidebar_gated_page_title(const NavStackState& stack, const OptRoute& route) {
    const std::string text = route.value_or(std::string());
    if (const std::optional<PieceText> declared = stack.registry.title(text))
        return struct_piece_text_resolve(*declared);
    const auto routes = stack.routes->borrow();
    const auto titles = stack.titles->borrow();
    // Bounded by both lists, so an index is valid in each. The first row with the route gives the
    // title.
    for (std::size_t i = 0; i < routes->size() && i < titles->size(); ++i)
        if ((*routes)[i].value_or(std::string()) == text) return (*titles)[i];
    return text;
}

// The destination's page where the sidebar is not wide: the route's page,
// under a navigation container of its own while the gate applies.
template <class Id>
BoxedPiece sidebar_page_view(const SharedSidebarState<Id>& state, const std::vector<std::vector<ToolbarItem>>& toolbars,
                             const OptRoute& route, NodeId nav) {
    const NavStackState& stack = *state->stack;
    const std::string text = route.value_or(std::string());
    if (!stack.gate) return stack.registry.page(text);
    NavItemContext item;
    item.title = sidebar_gated_page_title(stack, route);
    item.toolbars = toolbars;
    if (const std::optional<PieceText> declared = stack.registry.title(text)) item.title_text = *declared;
    if (stack.gated_title) item.gated_title = struct_piece_text_clone(*stack.gated_title);
    item.gate = *stack.gate;
    // Captures its own copy of the registry and the text, not the stack, so the closure does not
    // depend on this reference.
    item.content = [pages = stack.registry, text] { return pages.page(text); };
    item.gate_page = nav_gate_page_of<Id>(state->registry, Id(text));
    item.context = stack.page_context;
    return nav_row_piece_new(std::move(item),
                             [mode = state->modes.mode_signal, nav] { return sidebar_tabs_compact(mode, nav); });
}

// Pages for a sidebar whose content list cannot be a column of the nav node:
// while wide, the list and the page side by side; otherwise the page view.
// Both build in the page's own toolbar scope, also when swapped later.
// The builder lives in the state's stack, so it holds the state weakly: a
// strong hold would be a cycle that outlives the sidebar.
template <class Id>
SharedFn<BoxedPiece(const OptRoute&)> sidebar_page_builder(const SharedSidebarState<Id>& shared,
                                                           std::vector<std::vector<ToolbarItem>> toolbars,
                                                           SharedFn<BoxedPiece()> content_list, double column_width,
                                                           NodeId nav) {
    return [weak = std::weak_ptr<SidebarState<Id>>(shared), toolbars = std::move(toolbars),
            content_list = std::move(content_list), column_width, nav](const OptRoute& route) -> BoxedPiece {
        const SharedSidebarState<Id> state = weak.lock();
        if (!state) return nav_empty_page();  // the sidebar is being torn down
        const NavStackState& stack = *state->stack;
        // A destination that the filter turns away gets its plain page, with no list beside it and
        // no container of its own.
        if (stack.gate_filter && !(*stack.gate_filter)(route))
            return stack.registry.page(route.value_or(std::string()));
        // Links the recording page on the outside with the two panes inside: all three get the
        // same cell, through which the toolbar scope is passed on.
        auto cell = std::make_shared<RefCell<std::optional<ToolbarScope>>>();
        // The condition picks the first content while wide and the second otherwise, and is asked
        // again when the mode changes.
        DynamicContainerPiece panes{
            [mode = state->modes.mode_signal, nav] { return sidebar_mode_wide(mode, nav); },
            ContentFn([cell, content_list, column_width, pages = stack.registry, route] {
                return box_piece(
                    NavColumnAndPage{cell, content_list, column_width, pages, route.value_or(std::string())});
            }),
            ContentFn([cell, state, toolbars, route, nav] {
                return box_piece(InRecordedScope{cell, sidebar_page_view(state, toolbars, route, nav)});
            })};
        return box_piece(ScopeRecordingPage{std::move(cell), box_piece(std::move(panes))});
    };
}

}  // namespace vuro::pieces::detail

namespace vuro::pieces {

// Builds the sidebar and returns its nav node, using up the piece: entries, fallback page, search
// and gated title are moved out. State and rows come first, then the restored selection, the nav
// node with its columns, and the stack fields; the effects follow near the end, when everything
// they read is in place.
template <class Id>
NodeId SidebarPiece<Id>::build(NodeId parent) && {
    using namespace detail;
    auto state = std::make_shared<SidebarState<Id>>();
    NavStackState& stack = *state->stack;
    stack.owner = reactive_current_owner();
    const NodeId root = app_current_root();
    const NavModeLevels levels = nav_mode_levels_ask();
    const std::uint8_t list_level = tree_capability_level(nav_caps::content_list);
    // Read untracked, so a size change does not rebuild the sidebar; sidebar_effects follows it
    // where needed. The choice holds two modes: initial drives the state here, effective goes to
    // the nav node.
    const NavModeChoice choice =
        nav_sidebar_mode_decide(levels, layout_preference, display_style, app_ambient_size_class_untracked(root));
    *stack.mode->borrow_mut() = choice.initial;
    state->modes = NavModeState{state->stack, signal_new<SidebarMode>(choice.initial)};
    *stack.page_context.isolated->borrow_mut() = choice.initial == 0;

    // Must come before the snapshot, which collects its rows from this registry.
    state->registry = nav_routes_make<Id>(std::move(entries), std::move(fallback_page));
    state->selection = selection;
    // The navigation menu carries the moves only where the platform has no
    // native reorderable list.
    const std::uint8_t reorder_level = tree_capability_level(nav_caps::reorder);
    // With the empty policy the mobility columns stay empty. Whether the sidebar has moves at all
    // is therefore asked of move_policy further down, not of this field.
    state->moves = reorder_level == 0 ? move_policy : NavMenuMoves<Id>{};
    const SidebarSnapshot<Id> snapshot = untrack([&] { return nav_sidebar_snapshot(*this, *state); });
    sidebar_fill_rows(*state, snapshot.rows);
    const std::string& title_text = snapshot.header;
    state->ids_column = node_texts.has_value();
    state->has_content_list = content_list.has_value();
    state->row_values = row_values;
    if (row_values) state->revision = signal_new<std::uint64_t>(0);

    // A pending launch link takes precedence over the saved selection.
    if (state_key && !app_nav_launch_link_pending()) {
        if (const std::optional<std::string> saved = app_nav_state_load(*state_key)) {
            if (saved->empty()) {
                // An empty saved value means that nothing was selected. It still counts as empty
                // later, so the first row may be chosen after all.
                selection.set(std::string());
            } else {
                // A saved route is taken up only if a row still has it. The routes are copied, so
                // no borrow is open while the selection is set.
                const std::vector<OptRoute> routes = *stack.routes->borrow();
                if (std::find(routes.begin(), routes.end(), OptRoute(*saved)) != routes.end()) selection.set(*saved);
            }
        }
    }

    // Decides between a real content list column and the page builder's substitute; later steps of
    // the build depend on it.
    const bool list_possible = list_level != 2 && content_list && choice.effective != 2;
    if (list_possible && gate_filter) {
        OptRoute current = selection.get_untracked();
        // Looks ahead to the first row, which is selected further down if nothing else is, so the
        // gated flag is right from the start. It has to be settled before the props and the signal
        // take it over.
        if (selection_empty(current) && !stack.routes->borrow()->empty()) current = stack.routes->borrow()->front();
        if (!selection_empty(current) || !stack.routes->borrow()->empty())
            *state->gated_cell->borrow_mut() = (*gate_filter)(current);
    }

    NavProps props;
    if (list_possible) props.content_list_width = column_width;
    props.title = title_text;
    props.node_texts = node_texts;
    if (search) props.search = nav_search_props(*search, snapshot.search_presentation);
    props.automatic = display_style == 255 ? 1 : 0;
    props.collapsible = layout_preference == 1 ? 0 : collapsible;
    props.gated = *state->gated_cell->borrow() ? 1 : 0;
    props.effective_mode = choice.effective;
    // Shares its cells with the stack and the state. The layout is made before the columns exist,
    // and learns of them when their cells are filled later.
    NavColumnState columns;
    columns.page_states = stack.page_context.page_states;
    columns.mode = stack.mode;
    columns.gated = state->gated_cell;
    columns.column_width = column_width;
    LayoutParams params;
    params.expands_horizontally = 1;
    params.expands_vertically = 1;
    const NodeId nav = app_mount_piece_node(parent, "vuro.nav", AnyBox(std::move(props)),
                                            std::make_shared<NavColumnLayout>(columns), params, 1);
    // Stored at once, because the page context is handed on from here and sidebar_track_gated
    // copies the node.
    stack.page_context.nav_node = nav;
    if (on_event) nav_forward_events_install(nav, *on_event);

    const NodeId column = nav_page_node_create(nav, {title_text, 0}, stack.page_context.page_states);
    *columns.sidebar_column->borrow_mut() = column;
    nav_build_in_toolbar_scope(column, root, {}, 1, [&] {
        for (const auto& items : toolbar) nav_toolbar_install(app_toolbar_scope_owner(), items, {});
        if (search) nav_sidebar_search_install(std::move(*search), snapshot.search_presentation, column, nav);
    });

    // These fields have to be complete before the first nav_switch_route and before the effects
    // are installed.
    stack.selection = selection;
    stack.gated_title = std::move(gated_title);
    stack.selection_node = nav;
    stack.registry = nav_route_pages_of(state->registry);
    stack.toolbar_host = root;
    stack.gate = gate;
    stack.gate_filter = gate_filter;
    stack.gate_checks = list_possible;
    stack.gate_in_compact = list_level == 1 && list_possible;

    // The menu gets the same row_ids and titles cells that sidebar_fill_rows refills, while ids
    // and columns are the values of the snapshot.
    NavMenu<Id> menu;
    menu.selected_index = sidebar_selected_index(*stack.routes->borrow(), selection.get_untracked());
    menu.ids = snapshot.rows.ids;
    menu.columns = snapshot.columns;
    *state->shown.borrow_mut() = sidebar_shown_rows(snapshot.rows);
    menu.moves = state->moves;
    menu.trailing_flag = std::holds_alternative<RegroupPolicy<Id>>(state->moves.policy) ? 1 : 0;
    menu.registry = state->registry;
    menu.row_ids = state->row_ids;
    menu.row_titles = stack.titles;
    menu.selection = selection;
    menu.mode = stack.mode;
    menu.nav_node = nav;
    menu.busy = busy;
    menu.on_request = on_request;
    menu.on_event = on_event;
    menu.gate = gate;
    if (gate_filter)
        menu.gate_filter =
            SharedFn<bool(const Id&)>([filter = *gate_filter](const Id& id) { return filter(nav_id_selection(id)); });
    menu.gate_in_compact = stack.gate_in_compact;
    const bool has_moves = !std::holds_alternative<std::monostate>(move_policy.policy);
    const bool tree_form = sections.has_value();
    // Sections give the tree form, whatever the moves are. Without sections, moves at level 1 give
    // the list form, and all else the menu; moves at level 0 give the menu under the reorder id.
    const bool list_form = !tree_form && has_moves && reorder_level == 1;
    const std::string_view menu_id = has_moves && reorder_level == 0 ? kNavReorderListId.id : kNavMenuId.id;
    // Taken before the menu is moved away, as the way to its node after rendering.
    const std::shared_ptr<RefCell<NodeId>> menu_cell = menu.node_cell;
    BoxedPiece rows_view;
    if (tree_form || list_form) {
        auto rows = std::make_shared<SidebarRowsShared<Id>>(
            SidebarRowsShared<Id>{signal_new<std::vector<ListRow<Id>>>(snapshot.display_rows),
                                  signal_new<std::uint64_t>(0), selection, move_policy, sections, on_section_toggle,
                                  state->modes.mode_signal, nav, icon_roots, std::nullopt, list_row, tree_row});
        // Fills the row_extra place left empty above. The menu form gets its values from an effect
        // instead.
        if (row_values) rows->row_extra = sidebar_row_value_ring<Id>(*row_values);
        nav_sidebar_rows_effect(state->registry, rows->rows);
        rows_view = tree_form ? sidebar_tree_form<Id>(std::move(rows)) : sidebar_list_form<Id>(std::move(rows));
    } else {
        rows_view = box_piece(decorate(std::move(menu)).fill(FillAxis::Both));
    }
    nav_build_with_context(stack.page_context, [&] {
        BoxedPieces body;
        if (top_view) body.push_back((*top_view)());
        body.push_back(std::move(rows_view));
        // The rows take the column's height above the bottom view, so a
        // short menu never scrolls inside a tall window.
        BoxedPieces column_children;
        column_children.push_back(box_piece(
            decorate(VerticalStack<BoxedPieces>{std::move(body), 4, StackAlignment::Start}).fill(FillAxis::Both)));
        if (bottom_view) column_children.push_back((*bottom_view)());
        const NodeId built =
            render_piece(decorate(VerticalStack<BoxedPieces>{std::move(column_children), 0, StackAlignment::Start})
                             .fill(FillAxis::Both),
                         column);
        if (!tree_form && !list_form) {
            // The cell has its node only after render_piece. Storing it in list_node is what
            // switches on the menu updates in sidebar_reconcile and the row values effect.
            const NodeId menu_node = *menu_cell->borrow();
            *stack.list_node->borrow_mut() = menu_node;
            tree_set_element_id(menu_node, std::string(menu_id));
        }
        return built;
    });

    if (list_possible) {
        const NodeId list_page = nav_page_node_create(nav, {title_text, 1}, stack.page_context.page_states);
        *columns.content_list->borrow_mut() = list_page;
        *state->gated_signal->borrow_mut() = signal_new<bool>(*state->gated_cell->borrow());
        // The gated signal was stored just before, as sidebar_toolbar_visible would otherwise
        // return a constant false.
        nav_page_content_mount(list_page, std::nullopt, sidebar_toolbar_visible(state), 2, (*content_list)(), root);
    }
    stack.on_select = sidebar_track_gated(state, list_possible);
    // A content list that cannot be a column is shown inside the pages, side by side while wide.
    if (content_list && !list_possible)
        stack.page_builder = sidebar_page_builder(state, toolbar, *content_list, column_width, nav);

    // In mode 1 without a list column the sidebar may start with nothing selected; in the other
    // cases the first row is chosen.
    if (!(choice.initial == 1 && !list_possible)) {
        const std::vector<OptRoute> routes = *stack.routes->borrow();
        if (selection_empty(selection.get_untracked()) && !routes.empty()) selection.set(routes.front());
    }
    // The tab modes need a page for each row from the start. Building them moves the current route
    // along, so the last switch returns to the selection.
    if (choice.initial >= 2) {
        const std::vector<OptRoute> routes = *stack.routes->borrow();
        untrack([&] {
            for (const OptRoute& route : routes) nav_switch_route(stack, route.value_or(std::string()));
            nav_switch_route(stack, selection.get_untracked().value_or(std::string()));
        });
    }

    // Runs after the first selection and pages are settled, so the effects start from a finished
    // sidebar.
    sidebar_effects(state, *this, list_possible, levels, root);
    nav_sidebar_events_install(nav, stack.page_context.back_actions, state->pending, gate);
    if (deep_links) {
        nav_scope_claim(kSidebarScopeClaim);
        nav_route_handler_register(sidebar_route_ops(state), nav_group_lookup());
    }
    // Installed after the restore above, and it saves on changes. No selection is saved as an
    // empty string, which the restore reads back as such.
    if (state_key)
        effect_apply_on_change_new<OptRoute>(
            [selection = selection] { return selection.get(); },
            [key = *state_key](const OptRoute& value) { app_nav_state_save(key, value.value_or(std::string())); });
    return nav;
}

}  // namespace vuro::pieces
