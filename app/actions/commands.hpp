// The browser's commands: what toolbar buttons, menu entries, shortcuts,
// sheet and field buttons run. Each factory copies what the command needs
// (the `Browser`, a tab, a key, an index) into the closure it answers; the
// closure reads the current state untracked when it runs and calls one
// browser operation or writes one signal, so a command keeps no state and
// can run any number of times. Page commands do nothing without a selected
// tab (home excepted). Work that waits (page scripts, confirmations) is
// started as a task on the user-interface thread and not awaited.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "browser/browser_state.hpp"
#include "vuro/base/callables.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

using Command = vuro::SharedFn<void()>;
// A tab operation run on the selected tab (the menu bar's reload, stop, back, forward).
using TabOperation = void (*)(const BrowserTab&);

// The commands that give the address field or the find bar the keyboard
// (new tab, open location, find) first close the tab overview, the library
// sheet and the sign-in sheet, which lie over them.

// Tabs.
Command view_command_new_tab(Browser browser);
Command view_command_new_private_tab(Browser browser);
Command view_command_close_selected_tab(Browser browser);
Command view_command_close_tab(Browser browser, std::string key);
Command view_command_close_other_tabs(Browser browser, std::string key);
Command view_command_duplicate_tab(Browser browser, std::string key);
Command view_command_reopen_last_closed_tab(Browser browser);
Command view_command_reopen_closed_tab(Browser browser, std::uint64_t index);
Command view_command_select_tab_number(Browser browser, std::uint64_t index);
Command view_command_next_tab(Browser browser);
Command view_command_previous_tab(Browser browser);
Command view_command_show_tab_overview(Browser browser);
Command view_command_close_tab_overview(Browser browser);
// Selects `key` while it is still listed.
Command view_document_tab_select(Browser browser, std::string key);
// Hands `key` to `on_close` when given, else drops it from the key list.
Command view_document_tab_close(Browser browser, std::string key,
                                std::optional<vuro::SharedFn<void(std::string_view)>> on_close);

// The selected tab's page.
Command view_command_on_selected_tab(Browser browser, TabOperation operation);
// The menu bar's tab operations: reload only while not loading, stop only while loading.
void view_tab_reload_unless_loading(const BrowserTab& tab);
void view_tab_stop_if_loading(const BrowserTab& tab);
Command view_command_reload(Browser browser);
Command view_command_back(Browser browser);
Command view_command_forward(Browser browser);
Command view_command_home(Browser browser);
Command view_command_find_on_page(Browser browser);
Command view_command_zoom_in(Browser browser);
Command view_command_zoom_out(Browser browser);
Command view_command_zoom_reset(Browser browser);
Command view_command_toggle_desktop_site(Browser browser);
Command view_command_copy_link(Browser browser);
Command view_command_bookmark_page(Browser browser);
Command view_command_retry_load(BrowserTab tab);
// Asks before retrying a page whose certificate failed; nothing for an
// address without a host.
Command view_command_visit_anyway(BrowserTab tab);
// "off", "strong" and "aggressive" name themselves; any other name is light.
Command view_command_site_blocking_level(Browser browser, std::string_view level);
// Drops the site's own level so the global one applies.
Command view_command_site_blocking_default(Browser browser);

// The next zoom level up or down from `percent`.
std::int64_t view_zoom_in_percent(std::int64_t percent);
std::int64_t view_zoom_out_percent(std::int64_t percent);

// The window.
Command view_command_open_location(Browser browser);
// The settings window of the installed settings surface (a stop before install).
Command view_command_open_settings();
// 0 bookmarks, 1 history, 255 closes the library.
Command view_command_show_library(Browser browser, std::uint8_t pane);
Command view_command_hide_toolbar(Browser browser);

// The address field.
Command view_command_address_clear(AddressBar bar, Browser browser);
Command view_command_address_cancel(AddressBar bar, Browser browser);
Command view_command_address_submit(AddressBar bar, Browser browser);
// Opens http and https addresses handed to the running browser in a new
// tab; refuses everything else.
vuro::SharedFn<bool(std::string_view)> view_open_url_handler(Browser browser);
// Registers that handler for the life of the current owner.
void view_open_url_handler_register(Browser browser);
// The field's two text positions, smaller first (tracked).
AddressBar::Selection view_address_position_pair(const AddressBar& bar);

// The find bar of `tab`.
Command view_command_find_next(BrowserTab tab);
Command view_command_find_previous(BrowserTab tab);
Command view_command_find_done(BrowserTab tab);

// The sign-in sheet: answers the prompt `prompt_id` when it is still the
// pending one, then hides the sheet; cancel only hides it.
Command view_command_sign_in_submit(Browser browser, std::uint64_t prompt_id, vuro::Signal<std::string> user,
                                    vuro::Signal<std::string> password);
Command view_command_sign_in_cancel(Browser browser);

}  // namespace pellix
