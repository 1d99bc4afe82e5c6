// The search of find in page that follows a tab's query. The matching runs
// in the page (the library's find script); each change of the query sends
// one search and writes the page's answer, the current match and the total,
// into the tab's `find_matches`. Answers are not ordered against each
// other: the last one to arrive is what the bar shows. A failed evaluation
// leaves `find_matches` as it was. User-interface thread only.
#pragma once

#include <string>
#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/base/futures.hpp"

namespace pellix {

// Empty for an empty query, else "find_count" or "find_none".
std::string browser_find_count_text(std::string_view query, FindMatches matches);

// Runs `command` and writes its answer into `matches`.
vuro::Task<void> browser_find_run_task(vuro::webview::WebViewHandle web_view, vuro::Signal<FindMatches> matches,
                                       std::string command);

void browser_find_next(const BrowserTab& tab);
void browser_find_previous(const BrowserTab& tab);
// Hides the bar, empties the field and takes the highlights away.
void browser_find_done(const BrowserTab& tab);

// Searches again after every change of the tab's query; on its first run
// only when the query is kept but the page shows no match for it.
void browser_find_search_effect(const BrowserTab& tab);

}  // namespace pellix
