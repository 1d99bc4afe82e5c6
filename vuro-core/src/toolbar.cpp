/*
 * Holds toolbar registrations and carries changes between them, the per-host item lists and the
 * native bars. A registration lists items with the action ids handed out by
 * app_toolbar_action_register; a rebuild merges the registrations of a host and gives the items
 * native ids, with an alias from each native id back to its action. Structural changes go through
 * app_toolbar_schedule_rebuild, while single values are written straight into each copy:
 * registrations, host entries and the shown list. Callbacks and tree calls run after the table
 * borrows have ended, because they may come back into these functions.
 */
#include "vuro/core/toolbar.hpp"

#include <algorithm>
#include <unordered_set>

#include "toolbar_state.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

namespace detail {
namespace {
struct ToolbarStateTag {};
}  // namespace
ToolbarThreadState& toolbar_state() { return ThreadLocal<ToolbarThreadState, ToolbarStateTag>::get(); }
}  // namespace detail

using detail::toolbar_state;
using detail::ToolbarRegistration;

namespace {

// Prefers the node being built under, so a toolbar declared during a build lands in that window;
// outside a build it falls back to the tree's root.
NodeId build_parent_or_first_root() {
    if (const std::optional<NodeId> parent = tree_core_state().build_parent) return *parent;
    return tree_root_node();
}

// The update a user event implies; an activation implies none.
std::optional<ToolbarItemUpdate> implied_update(std::string id, const ToolbarEvent& event) {
    using U = ToolbarItemUpdate;
    return std::visit(Overloaded{
                          [&](const ToolbarEvent::TextChanged& e) -> std::optional<U> {
                              return U{std::move(id), U::Value{e.text}};
                          },
                          [](const ToolbarEvent::Activated&) -> std::optional<U> { return std::nullopt; },
                          [&](const ToolbarEvent::Toggled& e) -> std::optional<U> {
                              return U{std::move(id), U::Checked{e.checked}};
                          },
                          [&](const ToolbarEvent::Selected& e) -> std::optional<U> {
                              return U{std::move(id), U::Selected{e.index}};
                          },
                      },
                      event.value);
}

struct FoundItem {
    ToolbarTarget target;
    std::string id;
};

// Host entries first, then the others.
std::optional<FoundItem> find_bar_item(std::uint64_t native_id) {
    const auto hosts = toolbar_state().hosts.borrow();
    for (const bool want_host : {true, false}) {
        for (const detail::ToolbarHostEntry& entry : *hosts) {
            if ((entry.target.kind == ToolbarTarget::Kind::Host) != want_host) continue;
            for (const ToolbarItem& item : entry.items)
                if (item.action == native_id) return FoundItem{entry.target, item.id};
        }
    }
    return std::nullopt;
}

// Copies the host and item id out first, so the table is free when the tree is called. The shown
// list changes only if the tree accepts the value; otherwise the next rebuild still sees a
// difference to send.
void push_value_to_host(std::uint64_t native_id, const std::string& text) {
    std::optional<std::pair<NodeId, std::string>> target;
    {
        const auto hosts = toolbar_state().hosts.borrow();
        for (const detail::ToolbarHostEntry& entry : *hosts) {
            if (entry.target.kind != ToolbarTarget::Kind::Host) continue;
            for (const ToolbarItem& item : entry.items)
                if (item.action == native_id) {
                    target.emplace(entry.target.node, item.id);
                    break;
                }
            if (target) break;
        }
    }
    if (!target) return;
    ToolbarItemUpdate update{target->second, ToolbarItemUpdate::Value{text}};
    if (tree_apply_toolbar_update(target->first, update)) tree_toolbar_apply_update(target->first, update);
}

}  // namespace

NodeId app_toolbar_scope_host() {
    if (const std::optional<ToolbarScope> scope = tree_toolbar_scope_top()) return scope->host;
    return build_parent_or_first_root();
}

// Inside a scope the items belong to the scope's owner; outside one, the host itself is the owner.
// app_toolbar_apply_update later finds registrations by this same target.
ToolbarTarget app_toolbar_scope_owner() {
    if (const std::optional<ToolbarScope> scope = tree_toolbar_scope_top())
        return {ToolbarTarget::Kind::Owner, scope->owner};
    return {ToolbarTarget::Kind::Host, build_parent_or_first_root()};
}

