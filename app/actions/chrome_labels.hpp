// The texts the chrome shows that follow the browser's state: localized
// labels (placeholder, blocked count, site default level, tab count, zoom,
// find count, desktop site, bookmark), the bookmark symbol, and the title
// and symbol of a suggestion row. Each is a tracked read of what it was
// handed, so the piece that shows it re-runs it when that state changes;
// none writes anything. Having no selected tab gives the defaults (zoom
// 100, count 0, "add_bookmark", "request_desktop_site").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_state.hpp"
#include "library/library_queries.hpp"
#include "pellix/model/completion.hpp"
#include "pellix/model/search_engine.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

using BookmarkList = vuro::Signal<std::vector<Bookmark>>;

// The bookmark symbol's two forms.
inline constexpr std::uint8_t kSymbolBookmarked = 13;
inline constexpr std::uint8_t kSymbolNotBookmarked = 14;

// The active engine's name: a preset's display name, else the host of the
// custom template, else empty.
std::string view_search_engine_name(const SearchEngine& engine);

std::string view_address_placeholder_text();
std::string view_blocked_count_text(const Browser& browser);
std::string view_site_blocking_default_text();
std::string view_tab_count_text(const vuro::Signal<std::vector<std::string>>& tab_keys);
std::string view_zoom_percent_text(const Browser& browser);
std::string view_find_count_text(const BrowserTab& tab);
std::string view_desktop_site_text(const Browser& browser);
std::string view_bookmark_text(const Browser& browser, const BookmarkList& bookmarks);
std::uint8_t view_bookmark_symbol(const Browser& browser, const BookmarkList& bookmarks);

// The page's key matches some bookmark's; never for a page without a key
// (not http, https or file).
bool view_page_bookmarked(const BrowserTab& tab, const BookmarkList& bookmarks);

// The error page's title and message alone; empty without a load error.
std::string view_error_page_title(const vuro::Signal<std::optional<LoadError>>& load_error);
std::string view_error_page_message(const vuro::Signal<std::optional<LoadError>>& load_error);

// A suggestion row's title and the name of its symbol.
std::string view_suggestion_title(const AddressSuggestion& row);
std::string_view view_suggestion_symbol(const AddressSuggestion& row);

}  // namespace pellix
