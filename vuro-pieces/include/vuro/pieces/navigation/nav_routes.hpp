// A sidebar's route registry: the page builders of its fixed rows (set once),
// those of its dynamic rows (registered at every collection, never removed)
// and an optional fallback. A fixed row's builder wins over a dynamic one for
// the same route, and both win over the fallback. No borrow is held while a
// builder runs, so a builder may collect rows or ask the registry again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/pieces/navigation/sidebar_row.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

using RouteBuilders = std::unordered_map<std::string, PageBuilder>;

template <class Id>
struct NavRoutes {
    RouteBuilders static_builders;
    std::shared_ptr<const std::vector<SidebarEntry<Id>>> entries;
    RefCell<RouteBuilders> shared_builders;
    std::optional<SharedFn<BoxedPiece(const Id&)>> fallback;
};

template <class Id>
using SharedNavRoutes = std::shared_ptr<NavRoutes<Id>>;

// Takes a sidebar's declared entries: fixed rows give up their builders to
// the registry (the later of two rows with one id wins).
template <class Id>
SharedNavRoutes<Id> nav_routes_make(
    std::vector<SidebarEntry<Id>> entries,
    std::type_identity_t<std::optional<SharedFn<BoxedPiece(const Id&)>>> fallback = std::nullopt) {
    auto routes = std::make_shared<NavRoutes<Id>>();
    for (auto& entry : entries) {
        if (auto* row = std::get_if<SidebarRow<Id>>(&entry.value); row && row->page) {
            routes->static_builders.insert_or_assign(std::string(nav_id_text(row->id)), std::move(*row->page));
            row->page.reset();
        }
    }
    routes->entries = std::make_shared<const std::vector<SidebarEntry<Id>>>(std::move(entries));
    routes->fallback = std::move(fallback);
    return routes;
}

// Mounts an empty layout node that measures zero by zero.
BoxedPiece nav_empty_page();

template <class Id>
BoxedPiece nav_route_page_build(const NavRoutes<Id>& routes, const Id& route) {
    const std::string key(nav_id_text(route));
    std::optional<PageBuilder> dynamic;
    {
        auto builders = routes.shared_builders.borrow();
        if (auto it = builders->find(key); it != builders->end()) dynamic = it->second;
    }
    if (auto it = routes.static_builders.find(key); it != routes.static_builders.end()) {
        const PageBuilder builder = it->second;
        return builder();
    }
    if (dynamic) return (*dynamic)();
    if (routes.fallback) return (*routes.fallback)(route);
    return nav_empty_page();
}

// Dynamic sources are asked untracked, every time.
template <class Id>
bool nav_route_flag(const NavRoutes<Id>& routes, std::string_view route) {
    for (const auto& entry : *routes.entries) {
        if (const auto* row = std::get_if<SidebarRow<Id>>(&entry.value)) {
            if (row->route_flag && nav_id_text(row->id) == route) return true;
        } else {
            const auto& source = std::get<SidebarSource<Id>>(entry.value);
            const auto rows = untrack([&] { return source(); });
            for (const auto& r : rows)
                if (r.route_flag && nav_id_text(r.id) == route) return true;
        }
    }
    return false;
}

// Fixed rows only; a dynamic text shares its function.
template <class Id>
std::optional<PieceText> nav_route_title(const NavRoutes<Id>& routes, std::string_view route) {
    for (const auto& entry : *routes.entries)
        if (const auto* row = std::get_if<SidebarRow<Id>>(&entry.value); row && nav_id_text(row->id) == route)
            return struct_piece_text_clone(row->title);
    return std::nullopt;
}

}  // namespace vuro::pieces