// An empty predicate, the result outside a scope, counts as active in the rebuild.
ToolbarActive app_toolbar_scope_handle() {
    if (const std::optional<ToolbarScope> scope = tree_toolbar_scope_top()) return scope->active;
    return {};
}

std::uint8_t app_toolbar_scope_placement() {
    if (const std::optional<ToolbarScope> scope = tree_toolbar_scope_top()) return scope->placement;
    return 0;
}

NodeId app_current_root() { return build_parent_or_first_root(); }

SharedToolbarHostCell app_toolbar_host_cell_new(NodeId node) { return std::make_shared<ToolbarHostCell>(node); }

std::uint64_t app_toolbar_action_register(ToolbarAction action) {
    const std::uint64_t id = app_action_id_next();
    // Declared before the borrow so that it is destroyed after it. Destroying an old action may
    // run code that returns to this table.
    ToolbarAction displaced;  // released after the table
    auto actions = toolbar_state().actions.borrow_mut();
    displaced = std::exchange((*actions)[id], std::move(action));
    return id;
}

// Returns a copy, so the action can run without the table being borrowed and can even release
// itself while running.
std::optional<ToolbarAction> app_toolbar_action_lookup(std::uint64_t id) {
    const auto actions = toolbar_state().actions.borrow();
    const auto found = actions->find(id);
    if (found == actions->end()) return std::nullopt;
    return found->second;
}

// An id without an alias is returned unchanged, so a plain action id also works as an event id.
std::uint64_t app_toolbar_resolve_alias(std::uint64_t native_id) {
    const auto aliases = toolbar_state().aliases.borrow();
    const auto found = aliases->find(native_id);
    return found != aliases->end() ? found->second : native_id;
}

// Call this after the items have left their registration, or they would still count as listed and
// nothing would be released. An action that another registration still lists is kept. The same
// check protects app_toolbar_set_titles: it puts the same action ids back under new titles, so the
// old copies release nothing.
void app_toolbar_release_actions(const std::vector<ToolbarItem>& items) {
    std::unordered_set<std::uint64_t> still_listed;
    {
        const auto registrations = toolbar_state().registrations.borrow();
        for (const auto& [id, registration] : *registrations)
            for (const ToolbarItem& item : registration.items) still_listed.insert(item.action);
    }
    for (const ToolbarItem& item : items) {
        // Zero marks an item without an action.
        if (item.action == 0 || still_listed.contains(item.action)) continue;
        // Lives outside the inner block, so the action is destroyed only after the borrow has
        // ended.
        std::optional<ToolbarAction> released;
        {
            auto actions = toolbar_state().actions.borrow_mut();
            if (const auto found = actions->find(item.action); found != actions->end()) {
                released = std::move(found->second);
                actions->erase(found);
            }
        }
        if (std::holds_alternative<ToolbarButton>(item.kind) || std::holds_alternative<ToolbarMenu>(item.kind))
            app_menu_action_remove(item.action);
    }
}

// Takes the host from the current scope and a host cell from the reactive context if there is one.
// Ids come from a counter and are not reused, so a stale id given to the replace or unregister
// functions finds nothing and is ignored.
std::uint64_t app_toolbar_register(const ToolbarTarget& owner, std::vector<ToolbarItem> items, ToolbarActive active) {
    detail::ToolbarThreadState& state = toolbar_state();
    const std::uint64_t id = state.next_registration++;
    ToolbarRegistration registration;
    registration.items = std::move(items);
    registration.host = app_toolbar_scope_host();
    registration.id = id;
    registration.host_cell = use_context<SharedToolbarHostCell>(reactive_current_owner()).value_or(nullptr);
    registration.active = std::move(active);
    registration.owner = owner;
    state.registrations.borrow_mut()->insert_or_assign(id, std::move(registration));
    app_toolbar_schedule_rebuild();
    return id;
}

std::uint64_t app_toolbar_register_always(const ToolbarTarget& owner, std::vector<ToolbarItem> items) {
    return app_toolbar_register(owner, std::move(items), {});
}

