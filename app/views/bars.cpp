/*
 * Decides what the top and bottom bars hold and builds them. Each bar reads its signals into a
 * small state value, and its content is chosen from that value alone, so an unrelated change in
 * the browser leaves the bar standing. Both bars use the same collapsed test, which keeps them in
 * step.
 */
#include "views/bars.hpp"

#include "actions/chrome_predicates.hpp"
#include "catalog/chrome_ids.hpp"
#include "pellix/preferences/keys.hpp"
#include "views/chrome_colors.hpp"
#include "views/tab_card_views.hpp"
#include "views/tab_cards.hpp"
#include "views/toolbar.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Editing overrides hiding: with bars_hidden true and editing true this is false, so the full
// address bar returns for typing without bars_hidden being changed.
bool collapsed(const Browser& browser) { return browser.bars_hidden.get() && !browser.address.editing.get(); }

vp::BoxedPiece bottom_bar_content(const Browser& browser, BottomBarContent content) {
    switch (content) {
        case BottomBarContent::Empty: return vp::box_piece(vp::decorate(vp::SpacerPiece{}).fixed_height(0));
        case BottomBarContent::MiniBar: return browser_mini_bar(browser);
        case BottomBarContent::NavigationToolbar: return browser_bottom_bar(browser);
        // Leaves the switch for the stack below, the one content made of two bars.
        case BottomBarContent::AddressAndToolbar: break;
    }
    const vuro::Signal<bool> editing = browser.address.editing;
    // Only the toolbar sits in a container that follows editing. The address bar above it is
    // outside, so it is not rebuilt when editing starts.
    return vp::box_piece(vp::vstack(0, vuro::StackAlignment::Start, browser_compact_bar(browser),
                                    vp::dynamic_container([editing] { return !editing.get(); },
                                                          [browser] { return browser_bottom_bar(browser); })));
}

}  // namespace

bool view_wide_navigation_visible() { return !view_compact_width(); }

bool view_top_bar_visible() { return view_compact_width() && vuro::prefs_bool_signal(kPrefAddressTop).get(); }

TopBarState view_top_bar_state(const Browser& browser) { return TopBarState{collapsed(browser)}; }

BottomBarState view_bottom_bar_state(const Browser& browser) {
    return BottomBarState{collapsed(browser), vuro::prefs_bool_signal(kPrefAddressTop).get()};
}

// When collapsed with the address on top, the mini bar belongs to the top bar, so this one is
// Empty; otherwise it would appear twice. The same split holds uncollapsed: address_on_top leaves
// only the navigation toolbar here.
BottomBarContent view_bottom_bar_content(const BottomBarState& state) {
    if (state.collapsed) return state.address_on_top ? BottomBarContent::Empty : BottomBarContent::MiniBar;
    return state.address_on_top ? BottomBarContent::NavigationToolbar : BottomBarContent::AddressAndToolbar;
}

vp::BoxedPiece view_top_bar(Browser browser) {
    // The optional always holds a value, so the bar is never empty; the wrapper serves to rebuild
    // it when the state differs.
    auto content =
        vp::optional_content([browser] { return std::optional<TopBarState>(view_top_bar_state(browser)); },
                             [browser](const TopBarState& state) {
                                 return state.collapsed ? browser_mini_bar(browser) : browser_compact_bar(browser);
                             });
    return vp::box_piece(vp::decorate(std::move(content)).id(kTopBarId));
}

vp::BoxedPiece view_bottom_bar(Browser browser) {
    auto content = vp::optional_content(
        [browser] { return std::optional<BottomBarState>(view_bottom_bar_state(browser)); },
        [browser](const BottomBarState& state) { return bottom_bar_content(browser, view_bottom_bar_content(state)); });
    return vp::box_piece(
        vp::decorate(std::move(content)).background_fn([] { return view_grouped_background(); }).id(kBottomBarId));
}

vp::BoxedPiece view_tab_card_cell(Browser browser, TabId id) {
    // The closures own this copy of the key, so they can still test for the tab after it has
    // closed.
    std::string key = browser_tab_key(id);
    return vp::box_piece(vp::dynamic_container([browser, key] { return view_tab_still_open(browser, key); },
                                               [browser, key] { return browser_tab_card(browser, key); }));
}

}  // namespace pellix
