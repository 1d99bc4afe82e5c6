// What a tab view hands to a sidebar shown in its tab style: the rows (one
// per open tab, following the tab list) and the page of a route (the tab's
// page; an empty piece without a route). Its tab events are
// `document_tab_event` (document_tab_events.hpp).
//
// A tab's page builds its content as active only while its tab is the
// selected one, so route handlers registered inside a hidden tab stay quiet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/navigation/sidebar_row.hpp"
#include "vuro/pieces/tabs/document_tabs.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// Reads the ids tracked, so the sidebar rebuilds its rows when tabs change.
SidebarSource<std::string> tab_rows_source(Signal<std::vector<std::string>> tab_ids, DocumentTitle tab_title);
struct TabPagePiece {
    std::string id;
    DocumentTabs model;
    BoxedPiece content;

    NodeId build(NodeId parent) &&;
};

SharedFn<BoxedPiece(std::optional<std::string>)> tab_page_builder(DocumentTabs model, DocumentContent tab_content);

}  // namespace vuro::pieces
