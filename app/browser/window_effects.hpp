// The browser window's effects: a tab follows its web view's reported state
// and restarts its blocked count with every load; a new user agent reloads
// the pages; at most 32 tabs stay loaded; the tab set is saved as the
// session; the address field follows the page while not edited and is
// prepared or reset when editing starts or ends; the tab list follows the
// overview flag. Each is a phase-1 effect whose first run only records what
// it read; later runs act, untracked. User-interface thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "browser/browser_state.hpp"
#include "pellix/model/session.hpp"

namespace pellix {

inline constexpr std::string_view kSessionKey = "pellix.session";

// On a change of selection: ends the opener chain unless the new tab is its
// opener, stamps the viewed times, resets the address field, marks the tab
// used and wakes it, then keeps at most 32 tabs loaded.
void browser_selection_effect(const Browser& browser);
// Hides the bars while the user scrolls the selected page down, shows them
// when it scrolls back up, reaches the top or the end, or another tab is
// selected. A resize never changes them, and a user scroll right after a
// change waits (`kBarsSettleMs`) so the bars do not flicker while they slide.
inline constexpr std::int64_t kBarsSettleMs = 350;
void browser_bars_autohide_effect(const Browser& browser);
// The same on the clock `now_ms`.
void browser_bars_autohide_effect(const Browser& browser, vuro::SharedFn<std::int64_t()> now_ms);
void tab_page_state_effect(const BrowserTab& tab);
void tab_blocked_count_effect(const BrowserTab& tab);
// Keeps the tab's loading flag in step with its progress; a phase-0 effect,
// unlike the others, so the readers of the flag run once it is settled.
void tab_loading_effect(const BrowserTab& tab);
void browser_user_agent_effect(const Browser& browser);
void browser_site_zooms_effect(const Browser& browser);
void browser_live_tab_limit_effect(const Browser& browser);
void browser_session_save_effect(const Browser& browser);
void address_text_effect(const Browser& browser);
void address_editing_effect(const Browser& browser);
void tab_overview_shown_effect(const Browser& browser, vuro::Signal<bool> list_shown);

// The non-private tabs in strip order, with the selection; a tab not yet
// built counts as its spec will build it. Tracked.
Session browser_session_snapshot(const Browser& browser);

}  // namespace pellix
