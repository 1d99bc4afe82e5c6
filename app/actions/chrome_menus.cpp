/*
 * Builds the item lists of the chrome's menus and of the share sheet. Small helpers wrap an entry
 * with its action, id and symbol, and the builders append the results in display order. Titles and
 * flags given as closures are worked out when the menu is shown, while the page-actions menu and
 * sheet judge the page once, as they are built. Both of those start from page_tab, and the
 * bookmark titles share the one list from chrome_bookmark_lookup. The actions mostly come from the
 * command functions, which find the selected tab when they run.
 */
#include "actions/chrome_menus.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/chrome_labels.hpp"
#include "actions/chrome_predicates.hpp"
#include "actions/commands.hpp"
#include "actions/site_settings.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "library/library_loaders.hpp"
#include "pellix/adblock/lib/level_setting.hpp"
#include "pellix/model/address_forms.hpp"
#include "vuro/core/share.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/settings/settings_surface.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// An entry is enabled unless a flag is passed. The flag may be a fixed bool or a closure such as
// page_shown, which lets the state follow the browser without a new item.
vp::PieceMenuItem item(vp::PieceText title, vuro::MenuAction action, vp::PieceFlag enabled = true) {
    vp::PieceMenuItem entry = vp::piece_menu_item(std::move(title), std::move(action));
    entry.enabled = std::move(enabled);
    return entry;
}

// Takes the entry by value and returns it, as with_symbol does, so the helpers can be nested
// around item(). The id is copied into a string for the entry to hold.
vp::PieceMenuItem with_id(vp::PieceMenuItem entry, const vuro::ElementIdDeclaration& id) {
    return vp::piece_menu_item_set_element_id(std::move(entry), std::string(id.id));
}

vp::PieceMenuItem with_symbol(vp::PieceMenuItem entry, std::uint8_t code) {
    return vp::piece_menu_item_set_symbol(std::move(entry), code);
}

// Wraps a closure as a title that is worked out on reading, for texts that change with the
// browser; the fixed titles use chrome_piece_text.
template <class F>
vp::PieceText computed(F text) {
    return vp::PieceText::computed(std::move(text));
}

constexpr std::uint8_t kFindSymbol = 9;
constexpr std::uint8_t kShareSymbol = 10;

// The selected tab while it shows a page, read untracked.
std::optional<BrowserTab> page_tab(const Browser& browser) {
    // Untracked because the callers want the tab of this moment, for a menu being opened or an
    // action being run. Tracking would tie whoever asks to each later change of the selection.
    auto tab = signal_untrack_selected_tab(browser);
    // The test reads signals of its own, so it needs its own untrack; the null check comes first
    // because the closure dereferences the tab.
    if (!tab || !vuro::untrack([&] { return browser_tab_shows_page(*tab); })) return std::nullopt;
    return tab;
}

bool share_page(const BrowserTab& tab, std::vector<vuro::ShareEntry> entries) {
    // Title and address are read when the share is started, not when the menu was built, so a page
    // that has since moved on is shared as it is now. User name and password are taken out of the
    // address before it leaves the browser.
    const auto [title, address] = vuro::untrack(
        [&] { return std::pair(tab.title.get(), addr_without_credentials(browser_tab_public_url(tab))); });
    return vuro::app_share(title, address, std::move(entries), kShareId.id);
}

// The closure holds its own copy of the browser handles, as it is called after the builder has
// returned. It is evaluated on showing, so an item turns on or off with the page and needs no
// rebuild.
vp::FlagFn page_shown(const Browser& browser) {
    return vp::FlagFn([browser] { return view_page_actions_available(browser); });
}

// The settings surface when one is installed, else the preferences window.
vuro::MenuAction show_settings() {
    return vuro::MenuAction([] { (void)vuro::settings::settings_show(); });
}

vp::PieceMenuItems text_size_menu(const Browser& browser) {
    vp::PieceMenuItems items;
    items.push_back(with_symbol(item(chrome_piece_text("zoom_in"), view_command_zoom_in(browser)), 32));
    items.push_back(with_symbol(item(chrome_piece_text("zoom_out"), view_command_zoom_out(browser)), 33));
    // The reset entry doubles as the display of the present zoom: its title is the percentage, and
    // choosing it resets the zoom.
    items.push_back(with_symbol(
        item(computed([browser] { return view_zoom_percent_text(browser); }), view_command_zoom_reset(browser)), 34));
    return items;
}

}  // namespace

