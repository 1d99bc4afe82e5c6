// The navigation menu: a sidebar's rows handed to the platform's own
// navigation view as its menu items. The node is made once; the sidebar
// changes its items, selection and row values by updates. A row the user
// chooses becomes the selection and the published path; a dragged row goes
// through the sidebar's move rules before the application hears of it, and
// moves requested from outside (automation) pass the same rules as a guard.
//
// Events: 6 a chosen item, 45 a reorder (from, to), 46 a regroup (moved row
// in `a`, the row starting the target section in `b`, the row to land before
// in `c`, negative or NaN for none), 48 a menu request.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/nav_records.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/navigation/back_actions.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/pieces/navigation/row_moves.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/color.hpp"
#include "vuro/spec/menu_item.hpp"

namespace vuro::pieces {

template <class Id>
struct NavMenuMoves {
    std::variant<std::monostate, ReorderPolicy<Id>, RegroupPolicy<Id>> policy;
};

// The selection signal holds the chosen row's id text; none for a row without one.
inline std::optional<std::string> nav_id_selection(const std::string& id) { return id; }
inline std::optional<std::string> nav_id_selection(const std::optional<std::string>& id) { return id; }

template <class Id>
struct NavMenu {
    std::optional<std::uint32_t> selected_index;
    NavMenuMoves<Id> moves;
    std::vector<Id> ids;
    NavMenuColumns columns;
    std::shared_ptr<RefCell<NodeId>> node_cell = std::make_shared<RefCell<NodeId>>();
    SharedNavRoutes<Id> registry;
    std::shared_ptr<RefCell<std::vector<Id>>> row_ids = std::make_shared<RefCell<std::vector<Id>>>();
    std::shared_ptr<RefCell<std::vector<std::string>>> row_titles =
        std::make_shared<RefCell<std::vector<std::string>>>();
    Signal<std::optional<std::string>> selection;
    std::shared_ptr<RefCell<SidebarMode>> mode = std::make_shared<RefCell<SidebarMode>>(0);
    NodeId nav_node;
    PieceFlag busy = false;
    std::optional<SharedFn<void()>> on_request;
    std::optional<SharedFn<void(const PieceEvent&)>> on_event;
    std::optional<Signal<SharedNavGate>> gate;
    std::optional<SharedFn<bool(const Id&)>> gate_filter;
    std::uint8_t trailing_flag = 0;
    bool gate_in_compact = false;