void app_toolbar_replace_items(std::uint64_t registration, std::vector<ToolbarItem> items) {
    std::vector<ToolbarItem> old;
    {
        auto registrations = toolbar_state().registrations.borrow_mut();
        const auto found = registrations->find(registration);
        if (found == registrations->end()) return;
        // The swap comes before the release below, so actions present in both the old and the new
        // list survive.
        old = std::exchange(found->second.items, std::move(items));
    }
    app_toolbar_release_actions(old);
    app_toolbar_schedule_rebuild();
}

// Pairs items and titles by position up to the shorter list: with three items and two titles, the
// third keeps its title. The changed copy goes through app_toolbar_replace_items, which schedules
// the rebuild.
void app_toolbar_set_titles(std::uint64_t registration,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& titles) {
    std::vector<ToolbarItem> items;
    {
        const auto registrations = toolbar_state().registrations.borrow();
        const auto found = registrations->find(registration);
        if (found == registrations->end()) return;
        items = found->second.items;
    }
    const std::size_t n = std::min(items.size(), titles.size());
    for (std::size_t i = 0; i < n; ++i) {
        items[i].title = titles[i].first;
        items[i].subtitle = titles[i].second;
    }
    app_toolbar_replace_items(registration, std::move(items));
}

void app_toolbar_unregister(std::uint64_t registration) {
    std::optional<ToolbarRegistration> removed;
    {
        auto registrations = toolbar_state().registrations.borrow_mut();
        const auto found = registrations->find(registration);
        if (found == registrations->end()) return;
        // Moved out before the erase, so that the items, predicate and cell are destroyed with no
        // borrow held.
        removed = std::move(found->second);
        registrations->erase(found);
    }
    removed->host_cell.reset();
    removed->active = {};
    app_toolbar_release_actions(removed->items);
    app_toolbar_schedule_rebuild();
}

void app_toolbar_set_host(ToolbarHostCell& cell, NodeId node) {
    // exchange returns the previous node, so setting the same one again costs no rebuild.
    if (std::exchange(cell.node, node) == node) return;
    app_toolbar_schedule_rebuild();
}

// Changes one value without a rebuild. The registrations must change too, or the next rebuild
// would merge the old value back in. With no registration for this owner there is no host, and
// nothing is sent.
void app_toolbar_apply_update(const ToolbarTarget& owner, ToolbarItemUpdate update) {
    std::optional<NodeId> host;
    {
        auto registrations = toolbar_state().registrations.borrow_mut();
        for (auto& [id, registration] : *registrations) {
            if (!(registration.owner == owner)) continue;
            spec_toolbar_items_apply(update, registration.items);
            // When several registrations match, the last one visited decides the host.
            host = registration.effective_host();
        }
    }
    if (!host) return;
    {
        auto hosts = toolbar_state().hosts.borrow_mut();
        for (detail::ToolbarHostEntry& entry : *hosts) {
            if (entry.target != ToolbarTarget{ToolbarTarget::Kind::Host, *host}) continue;
            spec_toolbar_items_apply(update, entry.items);
            break;
        }
    }
    // The shown list records what the native bar displays, so it follows only an accepted update.
    if (tree_apply_toolbar_update(*host, update)) tree_toolbar_apply_update(*host, update);
}

// Records what the user did, then runs the action. The native control has already changed, so the
// update is written to the copies and not sent back to the tree; without it the next rebuild would
// compare against an outdated value and undo the input.
void app_toolbar_item_event(std::uint64_t native_id, const ToolbarEvent& event) {
    if (const std::optional<FoundItem> found = find_bar_item(native_id)) {
        if (const std::optional<ToolbarItemUpdate> update = implied_update(found->id, event)) {
            const bool by_owner = found->target.kind == ToolbarTarget::Kind::Owner;
            {
                auto registrations = toolbar_state().registrations.borrow_mut();
                for (auto& [id, registration] : *registrations) {
                    const bool addressed = by_owner ? registration.owner == found->target
                                                    : registration.effective_host() == found->target.node;
                    if (addressed) spec_toolbar_items_apply(*update, registration.items);
                }
            }
            {
                auto hosts = toolbar_state().hosts.borrow_mut();
                for (detail::ToolbarHostEntry& entry : *hosts)
                    if (entry.target == found->target) {
                        spec_toolbar_items_apply(*update, entry.items);
                        break;
                    }
            }
            if (!by_owner) tree_toolbar_apply_update(found->target.node, *update);
        }
    }
    // This step does not depend on the item being found above, so commands nested in menus reach
    // their action here. The batch groups the reactive writes the action makes.
    const std::optional<ToolbarAction> action = app_toolbar_action_lookup(app_toolbar_resolve_alias(native_id));
    if (action) reactive_batch([&] { (*action)(event); });
}

