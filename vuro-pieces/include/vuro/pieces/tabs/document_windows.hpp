// Documents that a platform with native window tabs moved into windows of
// their own: when the view shows its list again each window is taken back
// (the page returns under the node and the toolbar host it was built under),
// and while they stay open their titles follow the model. This platform
// shows documents in the window they were opened in, so its document tabs
// view never opens such a window; the steps are kept for the platforms that do.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/core/node_id.hpp"
#include "vuro/core/toolbar.hpp"

namespace vuro::pieces {

struct DocumentWindowEntry {
    std::string id;
    NodeId page;
    NodeId parent;        // the node the page was built under
    NodeId toolbar_host;  // the toolbar host the page was built under
    SharedToolbarHostCell toolbar;
    std::optional<NodeId> window;  // the root of the document's own window
};

// For each entry with a window, in entry order: takes the window out, gives
// the toolbar binding back its host and moves the page back under its
// parent. Answers the windows taken; the caller asks them to close.
std::vector<NodeId> render_take_document_windows(std::vector<DocumentWindowEntry>& entries);

// For each (id, title) in order, the first entry with the id decides: with a
// window, the window takes the title and (id, window) is yielded; without
// one, nothing, and later entries with that id are not looked at.
std::vector<std::pair<std::string, NodeId>> render_sync_document_window_titles(
    const std::vector<std::pair<std::string, std::string>>& titles, const std::vector<DocumentWindowEntry>& entries);

}  // namespace vuro::pieces
