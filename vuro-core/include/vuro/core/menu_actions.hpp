// Menu actions and the installed menu bar. Native menus hold only action ids;
// the closures live in this thread's action table and the native side reports
// a choice by id. One counter serves menu, toolbar and launcher actions and
// the toolbar's native ids: it starts at 1 and never hands out 0.
//
// The bar last installed is kept as the model. Installing the same structure
// again with new closures moves the new closures under the installed ids and
// sends nothing; a changed structure removes the actions only the old bar
// used and hands the new bar to the tree host. No table is borrowed while an
// action runs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/menu_item.hpp"

namespace vuro {

using MenuAction = SharedFn<void()>;

// The counter's current value, then advances it (past the largest value it
// continues at 1).
std::uint64_t app_action_id_next();

std::uint64_t app_menu_action_register(MenuAction action);
// Registers, and removes the id again when the current reactive owner is
// disposed (nothing is attached when that owner is gone).
std::uint64_t app_menu_action_register_scoped(MenuAction action);
std::optional<MenuAction> app_menu_action_lookup(std::uint64_t id);
// Answers the action it displaced.
std::optional<MenuAction> app_menu_action_insert(std::uint64_t id, MenuAction action);
void app_menu_action_remove(std::uint64_t id);
void app_menu_actions_remove_all(std::vector<std::uint64_t> ids);
// Moves the action under `from` to `to`, dropping what `to` held; nothing
// when `from` has none.
void app_menu_action_rekey(std::uint64_t from, std::uint64_t to);
// Resolves toolbar aliases, then runs the action in a reactive batch; an id
// without an action logs that its build was disposed and does nothing else.
void app_menu_action_invoke(std::uint64_t id);

// The action ids of the standard commands that someone offers (About,
// Preferences, Check for Updates, New Window); 0 while nobody does. The
// offerer registers its action, stores the id here and refreshes the bar.
std::uint64_t app_menu_standard_id(MenuRole role);
void app_menu_set_standard_id(MenuRole role, std::uint64_t id);

// The edit commands (0 cut, 1 copy, 2 paste, 3 select all) and undo commands
// (0 undo, 1 redo): one action each, registered on first request, that
// forwards its number to the handler installed on the thread (the toolkit
// installs handlers that act on the native keyboard focus).
std::uint64_t app_edit_command_action(std::uint8_t command);
std::uint64_t app_undo_redo_action(std::uint8_t command);
void app_set_edit_command_handler(SharedFn<void(std::uint8_t)> handler);
void app_set_undo_redo_handler(SharedFn<void(std::uint8_t)> handler);
// Calls the handler in a reactive batch when one is installed.
void app_dispatch_edit_command(std::uint8_t command);
// True when a handler was there to call.
bool app_dispatch_undo_redo(std::uint8_t command);

// Installs the stored bar again when it is not empty.
void app_menu_bar_refresh();
// Adds the offered standard commands (Preferences, About, Check for Updates)
// and installs the bar: see the top of this file.
void app_menu_bar_install(std::vector<MenuItem> menus);
std::vector<MenuItem> app_menu_bar_snapshot();
void app_menu_bar_store(std::vector<MenuItem> menus);
void app_menu_used_actions_store(std::vector<std::uint64_t> ids);

}  // namespace vuro