// Nobody typed scripted text into the native field, so it is pushed there first. Other event kinds
// are handled like a user's.
void app_toolbar_script_event(std::uint64_t native_id, const ToolbarEvent& event) {
    if (const auto* changed = std::get_if<ToolbarEvent::TextChanged>(&event.value))
        push_value_to_host(native_id, changed->text);
    app_toolbar_item_event(native_id, event);
}

bool app_sidebar_toggle(NodeId node) { return tree_toggle_sidebar(node); }

void tree_toolbar_apply_update(NodeId host, const ToolbarItemUpdate& update) {
    auto shown = toolbar_state().shown.borrow_mut();
    const auto found = shown->find(host);
    if (found != shown->end()) spec_toolbar_items_apply(update, found->second);
}

void app_toolbar_install_turn_service() {
    tree_set_turn_service(TurnService::ToolbarItem, [](PendingAction pending) {
        const auto* item = pending.event.get<PieceEvent::ToolbarItemEvent>();
        if (item == nullptr) return;
        const ToolbarEvent event = std::visit(
            Overloaded{
                [](const PieceEvent::ToolbarItemEvent::Press&) { return ToolbarEvent{ToolbarEvent::Activated{}}; },
                [](const std::string& text) { return ToolbarEvent{ToolbarEvent::TextChanged{text}}; },
                [](bool checked) { return ToolbarEvent{ToolbarEvent::Toggled{checked}}; },
                [](std::uint64_t index) { return ToolbarEvent{ToolbarEvent::Selected{index}}; },
            },
            item->value);
        app_toolbar_item_event(item->item_key, event);
    });
}

// Drops what is stored for a host that goes away, in an order that matters: registrations leave
// the table first, then their actions can be released. No rebuild is scheduled, since the host has
// no bar left to update.
void app_toolbar_forget_host(NodeId node) {
    detail::ToolbarThreadState& state = toolbar_state();
    std::vector<ToolbarItem> collected;
    {
        auto registrations = state.registrations.borrow_mut();
        for (auto it = registrations->begin(); it != registrations->end();) {
            if (it->second.effective_host() != node) {
                ++it;
                continue;
            }
            std::ranges::move(it->second.items, std::back_inserter(collected));
            it = registrations->erase(it);
        }
    }
    app_toolbar_release_actions(collected);
    std::erase_if(*state.hosts.borrow_mut(), [&](const detail::ToolbarHostEntry& entry) {
        return entry.target == ToolbarTarget{ToolbarTarget::Kind::Host, node};
    });
    state.shown.borrow_mut()->erase(node);
    std::vector<std::uint64_t> forgotten;
    {
        auto native_ids = state.native_ids.borrow_mut();
        for (auto it = native_ids->begin(); it != native_ids->end();) {
            // Native ids are keyed by host and item key, aliases by native id alone, so the ids
            // are collected here to find the aliases to erase.
            if (it->first.first != node.pack()) {
                ++it;
                continue;
            }
            forgotten.push_back(it->second);
            it = native_ids->erase(it);
        }
    }
    auto aliases = state.aliases.borrow_mut();
    for (std::uint64_t id : forgotten) aliases->erase(id);
}

// The items carry native ids in their action field, which app_toolbar_script_event accepts.
std::vector<ToolbarItem> app_toolbar_snapshot_items() {
    std::vector<ToolbarItem> items;
    const auto hosts = toolbar_state().hosts.borrow();
    for (const detail::ToolbarHostEntry& entry : *hosts)
        items.insert(items.end(), entry.items.begin(), entry.items.end());
    return items;
}

}  // namespace vuro
