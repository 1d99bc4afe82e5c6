/*
 * Describes the whole menu bar as a list of items and installs a function that produces this list
 * on demand. One list is filled for each menu through the small helpers at the top, and the lists
 * are then moved into the bar in display order. Some things are settled while the list is built,
 * such as which closed tabs appear; they stay as they are until the next build. The enabled
 * conditions are functions instead, evaluated later against the browser's current state. The
 * functions made here capture the browser by value, so they do not depend on the caller's
 * reference.
 */
#include "views/menu_bar.hpp"

#include <utility>

#include "actions/chrome_menus.hpp"
#include "actions/chrome_predicates.hpp"
#include "actions/commands.hpp"
#include "browser/page_tasks.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "pellix/model/address_forms.hpp"
#include "vuro/base/text.hpp"
#include "vuro/pieces/menus/menu_bar.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// The flags after the key are positional: control, shift, alt, and a fourth that no shortcut here
// sets. A swapped pair would still compile, so these three helpers are the one place that spells
// them out.
vuro::MenuShortcut ctrl(std::string key) { return vuro::MenuShortcut{std::move(key), true, false, false, false}; }
vuro::MenuShortcut ctrl_shift(std::string key) { return vuro::MenuShortcut{std::move(key), true, true, false, false}; }
vuro::MenuShortcut ctrl_alt(std::string key) { return vuro::MenuShortcut{std::move(key), true, false, true, false}; }

// One command entry; an id and a shortcut when given.
vp::PieceMenuItem entry(std::string_view title, vuro::MenuAction action, const vuro::ElementIdDeclaration* id,
                        std::optional<vuro::MenuShortcut> shortcut, vp::PieceFlag enabled = true) {
    vp::PieceMenuItem item = vp::piece_menu_item(chrome_piece_text(title), std::move(action));
    // A null `id` leaves the item without an element id, as for Share and Stop.
    if (id) item = vp::piece_menu_item_set_element_id(std::move(item), std::string(id->id));
    item.shortcut = std::move(shortcut);
    item.enabled = std::move(enabled);
    return item;
}

vp::PieceMenuItem menu(std::string_view title, vp::PieceMenuItems children) {
    return vp::piece_submenu(chrome_piece_text(title), std::move(children));
}

// Binds a test on the browser into a flag. The test runs when the flag is evaluated, not here, so
// an entry can change between enabled and disabled without a new list.
template <class F>
vp::FlagFn when(const Browser& browser, F test) {
    return vp::FlagFn([browser, test] { return test(browser); });
}

vp::PieceMenuItems recently_closed(const Browser& browser) {
    // A snapshot: the titles and positions below all refer to this one reading.
    const auto closed = browser_closed_tab_entries(browser);
    vp::PieceMenuItems items;
    if (closed.empty()) {
        vp::PieceMenuItem none = vp::piece_menu_item(chrome_piece_text("no_closed_tabs"), vuro::MenuAction([] {}));
        // The item is made with an empty action and then stripped of it, so the line is only a
        // notice: it has nothing to run and is disabled too.
        none.action.reset();
        none.enabled = false;
        items.push_back(std::move(none));
        return items;
    }
    // Stops at whichever is smaller: 3 closed tabs give 3 entries, 20 give 12.
    for (std::size_t n = 0; n < closed.size() && n < kRecentlyClosedLimit; ++n) {
        const auto& [title, url] = closed[n];
        // The command gets the position in the closed list, not the tab itself, so the list has to
        // be rebuilt when closed tabs come or go; otherwise an entry could reopen a different tab
        // than its title says.
        items.push_back(vp::piece_menu_item(vp::PieceText(browser_closed_tab_title(title, url)),
                                            view_command_reopen_closed_tab(browser, n)));
    }
    return items;
}

}  // namespace

std::string browser_closed_tab_title(const std::string& title, const std::string& url) {
    // Trimming is only for the test: a title of spaces falls through to the address, while " News
    // " is returned with its spaces.
    if (!vuro::trim_white_space(title).empty()) return title;
    return addr_display_address(url, true);
}