    NodeId build(NodeId parent) &&;
};

// The one-byte busy value of a menu node.
struct NavMenuBusy {
    std::uint8_t busy = 0;
};

namespace detail {

inline bool nav_flag_read(const PieceFlag& flag) {
    if (const auto* fixed = std::get_if<bool>(&flag)) return *fixed;
    return std::get<FlagFn>(flag)();
}

inline void nav_menu_send_busy(NodeId node, bool busy) {
    tree_update_prop(node, AnyBox(NavMenuBusy{static_cast<std::uint8_t>(busy)}));
    tree_settle();
}

template <class Id>
void nav_menu_register_guard(NodeId node, const NavMenu<Id>& menu) {
    const auto answer = [](const MoveResult& result) -> std::expected<std::size_t, std::string_view> {
        if (const auto* to = std::get_if<std::size_t>(&result.value)) return *to;
        return std::unexpected(std::get<std::string_view>(result.value));
    };
    if (const auto* reorder = std::get_if<ReorderPolicy<Id>>(&menu.moves.policy)) {
        app_list_register_reorder_handler(
            node, [registry = menu.registry, policy = *reorder, answer](std::size_t from, std::size_t to) {
                return answer(nav_reorder_guard(*registry, policy, from, to));
            });
    } else if (const auto* regroup = std::get_if<RegroupPolicy<Id>>(&menu.moves.policy)) {
        app_list_register_reorder_handler(
            node, [registry = menu.registry, policy = *regroup, answer](std::size_t from, std::size_t to) {
                return answer(nav_regroup_guard(*registry, policy, from, to));
            });
    }
}

// The id and title are copied out and the lists released before anything
// runs that may flush the tree: a turn run by that flush may refill them.
template <class Id>
void nav_menu_select(const NavMenu<Id>& menu, std::uint64_t index) {
    std::optional<Id> id;
    std::optional<std::string> title;
    {
        const auto ids = menu.row_ids->borrow();
        if (index >= ids->size()) return;
        id = (*ids)[index];
        const auto titles = menu.row_titles->borrow();
        if (index < titles->size()) title = (*titles)[index];
    }
    app_nav_publish_path(nav_id_text(*id), title ? std::optional<std::string_view>(*title) : std::nullopt);
    menu.selection.set(nav_id_selection(*id));
    if (!menu.gate_in_compact || *menu.mode->borrow() != 1 || !menu.gate) return;
    const SharedNavGate gate = menu.gate->get_untracked();
    if (!gate || gate->gate_open()) return;
    if (menu.gate_filter && !(*menu.gate_filter)(*id)) return;
    nav_node_send(menu.nav_node, {NavNodeUpdate::GateShown{true}});
}

template <class Id>
void nav_menu_reorder(const NavMenu<Id>& menu, const ReorderPolicy<Id>& policy, std::uint64_t from, std::uint64_t to) {
    std::optional<Id> moved;
    std::optional<Id> target;
    {
        const auto ids = menu.row_ids->borrow();
        if (from < ids->size()) moved = (*ids)[from];
        if (to < ids->size()) target = (*ids)[to];
    }
    if (!moved || !target) return;
    if (policy.mobility(*moved) == RowMobility::Fixed || policy.mobility(*target) == RowMobility::Fixed) return;
    policy.on_reorder(std::move(*moved), std::move(*target));
}

template <class Id>
void nav_menu_regroup(const NavMenu<Id>& menu, const RegroupPolicy<Id>& policy, const PieceEvent::ToolkitMixed& at) {
    const auto rows = nav_row_table_finish(untrack([&] { return nav_sidebar_rows_collect(*menu.registry); }));
    std::optional<std::size_t> before;
    if (at.c >= 0 && !std::isnan(at.c)) before = static_cast<std::size_t>(at.c);
    auto outcome = nav_regroup_rule(rows, policy.mobility, at.a, at.b, before);
    if (std::holds_alternative<typename RegroupMove<Id>::Move>(outcome.value)) policy.on_regroup(std::move(outcome));
}

}  // namespace detail

template <class Id>
NodeId NavMenu<Id>::build(NodeId parent) && {
    LayoutParams params;
    params.expands_horizontally = 1;
    params.expands_vertically = 1;
    std::vector<std::string> id_texts;
    id_texts.reserve(ids.size());
    for (const Id& id : ids) id_texts.emplace_back(nav_id_text(id));
    const NodeId node = app_mount_leaf_node(
        parent, "vuro.nav_menu",
        AnyBox(NavMenuItemsProps{selected_index, std::move(id_texts), std::move(columns), trailing_flag}), params, 0);
    *node_cell->borrow_mut() = node;
    detail::nav_menu_register_guard(node, *this);

    if (on_request) {
        auto last = std::make_shared<RefCell<std::optional<bool>>>();
        reactive_effect_new(
            [node, busy = busy, last] {
                const bool now = detail::nav_flag_read(busy);
                if (*last->borrow() == now) return;
                untrack([&] { detail::nav_menu_send_busy(node, now); });
                *last->borrow_mut() = now;
            },
            0);
        struct_handler_install(node, [node, busy = busy, action = *on_request](const PieceEvent& event) {
            if (!event.is<PieceEvent::ToolkitSignal>()) return;
            if (!piece_flag_read_untracked(busy)) action();
            detail::nav_menu_send_busy(node, piece_flag_read_untracked(busy));
        });
    }
    if (on_event) nav_forward_events_install(node, *on_event);

    auto state = std::make_shared<NavMenu<Id>>(std::move(*this));
    if (const auto* regroup = std::get_if<RegroupPolicy<Id>>(&state->moves.policy)) {
        struct_handler_install(node, [state, policy = *regroup](const PieceEvent& event) {
            if (const auto* at = event.get<PieceEvent::ToolkitMixed>()) detail::nav_menu_regroup(*state, policy, *at);
        });
    } else if (const auto* reorder = std::get_if<ReorderPolicy<Id>>(&state->moves.policy)) {
        struct_handler_install(node, [state, policy = *reorder](const PieceEvent& event) {
            if (const auto* pair = event.get<PieceEvent::ListPair>())
                detail::nav_menu_reorder(*state, policy, pair->a, pair->b);
        });
    }
    struct_handler_install(node, [state](const PieceEvent& event) {
        if (const auto* chosen = event.get<PieceEvent::ItemSelected>()) detail::nav_menu_select(*state, chosen->index);
    });
    return node;
}

// The menu's selection mirror: selects the item (none clears) without a
// selection event.
inline void nav_menu_select_index(NodeId menu, std::optional<std::uint32_t> index) {
    tree_update_prop(menu, AnyBox(NavMenuUpdate{NavMenuUpdate::Select{index}}));
    tree_settle();
}

}  // namespace vuro::pieces
