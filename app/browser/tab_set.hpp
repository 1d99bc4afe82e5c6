// The browser's set of tabs: opening a tab after its opener and the
// opener's earlier background children, building a tab's record when its
// page view is built, selecting, cycling and numbering tabs, duplicating a
// tab, opening links, and the per-tab values the views show. The key list
// and the selection form the document-tabs model; the helpers on them are
// here too. User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_state.hpp"

namespace pellix {

// The document-tabs model's operations (vuro::pieces) on `tab_keys` and
// `selected_key`; each reads the model untracked.
bool build_id_list_signal_contains(const Browser& browser, std::string_view key);
// Removes the key; a removed selected key passes the selection to the key
// now at its position, else the last key, else none. False when absent.
bool build_id_list_signal_remove(const Browser& browser, std::string_view key);
// Moves the key to min(index, last position); nothing is written when it stands there.
void build_id_list_signal_move(const Browser& browser, std::string_view key, std::size_t index);
// The next (or previous) key, wrapping; no selection counts as position 0.
void build_id_list_select_adjacent(const Browser& browser, bool backward);

// Lookup.
std::optional<BrowserTab> browser_selected_tab(const Browser& browser);
std::optional<BrowserTab> signal_untrack_selected_tab(const Browser& browser);
std::optional<BrowserTab> browser_tab_for_key(const Browser& browser, std::string_view key);
std::optional<BrowserTab> signal_get_tab_map(const Browser& browser, TabId id);
// The built tabs in strip order.
std::vector<BrowserTab> browser_tab_records(const Browser& browser);

// Builds the record of the tab with `key` under the current owner (the
// tab's page view's): its signals, effects and a clean-up that removes it
// from the tab map when the owner goes.
BrowserTab browser_tab_new(const Browser& browser, std::string_view key);

// Opening; each answers the new key.
std::string browser_open_tab(const Browser& browser, TabSpec spec, bool select, std::optional<std::size_t> index);
std::string browser_open_tab_with(const Browser& browser, std::string url, std::string title, bool select,
                                  std::optional<std::size_t> index, bool lazy);
void browser_open_link(const Browser& browser, const BrowserTab& opener, std::string_view url, bool background);
void browser_duplicate_tab(const Browser& browser, std::string_view key);

// Closes the tab overview, the library sheet and the sign-in sheet, as
// their Done and Cancel buttons do: what gives the address field, the find
// bar or a page the keyboard does so first, so the keys never go where no
// one can see them.
void browser_close_covers(const Browser& browser);

// Selecting.
void browser_select_tab(const Browser& browser, std::string_view key);
void browser_select_adjacent_tab(const Browser& browser, bool backward);
// 8 or more: the last tab; smaller: the tab at that position when there is one.
void browser_select_tab_number(const Browser& browser, std::size_t index);

// Derived values; tracked unless the name says otherwise.
std::string browser_tab_title(const BrowserTab& tab);
bool browser_tab_shows_page(const BrowserTab& tab);
std::string browser_tab_public_url(const BrowserTab& tab);
std::string browser_tab_public_url_untracked(const BrowserTab& tab);
// Clamped to 50..300 and kept as the site's zoom; a private tab keeps it for itself.
void browser_set_zoom_percent(const BrowserTab& tab, std::int64_t percent);
// The zoom a page of the site opens at in this tab.
std::int64_t browser_site_zoom(const BrowserTab& tab, const std::string& site);

// Derived reads of a tab's load error.
bool browser_tab_has_load_error(const BrowserTab& tab);
bool browser_tab_has_certificate_error(const BrowserTab& tab);

}  // namespace pellix
