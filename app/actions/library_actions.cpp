/*
 * Builds the commands and row menus for library lists and blocking settings, and carries out the
 * edits behind them. A command captures its values by copy and does its work only when run.
 * Library edits share one path: a closure is submitted to the library, and a task spawned on the
 * user-interface side waits for its reply. Edits name their rows by id, taken from the shown list
 * at the moment of the call, so later changes to that list cannot redirect them. Clearing website
 * data goes through a live ordinary page when one exists and otherwise without a page.
 */
#include "actions/library_actions.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "browser/history_clearing.hpp"
#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_text.hpp"
#include "library/favicons.hpp"
#include "library/library_store.hpp"
#include "library/library_tasks.hpp"
#include "pellix/blocking/blocker_slot.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/blocking/blocking_tasks.hpp"
#include "pellix/preferences/keys.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/toolkit/window_services.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Picks one of three catalog keys by section, so the placeholder and the title share the same
// numbering; 2 and anything above it mean downloads.
std::string_view section_key(std::size_t section, std::string_view bookmarks, std::string_view history,
                             std::string_view downloads) {
    if (section == 0) return bookmarks;
    if (section == 1) return history;
    return downloads;
}

// The edit is submitted before the task that awaits its reply is spawned. It runs after the caller
// may have returned, so it must own what it uses: capture ids by value, never references to the
// shown rows.
template <class Edit>
void submit_library_edit(Edit edit) {
    vuro::app_spawn_local(library_edit_task(library_edit_submit(std::move(edit))));
}

vp::PieceMenuItem menu_entry(std::string_view key, Command action) {
    return vp::piece_menu_item(chrome_piece_text(key), std::move(action));
}

// History and bookmark rows share this layout and differ only in the label and command of the last
// entry.
vp::PieceMenuItems row_menu(const Browser& browser, const std::string& url, std::string_view remove_key,
                            Command remove) {
    return {menu_entry("open_in_new_tab", view_open_from_library(browser, url)),
            menu_entry("copy_link", view_copy_text(url)), vp::piece_menu_separator(),
            menu_entry(remove_key, std::move(remove))};
}

// Website data lives in the profile the ordinary tabs share, reached through
// any of their live pages: the selected tab's first, else the first in the
// strip. A tab on its start page or asleep has no page, and a private
// tab's page reaches only its own profile; with none, the profile is
// cleared without a page.
std::optional<BrowserTab> tab_reaching_website_data(const Browser& browser) {
    // The private check comes first, so a private tab is ruled out without reading its signals.
    // The reads are untracked, so a caller inside a reactive computation does not come to depend
    // on them.
    const auto reaches = [](const BrowserTab& tab) {
        return !tab.is_private && vuro::untrack([&] { return tab.loaded.get() && browser_tab_shows_page(tab); });
    };
    const auto selected = signal_untrack_selected_tab(browser);
    if (selected && reaches(*selected)) return selected;
    for (const std::string& key : browser.tab_keys.get_untracked()) {
        auto tab = vuro::untrack([&] { return browser_tab_for_key(browser, key); });
        // A key may no longer have a tab behind it; such keys are passed over.
        if (tab && reaches(*tab)) return tab;
    }
    return std::nullopt;
}

}  // namespace

std::string view_library_search_placeholder(std::size_t section) {
    return chrome_text(section_key(section, "search_bookmarks", "search_history", "search_downloads"));
}

std::string view_library_pane_title(std::size_t section) {
    return chrome_text(section_key(section, "bookmarks", "history", "downloads"));
}

bool view_library_search_is_blank(std::string_view text) { return vuro::trim_white_space(text).empty(); }

Command view_open_from_library(Browser browser, std::string url) {
    return Command([browser = std::move(browser), url = std::move(url)] {
        // The fourth field is the private flag, so pages opened from the library are always
        // ordinary tabs. The address is copied, not moved, because the command can run again.
        browser_open_tab(browser, TabSpec{std::nullopt, url, "", false, false}, true, std::nullopt);
        browser.library_pane.set(kLibraryPaneClosed);
    });
}

Command view_open_in_new_tab(Browser browser, std::string url, bool is_private) {
    // The private flag is fixed when the command is made, not read from the selected tab when it
    // runs.
    return Command([browser = std::move(browser), url = std::move(url), is_private] {
        browser_open_tab(browser, TabSpec{std::nullopt, url, "", is_private, false}, true, std::nullopt);
    });
}

