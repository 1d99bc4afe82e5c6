/*
 * Keeps a per-thread table from numeric action ids to the callbacks behind menu commands, along
 * with the last installed menu model and the handlers for edit and undo commands. A callback is
 * registered under an id, the id travels in a menu item, and invoking it looks the callback up and
 * runs it in a reactive batch. Installing a bar first adds the standard commands. If the structure
 * equals the installed one, the new callbacks move under the ids already in use; otherwise stale
 * ids are dropped and the items go to the tree. An id has meaning just on the thread that
 * registered it.
 */
#include "vuro/core/menu_actions.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <utility>

#include "vuro/base/log.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/menu.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

namespace {

constexpr std::string_view kMenuTarget = "vuro_core::menu";

struct MenuThreadState {
    RefCell<std::unordered_map<std::uint64_t, MenuAction>> actions;
    // Starts at 1 because 0 stands for "no action" in commands and in the id slots below.
    std::uint64_t next_id = 1;
    RefCell<std::vector<MenuItem>> model;
    // Action ids of the bar at its last structural install. The next such install compares against
    // them to find callbacks that can go.
    RefCell<std::vector<std::uint64_t>> used_ids;
    std::uint64_t about = 0, preferences = 0, check_for_updates = 0, new_window = 0;
    // Filled on first use and indexed by the command number, 0 to 3 here and 0 to 1 for
    // undo_actions.
    std::array<std::uint64_t, 4> edit_actions{};
    std::array<std::uint64_t, 2> undo_actions{};
    RefCell<SharedFn<void(std::uint8_t)>> edit_handler;
    RefCell<SharedFn<void(std::uint8_t)>> undo_handler;
};
struct MenuActionsTag {};
using MenuActionsCell = ThreadLocal<MenuThreadState, MenuActionsTag>;

MenuThreadState& menus() { return MenuActionsCell::get(); }

// Roles without a slot give null, which app_menu_standard_id turns into 0 and
// app_menu_set_standard_id ignores.
std::uint64_t* standard_slot(MenuRole role) {
    MenuThreadState& state = menus();
    switch (role) {
        case MenuRole::About: return &state.about;
        case MenuRole::Preferences: return &state.preferences;
        case MenuRole::CheckForUpdates: return &state.check_for_updates;
        case MenuRole::NewWindow: return &state.new_window;
        default: return nullptr;
    }
}

MenuItem standard_command(MenuRole role, std::uint64_t action, std::optional<MenuShortcut> shortcut = std::nullopt) {
    MenuItem::Command command;
    command.shortcut = std::move(shortcut);
    command.action = action;
    command.role = role;
    return MenuItem{std::move(command)};
}

// Depth first, the first command of the role.
MenuItem::Command* find_role(std::vector<MenuItem>& items, MenuRole role) {
    for (MenuItem& item : items) {
        if (auto* command = std::get_if<MenuItem::Command>(&item.value)) {
            if (command->role == role) return command;
        } else if (auto* submenu = std::get_if<MenuItem::Submenu>(&item.value)) {
            if (MenuItem::Command* found = find_role(submenu->children, role)) return found;
        }
    }
    return nullptr;
}

// Gives every command of the role without an action the id; answers whether
// the role occurs at all.
bool bind_role(std::vector<MenuItem>& items, MenuRole role, std::uint64_t id) {
    bool present = false;
    for (MenuItem& item : items) {
        if (auto* command = std::get_if<MenuItem::Command>(&item.value)) {
            if (command->role != role) continue;
            present = true;
            if (command->action == 0) command->action = id;
        } else if (auto* submenu = std::get_if<MenuItem::Submenu>(&item.value)) {
            // The recursive call stands on the left of ||, so an earlier match can't short-circuit
            // it and leave later submenus unbound.
            present = bind_role(submenu->children, role, id) || present;
        }
    }
    return present;
}

// Needs a preferences id to do anything. An existing Preferences command keeps an action of its
// own and takes the id if it has none. Otherwise the command goes after a separator at the end of
// the first submenu, or at top level when there is no submenu.
void add_preferences(std::vector<MenuItem>& menus_in) {
    const std::uint64_t id = menus().preferences;
    if (id == 0) return;
    if (MenuItem::Command* existing = find_role(menus_in, MenuRole::Preferences)) {
        if (existing->action == 0) existing->action = id;
        return;
    }
    MenuItem command = standard_command(MenuRole::Preferences, id, MenuShortcut{",", true, false, false, false});
    for (MenuItem& item : menus_in) {
        if (auto* submenu = std::get_if<MenuItem::Submenu>(&item.value)) {
            submenu->children.push_back(MenuItem{MenuItem::Separator{}});
            submenu->children.push_back(std::move(command));
            return;
        }
    }
    menus_in.push_back(std::move(command));
}

void add_help_commands(std::vector<MenuItem>& menus_in) {
    const std::uint64_t about = menus().about;
    const std::uint64_t updates = menus().check_for_updates;
    if (about == 0 && updates == 0) return;
    // If one of the two ids is 0, binding it changes nothing, but the call still tells whether the
    // role occurs.
    const bool has_about = bind_role(menus_in, MenuRole::About, about);
    const bool has_updates = bind_role(menus_in, MenuRole::CheckForUpdates, updates);
    std::vector<MenuItem> extra;
    if (about != 0 && !has_about) extra.push_back(standard_command(MenuRole::About, about));
    if (updates != 0 && !has_updates) extra.push_back(standard_command(MenuRole::CheckForUpdates, updates));
    if (extra.empty()) return;
    const std::string help_title = l10n_framework_text("vuro_help");
    for (MenuItem& item : menus_in) {
        auto* submenu = std::get_if<MenuItem::Submenu>(&item.value);
        if (submenu == nullptr) continue;
        // A Help menu is known by its tag or by the exact framework title; an untagged menu
        // compares unequal to Help and falls through to the title test.
        if (submenu->kind != StandardMenu::Help && submenu->title != help_title) continue;
        std::ranges::move(extra, std::back_inserter(submenu->children));
        return;
    }
    // No Help menu of the application's: the composed bar's default Help
    // menu shows these commands.
}

// Same structure: the new closures move under the ids the native bar holds.
void adopt_installed_ids(std::vector<MenuItem>& fresh, const std::vector<MenuItem>& installed) {
    // The shorter length bounds the walk, so both indexes stay in range even if the lists differ
    // in size.
    const std::size_t n = std::min(fresh.size(), installed.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto* command = std::get_if<MenuItem::Command>(&fresh[i].value);
        const auto* old_command = std::get_if<MenuItem::Command>(&installed[i].value);
        if (command != nullptr && old_command != nullptr) {
            if (command->action == old_command->action) continue;
            // If the new item carries 12 and the installed one 5, the callback under 12 moves to
            // 5, replaces the old one there, and the item then carries 5. With 0 on either side
            // there is no pair of callbacks to swap.
            if (command->action != 0 && old_command->action != 0)
                app_menu_action_rekey(command->action, old_command->action);
            command->action = old_command->action;
            continue;
        }
        auto* submenu = std::get_if<MenuItem::Submenu>(&fresh[i].value);
        const auto* old_submenu = std::get_if<MenuItem::Submenu>(&installed[i].value);
        if (submenu != nullptr && old_submenu != nullptr) adopt_installed_ids(submenu->children, old_submenu->children);
    }
}

// Ids that must outlive a bar change because slots still hold them: removing their callbacks would
// leave later users with an id that does nothing. Asking for the undo and edit ids registers them
// if they don't exist yet. Unset slots add a 0, which matches no collected id.
std::vector<std::uint64_t> standard_ids() {
    std::vector<std::uint64_t> ids = {menus().preferences, menus().about, menus().check_for_updates,
                                      menus().new_window};
    for (std::uint8_t i = 0; i < 2; ++i) ids.push_back(app_undo_redo_action(i));
    for (std::uint8_t i = 0; i < 4; ++i) ids.push_back(app_edit_command_action(i));
    return ids;
}

// The factory runs once, while the slot is 0; later calls return the same id.
std::uint64_t cached_action(std::uint64_t& slot, OnceFn<MenuAction()> make) {
    if (slot == 0) slot = app_menu_action_register(make());
    return slot;
}

}  // namespace