BookmarkList chrome_bookmark_lookup() {
    // One list per thread, created on the first call. Later calls return a copy of the same signal
    // handle, so the menus on a thread look at the same bookmarks.
    thread_local std::optional<BookmarkList> list;
    if (!list) {
        // The first caller may be a short-lived piece. Created under that piece's owner, the
        // signal and its loader would end with it while the thread-local handle lived on; the root
        // owner keeps both alive beyond the piece.
        vuro::with_owner(vuro::reactive_root_owner(), [] {
            // The signal must be stored before the resource below is set up, because the resource
            // is handed *list. It starts empty, so until bookmarks arrive a page counts as not
            // bookmarked.
            list = vuro::signal_new(std::vector<Bookmark>{});
            (void)library_bookmarks_resource(*list);
        });
    }
    return *list;
}

vp::PieceMenuItems browser_site_blocking_menu_items(const Browser& browser) {
    vp::PieceMenuItems items;
    vp::PieceMenuItem count =
        item(computed([browser] { return view_blocked_count_text(browser); }), vuro::MenuAction([] {}), false);
    // The count is a line to read, not to choose. The item helper requires an action, so an empty
    // one is passed and taken away again here, and the entry is also disabled.
    count.action.reset();
    items.push_back(std::move(count));
    items.push_back(vp::piece_menu_separator());
    vp::PieceMenuItem site_default =
        item(computed([] { return view_site_blocking_default_text(); }), view_command_site_blocking_default(browser));
    // The check marks of this entry and of the levels below come from separate questions: whether
    // the site follows the default, and whether it uses the given level.
    site_default.checked = vp::PieceFlag(view_site_uses_default_level(browser));
    items.push_back(std::move(site_default));
    // The words are the stored level names, in the order shown. Each `level` is a view of a string
    // literal, so the closures may keep it after the loop ends. The label is looked up from the
    // word, so "light" is shown by its localized name.
    for (const std::string_view level : {"off", "light", "strong", "aggressive"}) {
        vp::PieceMenuItem choice = item(computed([level] { return chrome_text(library_level_label(level)); }),
                                        view_command_site_blocking_level(browser, level));
        choice.checked = vp::PieceFlag(view_site_uses_level(browser, std::string(level)));
        items.push_back(std::move(choice));
    }
    return items;
}

vp::PieceMenuItems browser_toolbar_menu_items(const Browser& browser) {
    // Fetched once and captured by the title's closure below. The copy is a handle to the shared
    // signal, so the title still follows later bookmark changes.
    const BookmarkList bookmarks = chrome_bookmark_lookup();
    vp::PieceMenuItems items;
    // Forward has a rule of its own: it follows the tab's history, where the page commands further
    // down follow page_shown.
    items.push_back(with_id(with_symbol(item(chrome_piece_text("forward"), view_command_forward(browser),
                                             vp::FlagFn([browser] { return view_forward_available(browser); })),
                                        16),
                            kMoreForwardId));
    items.push_back(with_symbol(item(computed([browser, bookmarks] { return view_bookmark_text(browser, bookmarks); }),
                                     view_command_bookmark_page(browser), page_shown(browser)),
                                13));
    items.push_back(
        with_symbol(item(chrome_piece_text("reload"), view_command_reload(browser), page_shown(browser)), 8));
    items.push_back(vp::piece_menu_separator());
    items.push_back(with_symbol(item(chrome_piece_text("new_tab"), view_command_new_tab(browser)), 0));
    items.push_back(item(chrome_piece_text("new_private_tab"), view_command_new_private_tab(browser)));
    items.push_back(vp::piece_menu_separator());
    // The number picks the library pane: 1 for history here, 0 for bookmarks in the next entry.
    items.push_back(with_id(with_symbol(item(chrome_piece_text("history"), view_command_show_library(browser, 1)), 57),
                            kMoreHistoryId));
    items.push_back(with_symbol(item(chrome_piece_text("bookmarks"), view_command_show_library(browser, 0)), 56));
    items.push_back(vp::piece_menu_separator());
    // Opens the sheet that offers the bookmark toggle and find beside the system share. Whether
    // the host took it is dropped, as a menu action has no one to tell.
    items.push_back(with_symbol(
        item(chrome_piece_text("share"), vuro::MenuAction([browser] { (void)library_page_actions_sheet(browser); }),
             page_shown(browser)),
        10));
    items.push_back(with_symbol(
        item(chrome_piece_text("find_on_page"), view_command_find_on_page(browser), page_shown(browser)), 9));
    // Both submenus are built now, together with their parent, but their computed titles and check
    // marks are still read on showing. The text-size entries carry no flag and stay enabled;
    // without a selected tab their commands do nothing.
    items.push_back(vp::piece_submenu(chrome_piece_text("text_size"), text_size_menu(browser)));
    items.push_back(
        vp::piece_submenu(chrome_piece_text("blocking_this_site"), browser_site_blocking_menu_items(browser)));
    vp::PieceMenuItem desktop =
        item(chrome_piece_text("desktop_site"), view_command_toggle_desktop_site(browser), page_shown(browser));
    // Shown as a check mark beside a fixed title, where browser_more_menu changes the title
    // instead.
    desktop.checked = vp::PieceFlag(vp::FlagFn([browser] { return view_desktop_site_mode(browser); }));
    items.push_back(std::move(desktop));
    items.push_back(vp::piece_menu_separator());
    items.push_back(with_id(with_symbol(item(chrome_piece_text("settings"), show_settings()), 11), kMoreSettingsId));
    return items;
}