vp::PieceMenuItems browser_commands_and_menus(const Browser& browser) {
    // Shared by every entry that needs a page, so Share, Find, Reload, the zoom entries and Add
    // Bookmark are enabled under the same condition.
    const auto page_shown = when(browser, view_page_actions_available);
    const auto closed = when(browser, view_reopen_available);

    vp::PieceMenuItems file;
    // New tab, open location and close tab pass no condition and so keep the default, always
    // enabled.
    file.push_back(entry("new_tab", view_command_new_tab(browser), &kMenuNewTabId, ctrl("t")));
    file.push_back(
        entry("new_private_tab", view_command_new_private_tab(browser), &kMenuNewPrivateTabId, ctrl_shift("n")));
    file.push_back(entry("open_location", view_command_open_location(browser), &kMenuOpenLocationId, ctrl("l")));
    file.push_back(vp::piece_menu_separator());
    file.push_back(entry("close_tab", view_command_close_selected_tab(browser), &kMenuCloseTabId, ctrl("w")));
    file.push_back(entry("reopen_closed_tab", view_command_reopen_last_closed_tab(browser), &kMenuReopenTabId,
                         ctrl_shift("t"), closed));
    // Role items name a standard action and carry no title, command or shortcut from here. The
    // editing entries below work the same way.
    file.push_back(vp::piece_menu_role_item(vuro::MenuRole::Close));
    file.push_back(vp::piece_menu_separator());
    // The result is dropped on purpose, since a menu action has no one to return it to.
    file.push_back(entry("share", vuro::MenuAction([browser] { (void)library_page_actions_sheet(browser); }), nullptr,
                         std::nullopt, page_shown));

    vp::PieceMenuItems edit;
    for (const auto role : {vuro::MenuRole::Undo, vuro::MenuRole::Redo}) edit.push_back(vp::piece_menu_role_item(role));
    edit.push_back(vp::piece_menu_separator());
    for (const auto role :
         {vuro::MenuRole::Cut, vuro::MenuRole::Copy, vuro::MenuRole::Paste, vuro::MenuRole::SelectAll}) {
        edit.push_back(vp::piece_menu_role_item(role));
    }
    edit.push_back(vp::piece_menu_separator());
    edit.push_back(entry("find_on_page", view_command_find_on_page(browser), &kMenuFindId, ctrl("f"), page_shown));

    vp::PieceMenuItems view;
    // Reload and Stop act on the tab that is selected when they are chosen. Reload does nothing
    // while the page loads, judging by its handler's name alone, so its enabled state depends only
    // on a page being shown.
    view.push_back(entry("reload", view_command_on_selected_tab(browser, view_tab_reload_unless_loading),
                         &kMenuReloadId, ctrl("r"), page_shown));
    view.push_back(entry("stop_loading", view_command_on_selected_tab(browser, view_tab_stop_if_loading), nullptr,
                         ctrl("."), when(browser, view_page_is_loading)));
    view.push_back(vp::piece_menu_separator());
    view.push_back(entry("zoom_in", view_command_zoom_in(browser), &kMenuZoomInId, ctrl("+"), page_shown));
    view.push_back(entry("zoom_out", view_command_zoom_out(browser), &kMenuZoomOutId, ctrl("-"), page_shown));
    view.push_back(entry("actual_size", view_command_zoom_reset(browser), &kMenuZoomResetId, ctrl("0"), page_shown));

    vp::PieceMenuItems history;
    history.push_back(
        entry("back", view_command_back(browser), &kMenuBackId, ctrl("["), when(browser, view_back_available)));
    history.push_back(entry("forward", view_command_forward(browser), &kMenuForwardId, ctrl("]"),
                            when(browser, view_forward_available)));
    history.push_back(entry("home", view_command_home(browser), &kMenuHomeId, ctrl_shift("h")));
    history.push_back(vp::piece_menu_separator());
    // Built along with the rest of the list, so the submenu is as old as the bar and is not read
    // afresh when it opens.
    history.push_back(menu("recently_closed", recently_closed(browser)));
    history.push_back(vp::piece_menu_separator());
    // The number picks the part of the library to open: 1 here for history, 0 below for bookmarks.
    // The two must stay in step with the library's own order.
    history.push_back(entry("show_all_history", view_command_show_library(browser, 1), &kMenuHistoryId, ctrl("y")));

    vp::PieceMenuItems bookmarks;
    bookmarks.push_back(
        entry("add_bookmark", view_command_bookmark_page(browser), &kMenuAddBookmarkId, ctrl("d"), page_shown));
    bookmarks.push_back(
        entry("show_bookmarks", view_command_show_library(browser, 0), &kMenuBookmarksId, ctrl_alt("b")));

    vp::PieceMenuItems tabs;
    // The doubled backslash is a C++ escape; the key is a single backslash.
    tabs.push_back(entry("show_all_tabs", view_command_show_tab_overview(browser), &kMenuShowTabsId, ctrl_shift("\\")));
    tabs.push_back(entry("next_tab", view_command_next_tab(browser), &kMenuNextTabId, ctrl_shift("]")));
    tabs.push_back(entry("previous_tab", view_command_previous_tab(browser), &kMenuPreviousTabId, ctrl_shift("[")));
    tabs.push_back(vp::piece_menu_separator());
    // Positions count from 0 and titles and keys from 1: position 0 is titled with n = 1 and gets
    // Ctrl+1. Position 8 gets Ctrl+9 and the last-tab title instead of a number. All nine entries
    // are listed however many tabs are open.
    for (std::size_t position = 0; position < 9; ++position) {
        // The title function captures `position` by value, because it is evaluated after the loop
        // variable is gone.
        vp::PieceText title = position == 8 ? chrome_piece_text("last_tab") : vp::PieceText::computed([position] {
            return chrome_text_numbers("tab_number", {{"n", static_cast<std::int64_t>(position + 1)}});
        });
        vp::PieceMenuItem item =
            vp::piece_menu_item(std::move(title), view_command_select_tab_number(browser, position));
        item.shortcut = ctrl(std::to_string(position + 1));
        tabs.push_back(std::move(item));
    }

    // The order of these calls is the order of the menus in the bar. Each list is moved from, so
    // it must not be used after its line.
    vp::PieceMenuItems bar;
    bar.push_back(menu("menu_file", std::move(file)));
    bar.push_back(menu("menu_edit", std::move(edit)));
    bar.push_back(menu("menu_view", std::move(view)));
    bar.push_back(menu("menu_history", std::move(history)));
    bar.push_back(menu("menu_bookmarks", std::move(bookmarks)));
    bar.push_back(menu("menu_tabs", std::move(tabs)));
    return bar;
}

// Installs a function rather than a finished list, so that the framework can ask for a new one.
// The captured browser keeps that possible after this call has returned.
void browser_menu_bar_install(const Browser& browser) {
    vp::piece_menu_bar_install(vp::PieceMenuSource(
        vuro::SharedFn<vp::PieceMenuItems()>([browser] { return browser_commands_and_menus(browser); })));
}

}  // namespace pellix