std::uint64_t app_action_id_next() {
    MenuThreadState& state = menus();
    const std::uint64_t id = state.next_id;
    // After the largest 64-bit value the counter goes back to 1, so 0 is not handed out.
    state.next_id = id == std::numeric_limits<std::uint64_t>::max() ? 1 : id + 1;
    return id;
}

std::uint64_t app_menu_action_register(MenuAction action) {
    const std::uint64_t id = app_action_id_next();
    app_menu_action_insert(id, std::move(action));
    return id;
}

// Ties the callback to the current reactive owner, whose cleanup removes it. With no live owner
// the callback stays until it is removed by id.
std::uint64_t app_menu_action_register_scoped(MenuAction action) {
    const std::uint64_t id = app_menu_action_register(std::move(action));
    const OwnerKey owner = reactive_current_owner();
    if (reactive_owner_alive(owner)) on_cleanup(owner, [id] { app_menu_action_remove(id); });
    return id;
}

// Returns a copy so that the borrow ends before the caller runs the action, which may itself
// register or remove actions.
std::optional<MenuAction> app_menu_action_lookup(std::uint64_t id) {
    const auto actions = menus().actions.borrow();
    const auto found = actions->find(id);
    if (found == actions->end()) return std::nullopt;
    return found->second;
}

std::optional<MenuAction> app_menu_action_insert(std::uint64_t id, MenuAction action) {
    std::optional<MenuAction> displaced;
    auto actions = menus().actions.borrow_mut();
    // The table gets a copy here, so the parameter is still intact for the exchange when the id is
    // taken. The displaced callback goes back to the caller and is destroyed after the borrow has
    // ended.
    auto [slot, inserted] = actions->try_emplace(id, action);
    if (!inserted) displaced = std::exchange(slot->second, std::move(action));
    return displaced;
}