// Covers much of what the toolbar menu does, but with zoom laid out flat and disabled while no
// page shows, and without symbols. The entries outside the blocking submenu carry element ids,
// several of them shared with the toolbar menu.
vp::PieceMenuItems browser_more_menu(const Browser& browser) {
    vp::PieceMenuItems items;
    items.push_back(with_id(item(chrome_piece_text("new_tab"), view_command_new_tab(browser)), kMoreNewTabId));
    items.push_back(
        with_id(item(chrome_piece_text("new_private_tab"), view_command_new_private_tab(browser)), kMorePrivateTabId));
    items.push_back(vp::piece_menu_separator());
    items.push_back(with_id(
        item(chrome_piece_text("find_on_page"), view_command_find_on_page(browser), page_shown(browser)), kMoreFindId));
    items.push_back(
        with_id(item(chrome_piece_text("zoom_in"), view_command_zoom_in(browser), page_shown(browser)), kMoreZoomInId));
    items.push_back(with_id(item(chrome_piece_text("zoom_out"), view_command_zoom_out(browser), page_shown(browser)),
                            kMoreZoomOutId));
    items.push_back(with_id(item(computed([browser] { return view_zoom_percent_text(browser); }),
                                 view_command_zoom_reset(browser), page_shown(browser)),
                            kMoreZoomResetId));
    items.push_back(vp::piece_menu_separator());
    // Available like its neighbours: a page must show for its mode to matter.
    items.push_back(with_id(item(computed([browser] { return view_desktop_site_text(browser); }),
                                 view_command_toggle_desktop_site(browser), page_shown(browser)),
                            kMoreDesktopSiteId));
    items.push_back(
        vp::piece_submenu(chrome_piece_text("blocking_this_site"), browser_site_blocking_menu_items(browser)));
    // Offered only for a page in a Compact window, a narrower rule than page_shown.
    items.push_back(with_id(item(chrome_piece_text("hide_toolbar"), view_command_hide_toolbar(browser),
                                 vp::FlagFn([browser] { return view_compact_page_actions(browser); })),
                            kMoreHideToolbarId));
    items.push_back(vp::piece_menu_separator());
    items.push_back(with_id(item(chrome_piece_text("copy_link"), view_command_copy_link(browser), page_shown(browser)),
                            kMoreCopyLinkId));
    items.push_back(with_id(item(chrome_piece_text("history"), view_command_show_library(browser, 1)), kMoreHistoryId));
    items.push_back(vp::piece_menu_separator());
    items.push_back(with_id(item(chrome_piece_text("settings"), show_settings()), kMoreSettingsId));
    return items;
}

