// How a tab is sent to an address and how its page's life is followed:
// navigating the selected tab (external schemes go to the system, typed
// http addresses are upgraded to https with a fallback), starting a load in
// a sleeping tab, stop and reload, home, back and forward availability,
// retry, the web view's state reports, page loaded, load failures and the
// end of the tab's web content. The web view itself is driven through the
// tab's signals and triggers. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "browser/browser_state.hpp"
#include "pellix/model/address_classify.hpp"

namespace pellix {

// A repeated end of the web content within this time shows the error page.
inline constexpr std::int64_t kContentGoneRepeatMs = 15000;

// A failed load as the web view reports it.
struct LoadFailure {
    std::string url;  // may be empty: the tab's own address
    LoadErrorKind kind = LoadErrorKind::Other;
    std::int64_t code = 0;
    std::string message;
};

// The batches: `url` in fixture form.
void browser_tab_begin_navigation(const BrowserTab& tab, std::string url);
void browser_tab_start_load(const BrowserTab& tab);
void browser_tab_set_load_error(const BrowserTab& tab, std::string url, LoadErrorKind kind);

void browser_navigate_typed(const Browser& browser, const TypedAddress& typed, bool typed_flag);
// Opens a tab when none is selected; the address goes to it on the next turn.
void browser_navigate_current(const Browser& browser, std::string_view url, bool typed_flag);
// `url` in public form.
void browser_tab_navigate(const BrowserTab& tab, std::string_view url);
void browser_tab_wake(const BrowserTab& tab);
void browser_stop_or_reload(const BrowserTab& tab);
void browser_go_home(const Browser& browser);
bool browser_tab_can_go_back(const BrowserTab& tab);
bool browser_tab_can_go_forward(const BrowserTab& tab);
void browser_tab_retry_load(const BrowserTab& tab);
// The tab's web view takes the keyboard once this turn has built and laid
// it out, as after a load the user asked for.
void browser_tab_focus_page(const BrowserTab& tab);

// The web view's reports.
// The address the view shows now; another page than the tab's drops its picture.
void browser_tab_report_address(const BrowserTab& tab, std::string url);
void browser_tab_apply_nav_state(const BrowserTab& tab, const NavState& state);
void browser_tab_page_loaded(const BrowserTab& tab);
// The navigation under way shows no page (the view hands it over as a
// download, or it is stopped): the tab's next page, reached another way, is
// no typed visit.
void browser_tab_navigation_without_page(const BrowserTab& tab);
// The view reports that a navigation ended with no page of its own (a
// download, a stop, a refusal, a reply with no content) and still shows the
// page before, or no page at all when it never showed one: the navigation
// shows no page, and the tab's load is over.
void browser_tab_page_kept(const BrowserTab& tab, bool shows_page);
void browser_tab_load_failed(const BrowserTab& tab, const LoadFailure& failure);
void browser_tab_process_gone(const Browser& browser, const BrowserTab& tab);

}  // namespace pellix
