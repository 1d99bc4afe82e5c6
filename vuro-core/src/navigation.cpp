/*
 * Chooses which registered back handler answers a system back and tells the tree whether a handler
 * would answer at all. Registering appends to a list in the core state, and dispatch ranks a
 * snapshot of that list and runs at most one action. Registration and system back both end in a
 * sync, which compares the result with the last value reported to the tree. The file also passes
 * saved navigation state to an installed store and resets the navigation state.
 */
#include "vuro/core/navigation.hpp"

#include <algorithm>
#include <utility>

#include "vuro/base/log.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {

namespace {

constexpr std::string_view kNavTarget = "vuro_core::nav";

NavigationState& nav() { return tree_core_state().navigation; }

// Handlers are stored oldest first, hence the reversal. Copying the shared pointers ends the
// borrow before handler code runs and keeps each handler alive meanwhile.
std::vector<SharedBackHandler> newest_first() {
    std::vector<SharedBackHandler> handlers;
    for (const auto& [id, handler] : *nav().back_handlers.borrow()) handlers.push_back(handler);
    std::ranges::reverse(handlers);
    return handlers;
}

bool qualifies(const BackHandler& handler) { return handler.active() && handler.enabled(); }

// Ancestors of each handler's node; all 0 while the tree is missing or busy.
std::vector<std::size_t> depths_of(const std::vector<SharedBackHandler>& handlers) {
    std::vector<NodeId> nodes;
    nodes.reserve(handlers.size());
    for (const SharedBackHandler& handler : handlers) nodes.push_back(handler->node);
    std::vector<std::size_t> depths(handlers.size(), 0);
    try_with_tree([&](TreeHost& tree) {
        depths = app_nav_item_depths(nodes, [&](NodeId node) { return tree.parent_of(node); });
    });
    return depths;
}

}  // namespace

std::uint64_t app_nav_register_back_handler(BackHandler handler) {
    const std::uint64_t id = nav().next_id++;
    nav().back_handlers.borrow_mut()->emplace_back(id, std::make_shared<const BackHandler>(std::move(handler)));
    app_nav_sync_system_back();
    return id;
}

// Ranks by higher priority, then greater depth, then newest. Given A (priority 0, depth 3), B
// (priority 1, depth 1) and C (priority 1, depth 4), the order is C, B, A, and the first that is
// active and enabled wins. The sort must be stable, or equal handlers would lose their
// newest-first order.
bool app_nav_dispatch_system_back() {
    const std::vector<SharedBackHandler> handlers = newest_first();
    if (handlers.empty()) return false;
    const std::vector<std::size_t> depths = depths_of(handlers);
    std::vector<std::pair<std::size_t, SharedBackHandler>> ranked;
    for (std::size_t index = 0; index < handlers.size(); ++index) ranked.emplace_back(depths[index], handlers[index]);
    SharedBackHandler chosen;
    // Untracked, so reading priorities and enabled states does not subscribe a surrounding effect
    // to them.
    untrack([&] {
        std::vector<std::tuple<std::uint64_t, std::size_t, SharedBackHandler>> keyed;
        for (auto& [depth, handler] : ranked) keyed.emplace_back(handler->priority(), depth, handler);
        std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
            if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) > std::get<0>(b);
            return std::get<1>(a) > std::get<1>(b);
        });
        for (const auto& [priority, depth, handler] : keyed) {
            if (qualifies(*handler)) {
                chosen = handler;
                break;
            }
        }
    });
    if (!chosen) return false;
    // Runs with no borrow of the handler list held, so the action may register handlers itself.
    chosen->action();
    return true;
}

void app_nav_system_back() {
    if (!app_nav_dispatch_system_back()) {
        log_debug(kNavTarget, "vuro: system back with no enabled handler; releasing it");
        nav().back_enabled = true;  // so that the sync below reports the change
    }
    app_nav_sync_system_back();
}

void app_nav_install_system_back_service() {
    tree_set_turn_service(TurnService::SystemBack, [](PendingAction) { app_nav_system_back(); });
}

// back_enabled is the last value given to the tree. It changes only after the tree call, so a sync
// that finds no tree leaves it alone and a later one tries again.
void app_nav_sync_system_back() {
    const std::vector<SharedBackHandler> handlers = newest_first();
    const bool enabled =
        untrack([&] { return std::ranges::any_of(handlers, [](const auto& handler) { return qualifies(*handler); }); });
    if (enabled == nav().back_enabled) return;
    CoreThreadState& state = tree_core_state();
    // A borrowed tree cannot be entered now. The deferred call works out `enabled` afresh, since
    // handlers may change before it runs.
    if (state.tree.is_borrowed()) {
        tree_run_or_defer([] { app_nav_sync_system_back(); });
        return;
    }
    if (!tree_is_installed()) return;
    with_tree([&](TreeHost& tree) { tree.set_system_back_enabled(enabled); });
    nav().back_enabled = enabled;
}

void app_nav_state_store_install(std::shared_ptr<NavStateStore> store) { nav().store.replace(std::move(store)); }

bool app_nav_state_store_installed() { return *nav().store.borrow() != nullptr; }

std::optional<std::string> app_nav_state_load(std::string_view key) {
    // The pointer is copied so that the borrow ends before the store's own code runs.
    const std::shared_ptr<NavStateStore> store = *nav().store.borrow();
    if (!store) return std::nullopt;
    return store->load(key);
}

void app_nav_state_save(std::string_view key, std::string_view value) {
    const std::shared_ptr<NavStateStore> store = *nav().store.borrow();
    if (store) store->save(key, value);
}

// Ids start again at 1, so an id from before the reset can be handed out again. The installed
// store is kept, and the tree is not told about the cleared flag.
void app_nav_reset() {
    NavigationState& state = nav();
    state.routes.borrow_mut()->clear();
    state.fallbacks.borrow_mut()->clear();
    state.next_id = 1;
    state.back_handlers.borrow_mut()->clear();
    state.back_enabled = false;
    state.pending.borrow_mut()->clear();
    state.query.replace(std::make_shared<const QueryPairs>());
}

}  // namespace vuro
