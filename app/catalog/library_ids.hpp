// Element ids of the library pane, its lists and the downloads list; keyed
// ones take a record id. Registered with the chrome's ids at start-up.
#pragma once

#include <span>

#include "catalog/element_id_forms.hpp"
#include "vuro/core/element_id.hpp"

namespace pellix {

// "library_page" and "library_pane" differ by a single letter and are both valid, so a slip
// between them compiles and names the other element.
inline constexpr vuro::ElementIdDeclaration kLibraryPageId = detail::chrome_id("library_page");
inline constexpr vuro::ElementIdDeclaration kLibraryPaneId = detail::chrome_id("library_pane");
inline constexpr vuro::ElementIdDeclaration kLibrarySearchId = detail::chrome_id("library_search");
inline constexpr vuro::ElementIdDeclaration kLibraryDoneId = detail::chrome_id("library_done");
inline constexpr vuro::ElementIdDeclaration kLibraryEditId = detail::chrome_id("library_edit");
// Not the settings row, which is "clear_history_all" in the chrome's table.
inline constexpr vuro::ElementIdDeclaration kClearHistoryId = detail::chrome_id("clear_history");
inline constexpr vuro::ElementIdDeclaration kClearDownloadsId = detail::chrome_id("clear_downloads");
inline constexpr vuro::ElementIdDeclaration kHistoryListId = detail::chrome_id("history_list");
inline constexpr vuro::ElementIdDeclaration kBookmarksListId = detail::chrome_id("bookmarks_list");
inline constexpr vuro::ElementIdDeclaration kDownloadsListId = detail::chrome_id("downloads_list");
// The three "_empty" ids are separate from the "_list" ids, so a test can look for the empty state
// directly without counting rows.
inline constexpr vuro::ElementIdDeclaration kHistoryEmptyId = detail::chrome_id("history_empty");
inline constexpr vuro::ElementIdDeclaration kBookmarksEmptyId = detail::chrome_id("bookmarks_empty");
inline constexpr vuro::ElementIdDeclaration kDownloadsEmptyId = detail::chrome_id("downloads_empty");
// Keyed from here to the end: the declared id needs a record id after it to name one row or one
// part of a row.
inline constexpr vuro::ElementIdDeclaration kHistoryRowId = detail::chrome_keyed_id("history_row");
inline constexpr vuro::ElementIdDeclaration kBookmarkRowId = detail::chrome_keyed_id("bookmark_row");
inline constexpr vuro::ElementIdDeclaration kHistoryRemoveId = detail::chrome_keyed_id("history_remove");
inline constexpr vuro::ElementIdDeclaration kDownloadRowId = detail::chrome_keyed_id("download_row");
// The parts of a download row are keyed like the row, so a test can reach one download's name or
// status without going through its row.
inline constexpr vuro::ElementIdDeclaration kDownloadNameId = detail::chrome_keyed_id("download_name");
inline constexpr vuro::ElementIdDeclaration kDownloadStatusId = detail::chrome_keyed_id("download_status");
inline constexpr vuro::ElementIdDeclaration kDownloadDismissId = detail::chrome_keyed_id("download_dismiss");

// The span covers a static table in the source file, so callers may keep it. The table is separate
// from the constants above, and a new id must be added to both.
std::span<const vuro::ElementIdDeclaration> library_element_ids();

}  // namespace pellix
