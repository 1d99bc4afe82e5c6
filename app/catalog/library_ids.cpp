/*
 * Gathers the library's id constants into one static table and hands it out as a span, which stays
 * valid for the whole run.
 */
#include "catalog/library_ids.hpp"

namespace pellix {
namespace {

// Filled by hand: a constant added to the header is not included until it is listed here.
const vuro::ElementIdDeclaration kLibraryIds[] = {
    kLibraryPageId,   kLibraryPaneId,    kLibrarySearchId,  kLibraryDoneId,    kLibraryEditId,
    kClearHistoryId,  kClearDownloadsId, kHistoryListId,    kBookmarksListId,  kDownloadsListId,
    kHistoryEmptyId,  kBookmarksEmptyId, kDownloadsEmptyId, kHistoryRowId,     kBookmarkRowId,
    kHistoryRemoveId, kDownloadRowId,    kDownloadNameId,   kDownloadStatusId, kDownloadDismissId,
};

}  // namespace

std::span<const vuro::ElementIdDeclaration> library_element_ids() { return kLibraryIds; }

}  // namespace pellix
