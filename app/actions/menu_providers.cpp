/*
 * Assembles the item lists for the overflow menu, the tab overview menu and a tab's context menu.
 * Each call builds a fresh list whose entries pair a catalog label with a command. Entries that
 * are not always usable carry a function for their enabled state, so it can change after the list
 * is built.
 */
#include "actions/menu_providers.hpp"

#include "actions/chrome_menus.hpp"
#include "actions/chrome_predicates.hpp"
#include "actions/commands.hpp"
#include "catalog/chrome_text.hpp"
#include "vuro/settings/settings_surface.hpp"

namespace pellix {

namespace vp = vuro::pieces;

vp::PieceMenuItems view_overflow_menu_items(const Browser& browser) {
    vp::PieceMenuItems items;
    items.push_back(vp::piece_menu_item(chrome_piece_text("add_bookmark"), view_command_bookmark_page(browser)));
    // Pane 1 is the history pane.
    items.push_back(vp::piece_menu_item(chrome_piece_text("history"), view_command_show_library(browser, 1)));
    items.push_back(vp::piece_menu_item(chrome_piece_text("find_on_page"), view_command_find_on_page(browser)));
    // The settings window exists only once the surface is installed.
    vp::PieceMenuItem settings = vp::piece_menu_item(chrome_piece_text("settings"), view_command_open_settings());
    // Keeps the entry disabled while its command would have no surface to open.
    settings.enabled = vp::FlagFn([] { return vuro::settings::settings_installed_state() != nullptr; });
    items.push_back(std::move(settings));
    return items;
}

vp::PieceMenuItems view_tab_overview_menu_items(const Browser& browser) {
    vp::PieceMenuItems items;
    items.push_back(vp::piece_menu_item(chrome_piece_text("new_private_tab"), view_command_new_private_tab(browser)));
    vp::PieceMenuItem reopen =
        vp::piece_menu_item(chrome_piece_text("reopen_closed_tab"), view_command_reopen_last_closed_tab(browser));
    // Captures the browser by copy, since the function may be called after the `browser` reference
    // has gone.
    reopen.enabled = vp::FlagFn([browser] { return view_reopen_available(browser); });
    items.push_back(std::move(reopen));
    return items;
}

// Context menus are built by tab key, so the id is converted first.
vp::PieceMenuItems view_tab_context_menu_for_id(const Browser& browser, TabId id) {
    return browser_tab_context_menu(browser, browser_tab_key(id));
}

}  // namespace pellix