vp::PieceMenuItems browser_tab_context_menu(const Browser& browser, std::string_view key) {
    // The view may refer to text that is gone by the time an entry is chosen, so the key is copied
    // once and each command takes its own copy.
    const std::string tab_key(key);
    vp::PieceMenuItems items;
    items.push_back(item(chrome_piece_text("duplicate_tab"), view_command_duplicate_tab(browser, tab_key)));
    items.push_back(vp::piece_menu_separator());
    items.push_back(item(chrome_piece_text("close_tab"), view_command_close_tab(browser, tab_key)));
    items.push_back(item(chrome_piece_text("close_other_tabs"), view_command_close_other_tabs(browser, tab_key)));
    // Depends on the number of closed tabs, not on the tab under the menu, so it carries no key.
    items.push_back(item(chrome_piece_text("reopen_closed_tab"), view_command_reopen_last_closed_tab(browser),
                         vp::FlagFn([browser] { return view_reopen_available(browser); })));
    return items;
}

vp::PieceMenuItems browser_tabs_menu_items(const Browser& browser) {
    vp::PieceMenuItems items;
    items.push_back(item(chrome_piece_text("new_tab"), view_command_new_tab(browser)));
    items.push_back(item(chrome_piece_text("new_private_tab"), view_command_new_private_tab(browser)));
    items.push_back(vp::piece_menu_separator());
    // Closes whichever tab is selected when the entry is chosen; the context menu above is tied to
    // the key it was opened for.
    items.push_back(item(chrome_piece_text("close_tab"), view_command_close_selected_tab(browser)));
    return items;
}

vp::PieceMenuItems library_page_actions_menu(const Browser& browser, const BookmarkList& bookmarks) {
    const auto tab = page_tab(browser);
    if (!tab) return {};
    // The title is settled here and does not follow later changes. That holds as long as the menu
    // is built anew for each opening, which the provider below allows by calling this function
    // each time.
    const bool bookmarked = vuro::untrack([&] { return view_page_bookmarked(*tab, bookmarks); });
    auto toggle = vp::piece_menu_item(chrome_piece_text(bookmarked ? "remove_bookmark" : "add_bookmark"),
                                      view_command_bookmark_page(browser));
    auto find = vp::piece_menu_item(chrome_piece_text("find_on_page"), view_command_find_on_page(browser));
    vp::PieceMenuItems items{vp::piece_menu_item_set_symbol(std::move(toggle), kSymbolNotBookmarked),
                             vp::piece_menu_item_set_symbol(std::move(find), kFindSymbol)};
    // The share entry is left out when sharing is unavailable, not shown disabled, so the menu has
    // two or three items.
    if (vuro::untrack([&] { return view_share_available(browser); })) {
        // The closure keeps a copy of this tab and shares it even if another is selected before
        // the entry is chosen. The bookmark and find commands look up the selected tab when they
        // run.
        auto share = vp::piece_menu_item(chrome_piece_text("share"),
                                         vuro::MenuAction([tab = *tab] { (void)share_page(tab, {}); }));
        items.push_back(vp::piece_menu_item_set_symbol(std::move(share), kShareSymbol));
    }
    return items;
}

vuro::SharedFn<vp::PieceMenuItems()> view_command_page_actions(Browser browser) {
    return vuro::SharedFn<vp::PieceMenuItems()>(
        [browser] { return library_page_actions_menu(browser, chrome_bookmark_lookup()); });
}

bool library_page_actions_sheet(const Browser& browser) {
    // The tab is fixed here for the share itself. Without a shown page the function stops before
    // any text is built and reports false.
    const auto tab = page_tab(browser);
    if (!tab) return false;
    const bool bookmarked = vuro::untrack([&] { return view_page_bookmarked(*tab, chrome_bookmark_lookup()); });
    std::vector<vuro::ShareEntry> entries;
    // Share entries take finished strings, so the text is localized now and the bookmark state is
    // judged once, while the sheet is being put together.
    entries.push_back(vuro::ShareEntry{chrome_text(bookmarked ? "remove_bookmark" : "add_bookmark"), 0,
                                       vuro::MenuAction(view_command_bookmark_page(browser))});
    entries.push_back(
        vuro::ShareEntry{chrome_text("find_on_page"), 0, vuro::MenuAction(view_command_find_on_page(browser))});
    return share_page(*tab, std::move(entries));
}

}  // namespace pellix