void app_menu_action_remove(std::uint64_t id) {
    // Locals are destroyed in reverse order, so the borrow ends first and a destructor among the
    // captures can use the table again.
    std::optional<MenuAction> removed;  // released after the table
    auto actions = menus().actions.borrow_mut();
    const auto found = actions->find(id);
    if (found == actions->end()) return;
    removed = std::move(found->second);
    actions->erase(found);
}

void app_menu_actions_remove_all(std::vector<std::uint64_t> ids) {
    for (std::uint64_t id : ids) app_menu_action_remove(id);
}

void app_menu_action_rekey(std::uint64_t from, std::uint64_t to) {
    std::optional<MenuAction> moved;
    {
        // The inner block ends this borrow before app_menu_action_insert takes its own. When two
        // commands share an id, the second call finds nothing under it and returns.
        auto actions = menus().actions.borrow_mut();
        const auto found = actions->find(from);
        if (found == actions->end()) return;
        moved = std::move(found->second);
        actions->erase(found);
    }
    app_menu_action_insert(to, std::move(*moved));
}

void app_menu_action_invoke(std::uint64_t id) {
    const std::uint64_t resolved = app_toolbar_resolve_alias(id);
    // The lookup copies the callback, which therefore lives to the end of the call even if it
    // removes its own id while running.
    const std::optional<MenuAction> action = app_menu_action_lookup(resolved);
    if (!action) {
        if (log_enabled(Level::Warn))
            log_warn(kMenuTarget,
                     "menu action {} has no handler — the build that registered it was disposed and whatever is still "
                     "wired to it (an app menu, a context menu, a nav-bar action) was not updated. The native side "
                     "needs the NEW id.",
                     resolved);
        return;
    }
    reactive_batch([&] { (*action)(); });
}

