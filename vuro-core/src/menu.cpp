/*
 * Arranges the menus an application supplies into one ordered bar, fills gaps with built-in
 * defaults, and compares menu trees or collects their action ids. Composition splits the supplied
 * menus into those tagged with a standard kind and the rest. A standard slot takes a tagged menu
 * first, then an untagged one with the same title, then a default. Menus are moved out of these
 * two lists as they are placed, so the order in which slots are filled decides the result. Walks
 * over commands recurse into submenus and pass over separators.
 */
#include "vuro/core/menu.hpp"

#include <algorithm>

#include "vuro/base/text.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/localization/localized_message.hpp"

namespace vuro {

namespace {

// Extra has no title, so it can't be matched by name and has no default: a tagged menu is its sole
// source.
std::optional<std::string_view> title_key(StandardMenu kind) {
    switch (kind) {
        case StandardMenu::File: return "vuro_file";
        case StandardMenu::Edit: return "vuro_edit";
        case StandardMenu::View: return "vuro_view";
        case StandardMenu::Extra: return std::nullopt;
        case StandardMenu::Window: return "vuro_window";
        case StandardMenu::Help: return "vuro_help";
    }
    return "vuro_file";
}

MenuItem role_command(MenuRole role, std::uint64_t action = 0) {
    MenuItem::Command command;
    command.action = action;
    command.role = role;
    return MenuItem{std::move(command)};
}

// Visits depth first in item order. The callable is passed down as an lvalue, so what it captures
// is shared by all levels.
template <class F>
void for_each_command(std::vector<MenuItem>& items, F&& f) {
    for (MenuItem& item : items) {
        if (auto* command = std::get_if<MenuItem::Command>(&item.value))
            f(*command);
        else if (auto* submenu = std::get_if<MenuItem::Submenu>(&item.value))
            for_each_command(submenu->children, f);
    }
}

template <class F>
void for_each_command(const std::vector<MenuItem>& items, F&& f) {
    for (const MenuItem& item : items) {
        if (const auto* command = std::get_if<MenuItem::Command>(&item.value))
            f(*command);
        else if (const auto* submenu = std::get_if<MenuItem::Submenu>(&item.value))
            for_each_command(submenu->children, f);
    }
}

}  // namespace

// Trimming comes after the '&' is dropped, because the marker can hide a leading space: "& File"
// becomes " File" and then "file".
std::string app_menu_title_normalize(std::string_view title) {
    std::string stripped;
    stripped.reserve(title.size());
    for (char c : title)
        if (c != '&') stripped.push_back(c);
    return to_lower(trim_white_space(stripped));
}

bool app_menu_titles_match(std::string_view a, std::string_view b) {
    return app_menu_title_normalize(a) == app_menu_title_normalize(b);
}

// File, Window and Extra have no default and give nullopt. Help without include_about still gives
// a menu, but an empty one.
std::optional<MenuItem> app_menu_standard_default(StandardMenu kind, bool include_about) {
    std::vector<MenuItem> items;
    switch (kind) {
        case StandardMenu::Edit:
            items = {role_command(MenuRole::Undo),   role_command(MenuRole::Redo),     MenuItem{MenuItem::Separator{}},
                     role_command(MenuRole::Cut),    role_command(MenuRole::Copy),     role_command(MenuRole::Paste),
                     role_command(MenuRole::Delete), role_command(MenuRole::SelectAll)};
            break;
        case StandardMenu::View: items = {role_command(MenuRole::Fullscreen)}; break;
        case StandardMenu::Help:
            if (!include_about) break;
            items.push_back(role_command(MenuRole::About, app_menu_standard_id(MenuRole::About)));
            if (const std::uint64_t updates = app_menu_standard_id(MenuRole::CheckForUpdates))
                items.push_back(role_command(MenuRole::CheckForUpdates, updates));
            break;
        default: return std::nullopt;
    }
    // Edit, View and Help are the kinds that get here, and each has a title key, so the
    // dereference has a value.
    return MenuItem{MenuItem::Submenu{l10n_framework_text(*title_key(kind)), std::move(items), std::nullopt}};
}

std::optional<MenuItem> app_menu_standard(StandardMenu kind, SuppliedMenus& supplied, std::vector<MenuItem>& others,
                                          bool include_about) {
    const auto tagged = std::ranges::find(supplied, kind, &SuppliedMenus::value_type::first);
    if (tagged != supplied.end()) {
        // The menu is moved out before the erase, which destroys the element. Taking it off the
        // list keeps it from being placed twice.
        MenuItem menu = std::move(tagged->second);
        supplied.erase(tagged);
        return menu;
    }
    const std::optional<std::string_view> key = title_key(kind);
    if (!key) return app_menu_standard_default(kind, include_about);
    const std::string title = l10n_framework_text(*key);
    // An empty title would match a submenu whose own title normalizes to nothing, so the name
    // search is skipped.
    if (!title.empty()) {
        const std::string wanted = app_menu_title_normalize(title);
        const auto matching = std::ranges::find_if(others, [&](const MenuItem& item) {
            const auto* submenu = std::get_if<MenuItem::Submenu>(&item.value);
            return submenu != nullptr && app_menu_title_normalize(submenu->title) == wanted;
        });
        if (matching != others.end()) {
            MenuItem menu = std::move(*matching);
            others.erase(matching);
            return menu;
        }
    }
    return app_menu_standard_default(kind, include_about);
}

std::vector<MenuItem> app_menu_bar_compose(std::vector<MenuItem> menus, MenuBarStyle style) {
    SuppliedMenus supplied;
    std::vector<MenuItem> others;
    for (MenuItem& item : menus) {
        const auto* submenu = std::get_if<MenuItem::Submenu>(&item.value);
        if (submenu != nullptr && submenu->kind)
            supplied.emplace_back(*submenu->kind, std::move(item));
        else
            others.push_back(std::move(item));
    }
    const bool include_about = style != MenuBarStyle::WindowHelp;
    std::vector<MenuItem> bar;
    auto provide = [&](StandardMenu kind) {
        if (std::optional<MenuItem> menu = app_menu_standard(kind, supplied, others, include_about))
            bar.push_back(std::move(*menu));
    };
    for (StandardMenu kind : {StandardMenu::File, StandardMenu::Edit, StandardMenu::View}) provide(kind);
    // File, Edit and View have taken their title matches by now, and what is left goes in the
    // middle in supplied order. The clear drops the moved-from items, so the later slots are
    // filled from tagged menus or defaults.
    std::ranges::move(others, std::back_inserter(bar));
    others.clear();
    switch (style) {
        case MenuBarStyle::WindowHelp: provide(StandardMenu::Window); break;
        case MenuBarStyle::ExtraHelp: provide(StandardMenu::Extra); break;
        default: break;
    }
    provide(StandardMenu::Help);
    // Tagged menus that no slot took, such as a second File menu, go at the end instead of being
    // lost.
    for (auto& [kind, menu] : supplied) bar.push_back(std::move(menu));
    return bar;
}

void app_menu_items_clear_actions(std::vector<MenuItem>& items) {
    for_each_command(items, [](MenuItem::Command& command) { command.action = 0; });
}

// Compares copies with all action ids set to 0, so two builds that differ just in their ids count
// as equal. The size check avoids copying trees that can't match.
bool app_menu_items_same_structure(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) {
    if (a.size() != b.size()) return false;
    std::vector<MenuItem> left = a;
    std::vector<MenuItem> right = b;
    app_menu_items_clear_actions(left);
    app_menu_items_clear_actions(right);
    return left == right;
}

// Ids come in depth-first order and repeats are kept; 0 means no action and is left out.
std::vector<std::uint64_t> app_menu_items_action_ids(const std::vector<MenuItem>& items) {
    std::vector<std::uint64_t> ids;
    for_each_command(items, [&](const MenuItem::Command& command) {
        if (command.action != 0) ids.push_back(command.action);
    });
    return ids;
}

}  // namespace vuro
