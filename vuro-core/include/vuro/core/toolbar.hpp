// The toolbar model of the user-interface thread. Pieces anywhere in the
// interface contribute items to the bar of a host node (the window's content
// root, or the host an enclosing container names); each contribution is a
// registration. Every change schedules a rebuild that merges the
// registrations into one bar per host and brings each native bar up to date
// with as few backend calls as it can.
//
// Items carry action ids. The rebuild replaces them with native ids that stay
// the same for one (host, item key) across rebuilds; an alias leads from a
// native id back to the action id. No table is borrowed while an action, a
// tree-host call or the rebuild runs, so each may re-enter any operation here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro {

// Who a registration belongs to: the host node itself, or the owner node of
// an enclosing toolbar scope.
struct ToolbarTarget {
    enum class Kind : std::uint32_t { Host = 0, Owner = 1 };
    Kind kind = Kind::Host;
    NodeId node;
    friend bool operator==(const ToolbarTarget&, const ToolbarTarget&) = default;
};

// The node a container's descendants contribute to; provided to them as a
// reactive context and moved with `app_toolbar_set_host`.
struct ToolbarHostCell {
    NodeId node;
};
using SharedToolbarHostCell = std::shared_ptr<ToolbarHostCell>;

using ToolbarActive = SharedFn<bool()>;

// What the backend reports for one item.
struct ToolbarEvent {
    struct TextChanged {
        std::string text;
    };
    struct Activated {
        std::string text;
    };  // a field's submitted text; empty for a button
    struct Toggled {
        bool checked = false;
    };
    struct Selected {
        std::uint64_t index = 0;
    };
    std::variant<TextChanged, Activated, Toggled, Selected> value;
};
using ToolbarAction = SharedFn<void(const ToolbarEvent&)>;

// Scope and root queries.
// The innermost scope's host; else the current build parent; else the first root.
NodeId app_toolbar_scope_host();
// Owner of the innermost scope's owner; else Host of the build parent or first root.
ToolbarTarget app_toolbar_scope_owner();
ToolbarActive app_toolbar_scope_handle();
std::uint8_t app_toolbar_scope_placement();
NodeId app_current_root();
SharedToolbarHostCell app_toolbar_host_cell_new(NodeId node);

// Actions, from the counter menu actions share.
std::uint64_t app_toolbar_action_register(ToolbarAction action);
std::optional<ToolbarAction> app_toolbar_action_lookup(std::uint64_t id);
// The action id a native id stands for; the id itself without an alias.
std::uint64_t app_toolbar_resolve_alias(std::uint64_t native_id);
// Removes the actions of the items that no remaining registration lists.
void app_toolbar_release_actions(const std::vector<ToolbarItem>& items);

// Registrations; each change schedules a rebuild. Changes addressed to a
// registration that is gone do nothing.
std::uint64_t app_toolbar_register(const ToolbarTarget& owner, std::vector<ToolbarItem> items, ToolbarActive active);
std::uint64_t app_toolbar_register_always(const ToolbarTarget& owner, std::vector<ToolbarItem> items);
void app_toolbar_replace_items(std::uint64_t registration, std::vector<ToolbarItem> items);
// Titles and subtitles of the first items, as many as both lists hold.
void app_toolbar_set_titles(std::uint64_t registration,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& titles);
void app_toolbar_unregister(std::uint64_t registration);
void app_toolbar_set_host(ToolbarHostCell& cell, NodeId node);

// A programmatic change to the items of the owner's registrations, pushed
// to the backend when a registration matched.
void app_toolbar_apply_update(const ToolbarTarget& owner, ToolbarItemUpdate update);
// A user event from the backend: the stored items follow what the control
// already shows, then the action runs (also when no bar holds the id).
void app_toolbar_item_event(std::uint64_t native_id, const ToolbarEvent& event);
// Automation's form: a text change is pushed to the backend first.
void app_toolbar_script_event(std::uint64_t native_id, const ToolbarEvent& event);
// Applies the update to the host's shown list; nothing when it has none.
void tree_toolbar_apply_update(NodeId host, const ToolbarItemUpdate& update);
// Routes queued toolbar events of the tree driver to `app_toolbar_item_event`.
void app_toolbar_install_turn_service();
// The sidebar toggle item's action: opens or closes the sidebar of the
// navigation view at `node`; whether the platform toggled one.
bool app_sidebar_toggle(NodeId node);

// Forgets a torn-down window's registrations, bar, native ids and aliases;
// schedules nothing.
void app_toolbar_forget_host(NodeId node);
// Copies of every item of every host's bar, in table order (native ids).
std::vector<ToolbarItem> app_toolbar_snapshot_items();

// The rebuild.
// Rebuilds now, or at the end of the running batch or drain; a request while
// one is pending is absorbed.
void app_toolbar_schedule_rebuild();
// Re-entry only asks for one more pass.
void app_toolbar_rebuild();
// The stable native id of (host, key), made on first use.
std::uint64_t app_toolbar_native_id(NodeId host, const std::string& key);
// Gives the commands of a menu item their native ids under keys "prefix/n",
// submenus extending the key; appends each id to `in_use`.
void app_toolbar_assign_menu_ids(NodeId host, const std::string& prefix, std::vector<MenuItem>& items,
                                 std::vector<std::uint64_t>& in_use);
// Drops the aliases of the host's native ids outside `in_use`; the ids stay.
void app_toolbar_prune_aliases(NodeId host, const std::unordered_set<std::uint64_t>& in_use);

// Item-list operations.
// Keeps the first item of each id, warning once per dropped item.
std::vector<ToolbarItem> app_toolbar_items_dedupe(std::vector<ToolbarItem> items);
// The item with its changeable state reset; equal shapes differ only in
// what an update can change.
ToolbarItem app_toolbar_item_shape(const ToolbarItem& item);
// The placement's rank in a bar: Leading, Content, Automatic, Primary, then
// Secondary and Overflow together.
std::uint8_t app_toolbar_placement_rank(ToolbarPlacement placement);

}  // namespace vuro