std::uint64_t app_menu_standard_id(MenuRole role) {
    const std::uint64_t* slot = standard_slot(role);
    return slot != nullptr ? *slot : 0;
}

void app_menu_set_standard_id(MenuRole role, std::uint64_t id) {
    if (std::uint64_t* slot = standard_slot(role)) *slot = id;
}

// A command above 3 makes at() throw std::out_of_range. The registered callback dispatches at the
// time it is invoked, so replacing the handler later takes effect without a new id.
std::uint64_t app_edit_command_action(std::uint8_t command) {
    return cached_action(menus().edit_actions.at(command),
                         [command] { return MenuAction([command] { app_dispatch_edit_command(command); }); });
}

std::uint64_t app_undo_redo_action(std::uint8_t command) {
    return cached_action(menus().undo_actions.at(command),
                         [command] { return MenuAction([command] { app_dispatch_undo_redo(command); }); });
}

void app_set_edit_command_handler(SharedFn<void(std::uint8_t)> handler) {
    menus().edit_handler.replace(std::move(handler));
}

void app_set_undo_redo_handler(SharedFn<void(std::uint8_t)> handler) {
    menus().undo_handler.replace(std::move(handler));
}

void app_dispatch_edit_command(std::uint8_t command) {
    // The handler is copied and the borrow ends with this statement, so the handler may install
    // another one while it runs.
    const SharedFn<void(std::uint8_t)> handler = *menus().edit_handler.borrow();
    if (handler) reactive_batch([&] { handler(command); });
}

// The result tells the caller whether a handler was there to run, not whether anything was undone.
bool app_dispatch_undo_redo(std::uint8_t command) {
    const SharedFn<void(std::uint8_t)> handler = *menus().undo_handler.borrow();
    if (!handler) return false;
    reactive_batch([&] { handler(command); });
    return true;
}

// Passing the stored model through install again adds standard commands whose ids were set after
// the last install. An empty model is skipped, since add_preferences would otherwise put a lone
// command in a bar that has no menus.
void app_menu_bar_refresh() {
    std::vector<MenuItem> model = app_menu_bar_snapshot();
    if (!model.empty()) app_menu_bar_install(std::move(model));
}

void app_menu_bar_install(std::vector<MenuItem> menus_in) {
    add_preferences(menus_in);
    add_help_commands(menus_in);
    std::vector<MenuItem> installed = app_menu_bar_snapshot();
    // With an unchanged structure the tree isn't told, so the ids it was given must go on working;
    // adopting them does that. The used id list stays valid for the same reason.
    if (app_menu_items_same_structure(menus_in, installed)) {
        adopt_installed_ids(menus_in, installed);
        app_menu_bar_store(std::move(menus_in));
        return;
    }
    std::vector<std::uint64_t> used = app_menu_items_action_ids(menus_in);
    const std::vector<std::uint64_t> kept = standard_ids();
    // If the last bar used 3, 4 and 9, the new one uses 4 and 10, and 9 is the preferences id,
    // then 3 alone is stale.
    std::vector<std::uint64_t> stale;
    for (std::uint64_t id : *menus().used_ids.borrow())
        if (std::ranges::find(used, id) == used.end() && std::ranges::find(kept, id) == kept.end()) stale.push_back(id);
    app_menu_actions_remove_all(std::move(stale));
    app_menu_used_actions_store(std::move(used));
    // The model is stored as a copy because the tree takes the original in the next step.
    app_menu_bar_store(menus_in);
    tree_set_menu_items(std::move(menus_in));
}

std::vector<MenuItem> app_menu_bar_snapshot() { return *menus().model.borrow(); }

void app_menu_bar_store(std::vector<MenuItem> menus_in) { menus().model.replace(std::move(menus_in)); }

void app_menu_used_actions_store(std::vector<std::uint64_t> ids) { menus().used_ids.replace(std::move(ids)); }

}  // namespace vuro
