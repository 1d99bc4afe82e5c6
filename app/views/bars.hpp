// Which bars the tab view shows and what they hold. In a Compact window the
// page has a top and a bottom bar, and the address bar sits in one of them
// (`pellix.address.top`); a hidden toolbar reduces them to the mini bar
// until the address is edited again; the find bar takes the bottom bar's
// place. Wider windows show the navigation pane instead. Each state is a
// tracked read, and a bar is rebuilt only when its state changes.
#pragma once

#include <cstdint>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

bool view_wide_navigation_visible();
// Compact, with the address on top.
bool view_top_bar_visible();

struct TopBarState {
    bool collapsed = false;  // the toolbar is hidden and the address is not edited
    friend bool operator==(const TopBarState&, const TopBarState&) = default;
};
struct BottomBarState {
    bool collapsed = false;
    bool address_on_top = false;
    friend bool operator==(const BottomBarState&, const BottomBarState&) = default;
};
TopBarState view_top_bar_state(const Browser& browser);
BottomBarState view_bottom_bar_state(const Browser& browser);

enum class BottomBarContent : std::uint8_t { Empty, MiniBar, NavigationToolbar, AddressAndToolbar };
BottomBarContent view_bottom_bar_content(const BottomBarState& state);

// "top_bar": the mini bar while collapsed, else the compact address bar.
vuro::pieces::BoxedPiece view_top_bar(Browser browser);
// "bottom_bar", on the grouped background; with the address at the bottom
// the navigation toolbar under it gives way while the address is edited.
vuro::pieces::BoxedPiece view_bottom_bar(Browser browser);

// The card of the tab with that id, while the tab is still open.
vuro::pieces::BoxedPiece view_tab_card_cell(Browser browser, TabId id);

}  // namespace pellix
