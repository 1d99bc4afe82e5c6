// The chrome's yes-or-no questions: when a command or menu entry is
// available, when a toggle is on, and which control shows. Each is a
// tracked read, false without a selected tab unless it says otherwise.
#pragma once

#include <cstdint>

#include "browser/browser_state.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// The window's width class is known and Compact (tracked).
bool view_compact_width();

bool view_page_actions_available(const Browser& browser);
// A page shows and the tree host has a share facility.
bool view_share_available(const Browser& browser);
bool view_page_is_loading(const Browser& browser);
bool view_back_available(const Browser& browser);
bool view_forward_available(const Browser& browser);
// Follows only the closed-tab count.
bool view_reopen_available(const Browser& browser);
bool view_desktop_site_mode(const Browser& browser);
bool view_find_has_matches(const BrowserTab& tab);
// Never available: it reads the tab so that the menu follows it.
bool view_more_menu_desktop_site_available(const Browser& browser);
// A page shows in a Compact window.
bool view_compact_page_actions(const Browser& browser);
bool view_find_bar_shown(const Browser& browser);
// Compact, and no tab or the selected tab's find bar is hidden.
bool view_compact_bottom_bar_shown(const Browser& browser);

// The navigation sidebar shows: mode 0 always, 1 never, 2 and 3 while the
// node's width is known and not Compact.
bool view_sidebar_visible(const vuro::Signal<std::uint8_t>& mode, vuro::NodeId navigation_view);

// The address bar's trailing state in one read.
struct AddressTrailingState {
    bool editing = false;
    bool has_text = false;
    bool shows_page = false;
    bool loading = false;
    friend bool operator==(const AddressTrailingState&, const AddressTrailingState&) = default;
};
AddressTrailingState view_address_trailing_state(const Browser& browser);

}  // namespace pellix
