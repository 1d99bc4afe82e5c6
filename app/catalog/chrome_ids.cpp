/*
 * Gathers the element ids of the browser's chrome in one constant table and hands them to the
 * framework's element tree. The same table serves both functions: one lends it out as a view, the
 * other registers it and then the library's ids, which are kept in a list of their own.
 */
#include "catalog/chrome_ids.hpp"

#include "catalog/library_ids.hpp"
#include "vuro/core/element_ids.hpp"

namespace pellix {
namespace {

// The array takes its length from this list, so an id added here reaches both the view and the
// registration with no count to update; one left out is in neither.
const vuro::ElementIdDeclaration kChromeIds[] = {
    kFindBarId, kFindFieldId, kFindCountId, kFindPreviousId, kFindNextId, kFindDoneId,
    kErrorPageId, kErrorTitleId, kErrorMessageId, kErrorVisitAnywayId, kErrorRetryId,
    kSignInPageId, kSignInMessageId, kSignInFailedId, kSignInUserId, kSignInPasswordId, kSignInCancelId,
    kSignInSubmitId,
    kPageId, kTabsId, kTabStripId, kTabGridId, kOverviewId, kOverviewNewId, kTabCountId, kOverviewDoneId, kTabId,
    kTabCloseId, kTabCardId, kCardCloseId, kMiniBarId,
    kBackId, kForwardId, kShareId, kLibraryId, kTabsButtonId, kNewTabButtonId, kAddressBarId, kAddressId, kProgressId,
    kAddressRestingId, kAddressClearId, kAddressCancelId, kAddressLockId, kReloadId, kPageMenuId, kSuggestionsId,
    kSuggestionId, kTopBarId, kBottomBarId, kRemoveListId,
    kStartPageId, kFavoriteId, kFrequentId, kPrivateExplainerId, kFavoritesEmptyId,
    kFilterListsStatusId, kFilterListsReloadId, kFilterListsUpdateId, kFilterListsRestoreId, kRestorePresetId,
    kFilterListId, kAddListUrlId, kAddListId, kAddListStatusId, kDocumentBlockingId, kSameSiteBlockingId,
    kFilterListsRowId, kBlockingStatusId, kBlockingReloadId, kBlockingUpdateId, kClearHistoryAllId,
    kClearWebsiteDataId, kClearBookmarksId,
    kToolbarId, kHomeId, kBookmarkId, kTabNewId, kMoreId,
    kMenuNewTabId, kMenuNewPrivateTabId, kMenuOpenLocationId, kMenuCloseTabId, kMenuReopenTabId, kMenuFindId,
    kMenuReloadId, kMenuZoomInId, kMenuZoomOutId, kMenuZoomResetId, kMenuBackId, kMenuForwardId, kMenuHomeId,
    kMenuHistoryId, kMenuAddBookmarkId, kMenuBookmarksId, kMenuShowTabsId, kMenuNextTabId, kMenuPreviousTabId,
    kMoreForwardId, kMoreHistoryId, kMoreSettingsId, kMoreNewTabId, kMorePrivateTabId, kMoreFindId, kMoreZoomInId,
    kMoreZoomOutId, kMoreZoomResetId, kMoreDesktopSiteId, kMoreHideToolbarId, kMoreCopyLinkId,
};

}  // namespace

// The span points into the static table, so it stays valid for the whole run and the caller owns
// nothing. The library's ids are not in it.
std::span<const vuro::ElementIdDeclaration> chrome_element_ids() { return kChromeIds; }

void chrome_register_element_ids() {
    vuro::tree_register_element_id_declarations(kChromeIds);
    // A separate call, since the table above does not include this list.
    vuro::tree_register_element_id_declarations(library_element_ids());
}

}  // namespace pellix
