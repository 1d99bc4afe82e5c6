// The small closures of the library pane and its lists: labels that follow
// the shown section, row menus, and the actions behind rows and buttons.
// Library edits go to the library worker; the task that awaits each reply
// bumps `library_revision` whatever the answer, so the lists read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "actions/commands.hpp"
#include "browser/browser_state.hpp"
#include "library/library_queries.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"

namespace pellix {

// Section 0 bookmarks, 1 history, anything else downloads.
std::string view_library_search_placeholder(std::size_t section);
std::string view_library_pane_title(std::size_t section);
bool view_library_search_is_blank(std::string_view text);

// Opens in a new selected tab, then closes the library.
Command view_open_from_library(Browser browser, std::string url);
// Opens in a new selected tab, private when the favourites were built for a private page.
Command view_open_in_new_tab(Browser browser, std::string url, bool is_private);
Command view_copy_text(std::string text);

void view_delete_bookmark(std::uint64_t id);
void view_delete_history_entry(std::uint64_t id);
// Positions count in the shown (filtered) rows; one outside them does nothing.
// A moved bookmark takes the stored place of the one shown at the target.
void view_delete_bookmark_at(const std::vector<Bookmark>& shown, std::size_t index);
void view_move_bookmark(const std::vector<Bookmark>& shown, std::size_t index, std::size_t target);

vuro::pieces::PieceMenuItems view_history_row_menu(const Browser& browser, const HistoryEntry& entry);
vuro::pieces::PieceMenuItems view_bookmark_row_menu(const Browser& browser, const Bookmark& bookmark);
vuro::pieces::PieceMenuItems view_favorite_menu(const Browser& browser, const Bookmark& bookmark, bool is_private);

Command view_command_clear_history_prompt(Browser browser);

// Settings page actions.
// Stores the level's id ("off", "light", "strong", "aggressive") when it differs.
Command view_choose_blocking_level(std::string level);
// Refreshes every list in use; nothing without a blocker.
Command view_update_filter_lists();
// Drops the reload offer and reloads the selected tab.
Command view_reload_for_blocking(Browser browser);
// Forgets the favicons, then asks the selected tab's web view to clear the
// sites' data (cookies, cache, storage).
Command view_clear_website_data(Browser browser);

}  // namespace pellix
