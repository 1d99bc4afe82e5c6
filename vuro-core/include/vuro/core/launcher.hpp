// Launcher shortcuts: fixed entry points that the platform's launcher (a
// dock or jump-list menu outside the window) offers, each a target text and
// a title. Choosing one posts its target to the open-request queue, exactly
// as if another instance had asked this one to open it.
//
// Shortcuts come from a process-wide table that modules fill at start-up and
// from a per-thread list the application fills at run time. Each distinct
// target gets one action for the life of the thread, however often the
// launcher menu is built.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/menu_item.hpp"

namespace vuro {

struct LauncherShortcut {
    std::string_view path;       // what is opened
    std::string_view title_key;  // framework catalog key of the title
};

// Appends a module's group to the process-wide table, in call order.
void app_register_launcher_shortcuts(std::span<const LauncherShortcut> group);
// Every registered record, groups in registration order.
std::vector<LauncherShortcut> app_launcher_shortcuts();
// A shortcut of this thread with a literal title, listed before the table's.
void app_launcher_add_shortcut(std::string target, std::string title);
// Items shown after the shortcuts, separated from them.
void app_launcher_set_extra_items(std::vector<MenuItem> items);

// The action that posts `target` to the open-request queue; made on first use.
std::uint64_t app_launcher_command_for(std::string_view target);
// One command per shortcut: the thread's own, then the table's.
std::vector<MenuItem> app_shortcut_menu_items();
// Hands the launcher menu to the tree host when it has items, or once when it
// becomes empty after having had some.
void app_launcher_menu_refresh();

}  // namespace vuro
