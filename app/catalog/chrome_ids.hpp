// The element ids of the browser chrome, by which automation finds its
// bars, menus, tabs and sheets. Keyed ids carry a tab id or tab key after
// the declared id. `chrome_register_element_ids` adds them all to the
// program's catalog; start-up calls it once.
#pragma once

#include <span>

#include "catalog/element_id_forms.hpp"
#include "vuro/core/element_id.hpp"

namespace pellix {

// Find bar.
inline constexpr vuro::ElementIdDeclaration kFindBarId = detail::chrome_id("find_bar");
// Plain, although the query is kept per tab in `find_query`: the id does not say which tab is
// being searched.
inline constexpr vuro::ElementIdDeclaration kFindFieldId = detail::chrome_id("find_field");
// `browser_find_bar` puts this on the label with the match count. That label's text is empty while
// the query is empty, so automation can find the element and still read nothing from it.
inline constexpr vuro::ElementIdDeclaration kFindCountId = detail::chrome_id("find_count");
// "find_previous" is also the key of the button's catalog text. The element id and the text key
// are separate names that happen to match, so renaming one leaves the other as it was.
inline constexpr vuro::ElementIdDeclaration kFindPreviousId = detail::chrome_id("find_previous");
inline constexpr vuro::ElementIdDeclaration kFindNextId = detail::chrome_id("find_next");
// The button's text key is just "done". The id has the "find_" prefix to stay apart from
// "overview_done" and "library_done", which share its catalog.
inline constexpr vuro::ElementIdDeclaration kFindDoneId = detail::chrome_id("find_done");

// Error page, per tab.
inline constexpr vuro::ElementIdDeclaration kErrorPageId = detail::chrome_keyed_id("error_page");
// The parts of the error page are keyed like the page itself, so two tabs that show errors at the
// same time keep distinct titles, messages and buttons.
inline constexpr vuro::ElementIdDeclaration kErrorTitleId = detail::chrome_keyed_id("error_title");
inline constexpr vuro::ElementIdDeclaration kErrorMessageId = detail::chrome_keyed_id("error_message");
inline constexpr vuro::ElementIdDeclaration kErrorVisitAnywayId = detail::chrome_keyed_id("error_visit_anyway");
// A separate id from "reload" and "menu_reload", so a test can tell which control it pressed.
inline constexpr vuro::ElementIdDeclaration kErrorRetryId = detail::chrome_keyed_id("error_retry");

// Sign-in sheet.
inline constexpr vuro::ElementIdDeclaration kSignInPageId = detail::chrome_id("sign_in_page");
// Nothing in the sheet's ids names a tab: two sheets shown at once would carry the same ids.
inline constexpr vuro::ElementIdDeclaration kSignInMessageId = detail::chrome_id("sign_in_message");
// Kept apart from "sign_in_message", so a check for a failed attempt need not compare the wording
// of a text that changes with the locale.
inline constexpr vuro::ElementIdDeclaration kSignInFailedId = detail::chrome_id("sign_in_failed");
inline constexpr vuro::ElementIdDeclaration kSignInUserId = detail::chrome_id("sign_in_user");
inline constexpr vuro::ElementIdDeclaration kSignInPasswordId = detail::chrome_id("sign_in_password");
inline constexpr vuro::ElementIdDeclaration kSignInCancelId = detail::chrome_id("sign_in_cancel");
inline constexpr vuro::ElementIdDeclaration kSignInSubmitId = detail::chrome_id("sign_in_submit");

// Tabs.
inline constexpr vuro::ElementIdDeclaration kPageId = detail::chrome_keyed_id("page");
// One letter away from the keyed "tab" of `kTabId`: this one is complete as it stands, while "tab"
// needs a key after it.
inline constexpr vuro::ElementIdDeclaration kTabsId = detail::chrome_id("tabs");
inline constexpr vuro::ElementIdDeclaration kTabStripId = detail::chrome_id("tab_strip");
inline constexpr vuro::ElementIdDeclaration kTabGridId = detail::chrome_id("tab_grid");
inline constexpr vuro::ElementIdDeclaration kOverviewId = detail::chrome_id("overview");
// One of several ids for opening a tab, next to "new_tab_button", "tab_new", "menu_new_tab" and
// "more_new_tab". Each control has its own, so pick the one for the surface under test.
inline constexpr vuro::ElementIdDeclaration kOverviewNewId = detail::chrome_id("overview_new");
inline constexpr vuro::ElementIdDeclaration kTabCountId = detail::chrome_id("tab_count");
inline constexpr vuro::ElementIdDeclaration kOverviewDoneId = detail::chrome_id("overview_done");
// The declared id is only the first part of the element's id; the key completes it. Matching on
// the bare prefix "tab" would also catch "tabs", "tab_strip", "tab_grid" and "tab_count".
inline constexpr vuro::ElementIdDeclaration kTabId = detail::chrome_keyed_id("tab");
inline constexpr vuro::ElementIdDeclaration kTabCloseId = detail::chrome_keyed_id("tab_close");
// A different string from "tab", so the same key can follow both without the two ids becoming
// equal.
inline constexpr vuro::ElementIdDeclaration kTabCardId = detail::chrome_keyed_id("tab_card");
// Shortened to "card_close", not "tab_card_close". It has to differ from "tab_close", because both
// are keyed and may carry the same key.
inline constexpr vuro::ElementIdDeclaration kCardCloseId = detail::chrome_keyed_id("card_close");
inline constexpr vuro::ElementIdDeclaration kMiniBarId = detail::chrome_id("mini_bar");

// Bars.
inline constexpr vuro::ElementIdDeclaration kBackId = detail::chrome_id("back");
inline constexpr vuro::ElementIdDeclaration kForwardId = detail::chrome_id("forward");
inline constexpr vuro::ElementIdDeclaration kShareId = detail::chrome_id("share");
inline constexpr vuro::ElementIdDeclaration kLibraryId = detail::chrome_id("library");
// Has the "_button" suffix because plain "tabs" is already taken by `kTabsId`.
inline constexpr vuro::ElementIdDeclaration kTabsButtonId = detail::chrome_id("tabs_button");
inline constexpr vuro::ElementIdDeclaration kNewTabButtonId = detail::chrome_id("new_tab_button");
inline constexpr vuro::ElementIdDeclaration kAddressBarId = detail::chrome_id("address_bar");
// A complete id of its own, but also the prefix of "address_bar" and the other "address_" ids, so
// lookups should compare the whole id.
inline constexpr vuro::ElementIdDeclaration kAddressId = detail::chrome_id("address");
inline constexpr vuro::ElementIdDeclaration kProgressId = detail::chrome_id("progress");

// Address field, suggestions and bars.
inline constexpr vuro::ElementIdDeclaration kAddressRestingId = detail::chrome_id("address_resting");
inline constexpr vuro::ElementIdDeclaration kAddressClearId = detail::chrome_id("address_clear");
inline constexpr vuro::ElementIdDeclaration kAddressCancelId = detail::chrome_id("address_cancel");
inline constexpr vuro::ElementIdDeclaration kAddressLockId = detail::chrome_id("address_lock");
inline constexpr vuro::ElementIdDeclaration kReloadId = detail::chrome_id("reload");
inline constexpr vuro::ElementIdDeclaration kPageMenuId = detail::chrome_id("page_menu");
inline constexpr vuro::ElementIdDeclaration kSuggestionsId = detail::chrome_id("suggestions");
// Keyed, one per entry, while "suggestions" above is plain. Dropping or adding the final "s" gives
// another valid declaration, so the mistake would not show up as an unknown id.
inline constexpr vuro::ElementIdDeclaration kSuggestionId = detail::chrome_keyed_id("suggestion");
inline constexpr vuro::ElementIdDeclaration kTopBarId = detail::chrome_id("top_bar");
inline constexpr vuro::ElementIdDeclaration kBottomBarId = detail::chrome_id("bottom_bar");
// Keyed, in contrast to the plain "add_list": several of these can exist together, and the key
// tells them apart.
inline constexpr vuro::ElementIdDeclaration kRemoveListId = detail::chrome_keyed_id("remove_list");

// Start page, per tab.
inline constexpr vuro::ElementIdDeclaration kStartPageId = detail::chrome_keyed_id("start_page");
// The declaration records only that a key follows, not what the key is. Code that attaches the id
// and code that looks it up must agree on the key.
inline constexpr vuro::ElementIdDeclaration kFavoriteId = detail::chrome_keyed_id("favorite");
inline constexpr vuro::ElementIdDeclaration kFrequentId = detail::chrome_keyed_id("frequent");
// Plain, although the start page around it is keyed: the id is the same whichever tab's page shows
// it, so the tab has to be told from "start_page".
inline constexpr vuro::ElementIdDeclaration kPrivateExplainerId = detail::chrome_id("private_explainer");
inline constexpr vuro::ElementIdDeclaration kFavoritesEmptyId = detail::chrome_id("favorites_empty");

// Filter-list page.
inline constexpr vuro::ElementIdDeclaration kFilterListsStatusId = detail::chrome_id("filter_lists_status");
// The settings rows below have a similar set, "blocking_status", "blocking_reload" and
// "blocking_update". The prefixes keep the two sets apart.
inline constexpr vuro::ElementIdDeclaration kFilterListsReloadId = detail::chrome_id("filter_lists_reload");
inline constexpr vuro::ElementIdDeclaration kFilterListsUpdateId = detail::chrome_id("filter_lists_update");
inline constexpr vuro::ElementIdDeclaration kFilterListsRestoreId = detail::chrome_id("filter_lists_restore");
// Keyed, one per preset, whereas "filter_lists_restore" above is a single plain id.
inline constexpr vuro::ElementIdDeclaration kRestorePresetId = detail::chrome_keyed_id("restore_preset");
inline constexpr vuro::ElementIdDeclaration kFilterListId = detail::chrome_keyed_id("filter_list");
// Three plain ids share the "add_list" stem: this one, "add_list" itself and "add_list_status".
// Match them whole, not by prefix.
inline constexpr vuro::ElementIdDeclaration kAddListUrlId = detail::chrome_id("add_list_url");
inline constexpr vuro::ElementIdDeclaration kAddListId = detail::chrome_id("add_list");
inline constexpr vuro::ElementIdDeclaration kAddListStatusId = detail::chrome_id("add_list_status");
inline constexpr vuro::ElementIdDeclaration kDocumentBlockingId = detail::chrome_id("document_blocking");
inline constexpr vuro::ElementIdDeclaration kSameSiteBlockingId = detail::chrome_id("same_site_blocking");

// Settings rows without a preference.
inline constexpr vuro::ElementIdDeclaration kFilterListsRowId = detail::chrome_id("filter_lists");
inline constexpr vuro::ElementIdDeclaration kBlockingStatusId = detail::chrome_id("blocking_status");
inline constexpr vuro::ElementIdDeclaration kBlockingReloadId = detail::chrome_id("blocking_reload");
inline constexpr vuro::ElementIdDeclaration kBlockingUpdateId = detail::chrome_id("blocking_update");
// The "_all" suffix separates this from the library's "clear_history" in `kClearHistoryId`. Both
// tables belong to the "pellix" catalog, so a new id has to be checked against both.
inline constexpr vuro::ElementIdDeclaration kClearHistoryAllId = detail::chrome_id("clear_history_all");
inline constexpr vuro::ElementIdDeclaration kClearWebsiteDataId = detail::chrome_id("clear_website_data");
inline constexpr vuro::ElementIdDeclaration kClearBookmarksId = detail::chrome_id("clear_bookmarks");

// Navigation bar.
inline constexpr vuro::ElementIdDeclaration kToolbarId = detail::chrome_id("toolbar");
inline constexpr vuro::ElementIdDeclaration kHomeId = detail::chrome_id("home");
inline constexpr vuro::ElementIdDeclaration kBookmarkId = detail::chrome_id("bookmark");
// Plain despite its "tab_" prefix, which it shares with the keyed "tab_close" and "tab_card": no
// key follows it.
inline constexpr vuro::ElementIdDeclaration kTabNewId = detail::chrome_id("tab_new");
inline constexpr vuro::ElementIdDeclaration kMoreId = detail::chrome_id("more");

// Menu entries.
inline constexpr vuro::ElementIdDeclaration kMenuNewTabId = detail::chrome_id("menu_new_tab");
// The matching entry under "more_" is "more_private_tab", without "new". The id of one menu can
// therefore not always be derived from the other by swapping the prefix.
inline constexpr vuro::ElementIdDeclaration kMenuNewPrivateTabId = detail::chrome_id("menu_new_private_tab");
inline constexpr vuro::ElementIdDeclaration kMenuOpenLocationId = detail::chrome_id("menu_open_location");
inline constexpr vuro::ElementIdDeclaration kMenuCloseTabId = detail::chrome_id("menu_close_tab");
inline constexpr vuro::ElementIdDeclaration kMenuReopenTabId = detail::chrome_id("menu_reopen_tab");
inline constexpr vuro::ElementIdDeclaration kMenuFindId = detail::chrome_id("menu_find");
inline constexpr vuro::ElementIdDeclaration kMenuReloadId = detail::chrome_id("menu_reload");
inline constexpr vuro::ElementIdDeclaration kMenuZoomInId = detail::chrome_id("menu_zoom_in");
inline constexpr vuro::ElementIdDeclaration kMenuZoomOutId = detail::chrome_id("menu_zoom_out");
inline constexpr vuro::ElementIdDeclaration kMenuZoomResetId = detail::chrome_id("menu_zoom_reset");
// The "menu_" prefix keeps entries apart from bar buttons for the same action, here "back". Both
// can be on screen together, so they must not share an id.
inline constexpr vuro::ElementIdDeclaration kMenuBackId = detail::chrome_id("menu_back");
inline constexpr vuro::ElementIdDeclaration kMenuForwardId = detail::chrome_id("menu_forward");
inline constexpr vuro::ElementIdDeclaration kMenuHomeId = detail::chrome_id("menu_home");
inline constexpr vuro::ElementIdDeclaration kMenuHistoryId = detail::chrome_id("menu_history");
inline constexpr vuro::ElementIdDeclaration kMenuAddBookmarkId = detail::chrome_id("menu_add_bookmark");
inline constexpr vuro::ElementIdDeclaration kMenuBookmarksId = detail::chrome_id("menu_bookmarks");
inline constexpr vuro::ElementIdDeclaration kMenuShowTabsId = detail::chrome_id("menu_show_tabs");
inline constexpr vuro::ElementIdDeclaration kMenuNextTabId = detail::chrome_id("menu_next_tab");
inline constexpr vuro::ElementIdDeclaration kMenuPreviousTabId = detail::chrome_id("menu_previous_tab");
// From here on the prefix is "more_". Forward alone thus has three ids: "forward", "menu_forward"
// and "more_forward".
inline constexpr vuro::ElementIdDeclaration kMoreForwardId = detail::chrome_id("more_forward");
inline constexpr vuro::ElementIdDeclaration kMoreHistoryId = detail::chrome_id("more_history");
inline constexpr vuro::ElementIdDeclaration kMoreSettingsId = detail::chrome_id("more_settings");
inline constexpr vuro::ElementIdDeclaration kMoreNewTabId = detail::chrome_id("more_new_tab");
inline constexpr vuro::ElementIdDeclaration kMorePrivateTabId = detail::chrome_id("more_private_tab");
inline constexpr vuro::ElementIdDeclaration kMoreFindId = detail::chrome_id("more_find");
inline constexpr vuro::ElementIdDeclaration kMoreZoomInId = detail::chrome_id("more_zoom_in");
inline constexpr vuro::ElementIdDeclaration kMoreZoomOutId = detail::chrome_id("more_zoom_out");
// As with "menu_zoom_reset", the id names the entry and not the resulting zoom, which comes from a
// preference.
inline constexpr vuro::ElementIdDeclaration kMoreZoomResetId = detail::chrome_id("more_zoom_reset");
inline constexpr vuro::ElementIdDeclaration kMoreDesktopSiteId = detail::chrome_id("more_desktop_site");
inline constexpr vuro::ElementIdDeclaration kMoreHideToolbarId = detail::chrome_id("more_hide_toolbar");
inline constexpr vuro::ElementIdDeclaration kMoreCopyLinkId = detail::chrome_id("more_copy_link");

// Every declaration above, for the catalog.
std::span<const vuro::ElementIdDeclaration> chrome_element_ids();
// Declaring a constant above registers nothing by itself: the ids reach the catalog only through
// this call.
void chrome_register_element_ids();

}  // namespace pellix
