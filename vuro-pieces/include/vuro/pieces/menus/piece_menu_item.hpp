// Menus as views write them: entries whose titles, enabled and checked states
// may be computed, and whose actions are closures. A menu is converted into
// the core's `MenuItem` list before it goes anywhere: computed values are
// read once, each action is registered and replaced by its id, and entries
// with a standard role get that role's title, shortcut and action where the
// view left them out. A converted menu is a snapshot; callers convert again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace vuro::pieces {

// The icon of a menu, toolbar or navigation item: none, a system symbol code
// or a named symbol.
using ItemSymbol = std::optional<MenuIcon>;

struct PieceMenuItem {
    std::optional<PieceFlag> checked;  // none: not checkable
    std::optional<std::string> element_id;
    PieceText title;
    std::optional<MenuShortcut> shortcut;
    std::optional<std::vector<PieceMenuItem>> children;  // present: a submenu
    ItemSymbol symbol;
    PieceFlag enabled = true;
    std::optional<MenuAction> action;
    bool separator = false;  // everything else is ignored
    std::optional<StandardMenu> submenu_kind;
    std::optional<MenuRole> role;
};
using PieceMenuItems = std::vector<PieceMenuItem>;

// An empty action leaves the entry without one.
PieceMenuItem piece_menu_item(PieceText title, MenuAction action);
PieceMenuItem piece_menu_role_item(MenuRole role);
PieceMenuItem piece_menu_separator();
PieceMenuItem piece_submenu(PieceText title, PieceMenuItems children);

PieceMenuItem piece_menu_item_set_element_id(PieceMenuItem entry, std::string id);
PieceMenuItem piece_menu_item_set_shortcut(PieceMenuItem entry, MenuShortcut shortcut);
PieceMenuItem piece_menu_item_set_symbol(PieceMenuItem entry, std::uint8_t code);

// Registers an action and answers its nonzero id.
using MenuActionRegistrar = SharedFn<std::uint64_t(MenuAction)>;
// Removes the id again when the reactive owner current at registration is disposed.
MenuActionRegistrar owned_menu_registrar();
// Keeps the id until the core removes it.
MenuActionRegistrar plain_menu_registrar();

// Same length and order as the input.
std::vector<MenuItem> piece_menu_items_to_model(PieceMenuItems entries, const MenuActionRegistrar& registrar);
// With the owned registrar.
std::vector<MenuItem> piece_menu_items_to_model_default(PieceMenuItems entries);
MenuItem piece_menu_entry_convert(PieceMenuItem entry, const MenuActionRegistrar& registrar);

// A fixed list, copied each time it is needed, or a callable asked each time
// (what it reads is tracked by whoever asks).
using PieceMenuSource = std::variant<PieceMenuItems, SharedFn<PieceMenuItems()>>;
PieceMenuItems piece_menu_source_items(const PieceMenuSource& source);

}  // namespace vuro::pieces
