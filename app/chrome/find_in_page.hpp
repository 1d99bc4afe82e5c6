// Find in page: the matching runs inside the page, in a script object of
// ours kept on the page's window; the browser sends it one short command at
// a time through the tab's web view and writes each answer, the current
// match and the total, into the tab's `find_matches`. Answers are not
// ordered against each other: the last one to arrive is what the bar shows.
// A failed evaluation leaves `find_matches` as it was; an answer that does
// not read gives (0, 0). User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

// No search marks more matches than this, whatever the page.
inline constexpr std::uint32_t kFindMatchLimit = 1000;

// An expression answering the page's find object (made on first use).
std::string_view browser_find_script();

// The four commands: the script followed by one call.
std::string browser_find_search_command(std::string_view query);
std::string browser_find_next_command();
std::string browser_find_previous_command();
std::string browser_find_clear_command();

// {"current": n, "total": n}; a member that is not an unsigned integer reads 0.
FindMatches browser_find_state_parse(std::string_view reply);
// Empty for an empty query, else "find_count" or "find_none".
std::string browser_find_count_text(std::string_view query, FindMatches matches);

// Runs `command` and writes its answer into `matches`.
vuro::Task<void> browser_find_run_task(vuro::webview::WebViewHandle web_view, vuro::Signal<FindMatches> matches,
                                       std::string command);
void browser_find_run(const BrowserTab& tab, std::string command);
void browser_find_next(const BrowserTab& tab);
void browser_find_previous(const BrowserTab& tab);
// Hides the bar, empties the field and takes the highlights away.
void browser_find_done(const BrowserTab& tab);

// Searches again after every change of the tab's query (not on its first run).
void browser_find_search_effect(const BrowserTab& tab);

// The bar for the tab selected now; an empty piece without one.
vuro::pieces::BoxedPiece browser_find_bar(const Browser& browser);

}  // namespace pellix
