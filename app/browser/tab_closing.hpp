// The end or pause of a tab's life: closing a tab (choosing the next
// selection and keeping it on the closed-tab stack), closing the others,
// reopening and listing closed tabs, unloading the least recently used
// loaded tabs beyond a limit, and opening the tab overview once the
// selected page's picture is ready. User-interface thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/browser_state.hpp"

namespace pellix {

// At most this many tabs stay loaded.
inline constexpr std::size_t kLiveTabLimit = 32;

void browser_close_tab(const Browser& browser, std::string_view key);
void browser_close_other_tabs(const Browser& browser, std::string_view key);
void browser_reopen_last_closed_tab(const Browser& browser);
// n counts from the most recently closed (0).
void browser_reopen_closed_tab(const Browser& browser, std::size_t n);
// (title, address), newest first; follows `closed_count`.
std::vector<std::pair<std::string, std::string>> browser_closed_tab_entries(const Browser& browser);
void browser_clear_closed_tabs(const Browser& browser);

// Unloads the least recently used loaded tabs beyond max(keep, 1), never
// the selected one.
void browser_reset_flagged_tabs(const Browser& browser, std::size_t keep);
std::size_t browser_count_loaded_tabs(const Browser& browser);
// Drops the tab's web view, keeping its address, title and scroll offset.
void browser_tab_unload(const BrowserTab& tab);

void browser_show_tab_overview(const Browser& browser);

}  // namespace pellix
