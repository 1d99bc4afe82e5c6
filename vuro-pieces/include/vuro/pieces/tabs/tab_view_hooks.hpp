// What a tab view hands to a sidebar shown in its tab style: the rows (one
// per open tab, following the tab list) and the page of a route (the tab's
// content; an empty piece without a route). Its tab events are
// `document_tab_event` (document_tab_events.hpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/pieces/navigation/sidebar_row.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// Reads the ids tracked, so the sidebar rebuilds its rows when tabs change.
SidebarSource<std::string> tab_rows_source(Signal<std::vector<std::string>> tab_ids, DocumentTitle tab_title);
SharedFn<BoxedPiece(std::optional<std::string>)> tab_page_builder(DocumentContent tab_content);

}  // namespace vuro::pieces
