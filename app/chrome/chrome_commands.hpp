// The actions the chrome's menus, shortcuts and buttons share: opening a new
// tab ready for typing, the zoom steps, the library pane, and acting on the
// selected tab when there is one. Selected tabs are read untracked: these
// run from handlers, not from views.
#pragma once

#include <cstdint>

#include "browser/browser_state.hpp"

namespace pellix {

inline constexpr std::uint8_t kLibraryPaneBookmarks = 0;
inline constexpr std::uint8_t kLibraryPaneHistory = 1;

// Opens a selected tab on its start page with the address field editing.
// The tab is private when asked, or when the selected tab is private while
// the tab overview shows.
void browser_new_tab_for_editing(const Browser& browser, bool always_private);

// The zoom steps: 50, 75, 85, 100, 115, 125, 150, 175, 200, 250, 300. A zoom
// beyond the last step going further stays as it is (the setter clamps it).
std::int64_t browser_zoom_step_up(std::int64_t zoom);
std::int64_t browser_zoom_step_down(std::int64_t zoom);
// On the selected tab: one step in or out, or back to the default zoom.
void browser_zoom_in(const Browser& browser);
void browser_zoom_out(const Browser& browser);
void browser_zoom_reset(const Browser& browser);

// Shows the bar on the selected tab when it shows a page.
void browser_show_find(const Browser& browser);
void browser_toggle_desktop_site(const Browser& browser);
void browser_show_library_pane(const Browser& browser, std::uint8_t pane);

}  // namespace pellix
