/*
 * Builds the shortcut menu from shortcuts added at run time, shortcuts registered for the whole
 * process, and extra items, and hands it to the tree. All state but the registered table belongs
 * to the calling thread. Adding shortcuts or extra items just stores them; they reach the menu
 * with the next app_launcher_menu_refresh. Choosing a shortcut posts an open request for its
 * target.
 */
#include "vuro/core/launcher.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/registration_list.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/localization/localized_message.hpp"

namespace vuro {

namespace {

RegistrationList<LauncherShortcut>& shortcut_table() {
    static RegistrationList<LauncherShortcut> table;
    return table;
}

struct RuntimeShortcut {
    std::string target;
    std::string title;
};

struct LauncherThreadState {
    RefCell<std::vector<RuntimeShortcut>> shortcuts;
    RefCell<std::vector<std::pair<std::string, std::uint64_t>>> commands;  // one per target, in order of first use
    RefCell<std::vector<MenuItem>> extra_items;
    bool installed = false;  // the last menu handed over was not empty
};
struct LauncherStateTag {};

LauncherThreadState& launcher() { return ThreadLocal<LauncherThreadState, LauncherStateTag>::get(); }

MenuItem shortcut_item(std::string title, std::string_view target) {
    MenuItem::Command command;
    command.title = std::move(title);
    // The target "/inbox" gives "shortcut:/inbox"; entries with the same target share both this id
    // and the command.
    command.element_id = "shortcut:" + std::string(target);
    command.action = app_launcher_command_for(target);
    return MenuItem{std::move(command)};
}

}  // namespace

void app_register_launcher_shortcuts(std::span<const LauncherShortcut> group) { shortcut_table().append(group); }

std::vector<LauncherShortcut> app_launcher_shortcuts() { return shortcut_table().snapshot(); }

void app_launcher_add_shortcut(std::string target, std::string title) {
    launcher().shortcuts.borrow_mut()->push_back({std::move(target), std::move(title)});
}

void app_launcher_set_extra_items(std::vector<MenuItem> items) { launcher().extra_items.replace(std::move(items)); }

// Returns the same command id for a target each time, so rebuilding the menu does not register
// another action on every refresh.
std::uint64_t app_launcher_command_for(std::string_view target) {
    {
        const auto commands = launcher().commands.borrow();
        const auto found = std::ranges::find(*commands, target, &std::pair<std::string, std::uint64_t>::first);
        if (found != commands->end()) return found->second;
    }
    // The action outlives this call, so it owns a copy of the target rather than the view.
    auto path = std::make_shared<const std::string>(target);
    const std::uint64_t id = app_menu_action_register([path] { tree_post_open_request(*path); });
    // Borrowed only after registering, so that no borrow of the list is open during that call.
    launcher().commands.borrow_mut()->emplace_back(std::string(target), id);
    return id;
}

std::vector<MenuItem> app_shortcut_menu_items() {
    // Copied, so the list is not borrowed while the items are built. Run-time shortcuts come
    // first, then the registered ones.
    const std::vector<RuntimeShortcut> runtime = *launcher().shortcuts.borrow();
    const std::vector<LauncherShortcut> registered = app_launcher_shortcuts();
    std::vector<MenuItem> items;
    items.reserve(runtime.size() + registered.size());
    for (const RuntimeShortcut& shortcut : runtime) items.push_back(shortcut_item(shortcut.title, shortcut.target));
    for (const LauncherShortcut& shortcut : registered)
        items.push_back(shortcut_item(l10n_framework_text(shortcut.title_key), shortcut.path));
    return items;
}

void app_launcher_menu_refresh() {
    std::vector<MenuItem> menu = app_shortcut_menu_items();
    std::vector<MenuItem> extra = *launcher().extra_items.borrow();
    // The separator is added when there is something on both sides of it.
    if (!menu.empty() && !extra.empty()) menu.push_back(MenuItem{MenuItem::Separator{}});
    std::ranges::move(extra, std::back_inserter(menu));
    LauncherThreadState& state = launcher();
    // An empty menu is handed over once, to clear an earlier one; after that, or if none was ever
    // set, there is nothing to do.
    if (menu.empty() && !state.installed) return;
    state.installed = !menu.empty();
    tree_set_shortcut_menu(std::move(menu));
}

}  // namespace vuro