Command view_copy_text(std::string text) {
    return Command([text = std::move(text)] { (void)vuro::tk_clipboard_set_text(text); });
}

void view_delete_bookmark(std::uint64_t id) {
    submit_library_edit([id](ModelContainer& c) { return library_bookmark_delete(c, id); });
}

void view_delete_history_entry(std::uint64_t id) {
    // The delete takes a list of ids; here it holds just one.
    submit_library_edit([id](ModelContainer& c) { return library_history_delete(c, {id}); });
}

void view_delete_bookmark_at(const std::vector<Bookmark>& shown, std::size_t index) {
    if (index < shown.size()) view_delete_bookmark(shown[index].id);
}

// With A, B, C, D stored and a search showing B and D, moving row 1 to row 0 takes D's id and B's
// id. B is found at stored place 1, so D is moved to 1 rather than to 0. A target past the end is
// clamped to the last shown row, while an `index` past the end does nothing.
void view_move_bookmark(const std::vector<Bookmark>& shown, std::size_t index, std::size_t target) {
    if (index >= shown.size() || shown.empty()) return;
    // The target counts in the shown rows, which a search may narrow: the
    // bookmark takes the stored place of the one shown there.
    const std::uint64_t place_of = shown[std::min(target, shown.size() - 1)].id;
    submit_library_edit([id = shown[index].id, place_of](ModelContainer& c) -> DbStatus {
        // Places are looked up inside the edit, not when the row is dropped, because earlier edits
        // may have shifted them. A failed read is passed on as the edit's result and nothing
        // moves.
        auto all = library_bookmarks_by_position(c);
        if (!all) return vuro::propagate_error(all);
        const auto place = std::ranges::find(*all, place_of, &Bookmark::id);
        return library_move_bookmark(c, id, static_cast<std::uint64_t>(place - all->begin()));
    });
}

vp::PieceMenuItems view_history_row_menu(const Browser& browser, const HistoryEntry& entry) {
    return row_menu(browser, entry.url, "delete_history_item",
                    Command([id = entry.id] { view_delete_history_entry(id); }));
}

vp::PieceMenuItems view_bookmark_row_menu(const Browser& browser, const Bookmark& bookmark) {
    return row_menu(browser, bookmark.url, "remove_bookmark",
                    Command([id = bookmark.id] { view_delete_bookmark(id); }));
}

vp::PieceMenuItems view_favorite_menu(const Browser& browser, const Bookmark& bookmark, bool is_private) {
    return {menu_entry("open_in_new_tab", view_open_in_new_tab(browser, bookmark.url, is_private)),
            vp::piece_menu_separator(),
            menu_entry("remove_bookmark", Command([id = bookmark.id] { view_delete_bookmark(id); }))};
}

Command view_command_clear_history_prompt(Browser browser) {
    return Command([browser = std::move(browser)] { vuro::app_spawn_local(browser_clear_history_task(browser)); });
}

Command view_choose_blocking_level(std::string level) {
    return Command([level = std::move(level)] { vuro::prefs_string_set(kPrefBlockingLevel, level); });
}

Command view_update_filter_lists() {
    return Command([] {
        // The blocker is looked up on each run, so a command made before one exists works once it
        // does.
        if (const auto& blocker = library_blocker()) adblock_app_update_task(*blocker);
    });
}

Command view_reload_for_blocking(Browser browser) {
    return Command([browser = std::move(browser)] {
        // The offer goes away even when no tab is selected to reload.
        blocking_signals().reload_offer.set(false);
        if (const auto tab = signal_untrack_selected_tab(browser)) browser_stop_or_reload(*tab);
    });
}

Command view_clear_website_data(Browser browser) {
    return Command([browser = std::move(browser)] {
        // Favicons are cleared first and in both cases, whether or not a page can be reached for
        // the rest.
        library_favicon_clear_all();
        if (const auto tab = tab_reaching_website_data(browser)) {
            vuro::app_spawn_local(browser_clear_site_data_task(tab->web_view));
        } else {
            browser_clear_ordinary_site_data();
        }
    });
}

}  // namespace pellix
