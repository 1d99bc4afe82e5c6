/*
 * Builds menu entries as plain values and converts them into the core's menu model. The setters
 * take an entry and return it, so calls can be nested before the finished list is converted.
 * Conversion walks the entries recursively, resolves titles, flags and shortcuts, and passes an
 * entry's own action to a registrar, which answers with the id stored in the model. The caller
 * chooses that registrar, and the same one is handed down to nested submenus.
 */
#include "vuro/pieces/menus/piece_menu_item.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace vuro::pieces {

namespace {

// Indexed by the role's value; empty: no default shortcut.
constexpr std::array<std::string_view, 15> kRoleShortcutKeys{"x", "c", "v", "a", "z", "z", "", "",
                                                             "",  ",", "",  "",  "",  "n", ""};

// Bounds-checked: a role whose value is 15 or more throws std::out_of_range, so a new role needs
// its table entry too.
std::string_view role_shortcut_key(MenuRole role) { return kRoleShortcutKeys.at(static_cast<std::size_t>(role)); }

// The built-in action of a role; 0 when it has none or nobody offers it.
std::uint64_t role_action(MenuRole role) {
    switch (role) {
        case MenuRole::Cut: return app_edit_command_action(0);
        case MenuRole::Copy: return app_edit_command_action(1);
        case MenuRole::Paste: return app_edit_command_action(2);
        case MenuRole::SelectAll: return app_edit_command_action(3);
        case MenuRole::Undo: return app_undo_redo_action(0);
        case MenuRole::Redo: return app_undo_redo_action(1);
        case MenuRole::About:
        case MenuRole::Preferences:
        case MenuRole::NewWindow:
        case MenuRole::CheckForUpdates: return app_menu_standard_id(role);
        default: return 0;
    }
}

// Needs a text that holds either a string or a callable. The callable runs without untracking, so
// a caller that must not subscribe to its signals wraps the conversion itself, as convert_item
// does for the toolbar.
std::string resolve_title(const PieceText& title) {
    if (const auto* owned = title.owned()) return *owned;
    return (*title.callable())();
}

MenuItem convert_command(PieceMenuItem entry, const MenuActionRegistrar& registrar) {
    MenuItem::Command command;
    // Moving out of the optional leaves it engaged, so the test of entry.action below still sees
    // that the entry brought its own action.
    if (entry.action) command.action = registrar(std::move(*entry.action));
    command.enabled = piece_flag_read(entry.enabled);
    command.shortcut = std::move(entry.shortcut);
    // An own action switches off all role defaults here: a Copy entry with a custom action gets
    // neither the built-in action nor the default shortcut.
    if (!entry.action && entry.role) {
        const MenuRole role = *entry.role;
        command.action = role_action(role);
        // Only these two roles are disabled for lack of an action, overriding the entry's flag;
        // others with action 0 keep the flag they came with.
        if ((role == MenuRole::NewWindow || role == MenuRole::CheckForUpdates) && command.action == 0)
            command.enabled = false;
        const std::string_view key = role_shortcut_key(role);
        // A shortcut with an empty key counts as absent and is replaced whole, its modifiers
        // included. The table holds "z" twice, so Redo adds shift to stay distinct.
        if (!key.empty() && (!command.shortcut || command.shortcut->key.empty())) {
            MenuShortcut shortcut;
            shortcut.key = std::string(key);
            shortcut.primary = true;
            shortcut.shift = role == MenuRole::Redo;
            command.shortcut = std::move(shortcut);
        }
    }
    command.title = resolve_title(entry.title);
    if (command.title.empty() && entry.role) command.title = l10n_framework_text(spec_menu_role_title_key(*entry.role));
    if (entry.checked) command.checked = piece_flag_read(*entry.checked);
    command.element_id = std::move(entry.element_id);
    command.icon = std::move(entry.symbol);
    command.role = entry.role;
    return MenuItem{std::move(command)};
}

}  // namespace

MenuActionRegistrar owned_menu_registrar() {
    static const MenuActionRegistrar registrar = [](MenuAction action) {
        return app_menu_action_register_scoped(std::move(action));
    };
    return registrar;
}

MenuActionRegistrar plain_menu_registrar() {
    static const MenuActionRegistrar registrar = [](MenuAction action) {
        return app_menu_action_register(std::move(action));
    };
    return registrar;
}

PieceMenuItem piece_menu_item(PieceText title, MenuAction action) {
    PieceMenuItem entry;
    entry.title = std::move(title);
    // An empty callable leaves the optional unset; otherwise convert_command would register it and
    // skip the role defaults.
    if (action) entry.action = std::move(action);
    return entry;
}

// The empty title is what makes convert_command fall back to the localized title of the role.
PieceMenuItem piece_menu_role_item(MenuRole role) {
    PieceMenuItem entry;
    entry.title = std::string();
    entry.role = role;
    return entry;
}

PieceMenuItem piece_menu_separator() {
    PieceMenuItem entry;
    entry.title = std::string();
    entry.separator = true;
    return entry;
}

PieceMenuItem piece_submenu(PieceText title, PieceMenuItems children) {
    PieceMenuItem entry;
    entry.title = std::move(title);
    // Sets the optional even for an empty list, so the entry still converts to a submenu, one
    // without items.
    entry.children = std::move(children);
    return entry;
}

PieceMenuItem piece_menu_item_set_element_id(PieceMenuItem entry, std::string id) {
    entry.element_id = std::move(id);
    return entry;
}

PieceMenuItem piece_menu_item_set_shortcut(PieceMenuItem entry, MenuShortcut shortcut) {
    entry.shortcut = std::move(shortcut);
    return entry;
}

PieceMenuItem piece_menu_item_set_symbol(PieceMenuItem entry, std::uint8_t code) {
    entry.symbol = MenuIcon{code};
    return entry;
}

// The order of the tests sets the precedence: separator, then children, then command. A submenu
// takes over only title, children and kind, so a shortcut or symbol set on such an entry is
// dropped.
MenuItem piece_menu_entry_convert(PieceMenuItem entry, const MenuActionRegistrar& registrar) {
    if (entry.separator) return MenuItem{MenuItem::Separator{}};
    if (entry.children) {
        MenuItem::Submenu submenu;
        submenu.title = resolve_title(entry.title);
        submenu.children = piece_menu_items_to_model(std::move(*entry.children), registrar);
        submenu.kind = entry.submenu_kind;
        return MenuItem{std::move(submenu)};
    }
    return convert_command(std::move(entry), registrar);
}

std::vector<MenuItem> piece_menu_items_to_model(PieceMenuItems entries, const MenuActionRegistrar& registrar) {
    std::vector<MenuItem> items;
    items.reserve(entries.size());
    for (PieceMenuItem& entry : entries) items.push_back(piece_menu_entry_convert(std::move(entry), registrar));
    return items;
}

std::vector<MenuItem> piece_menu_items_to_model_default(PieceMenuItems entries) {
    return piece_menu_items_to_model(std::move(entries), owned_menu_registrar());
}

PieceMenuItems piece_menu_source_items(const PieceMenuSource& source) {
    // Copies the fixed list, since conversion consumes its entries and the source may be asked
    // again.
    if (const auto* fixed = std::get_if<PieceMenuItems>(&source)) return *fixed;
    return std::get<SharedFn<PieceMenuItems()>>(source)();
}

}  // namespace vuro::pieces
