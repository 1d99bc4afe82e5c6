/*
 * Brings documents shown in windows of their own back into the view, and keeps the titles of those
 * windows up to date. Both functions work on a list of entries whose window is empty while the
 * document is not detached.
 */
#include "vuro/pieces/tabs/document_windows.hpp"

#include <algorithm>

#include "vuro/core/tree_access.hpp"
#include "vuro/core/windows.hpp"

namespace vuro::pieces {

std::vector<NodeId> render_take_document_windows(std::vector<DocumentWindowEntry>& entries) {
    std::vector<NodeId> windows;
    for (DocumentWindowEntry& entry : entries) {
        if (!entry.window) continue;
        // Emptying the entry means a second call skips it. The caller receives the window after
        // its toolbar host and page have been put back.
        windows.push_back(*std::exchange(entry.window, std::nullopt));
        if (entry.toolbar) app_toolbar_set_host(*entry.toolbar, entry.toolbar_host);
        tree_move_node(entry.page, entry.parent);
    }
    return windows;
}

std::vector<std::pair<std::string, NodeId>> render_sync_document_window_titles(
    const std::vector<std::pair<std::string, std::string>>& titles, const std::vector<DocumentWindowEntry>& entries) {
    std::vector<std::pair<std::string, NodeId>> synced;
    for (const auto& [id, title] : titles) {
        const auto first = std::ranges::find(entries, id, &DocumentWindowEntry::id);
        // Titles without an entry or a window are skipped, so the result lists just the windows
        // that were given a title.
        if (first == entries.end() || !first->window) continue;
        app_window_set_title(*first->window, title);
        synced.emplace_back(id, *first->window);
    }
    return synced;
}

}  // namespace vuro::pieces
