// What surrounds the address text field: the resting row that stands in
// for the field while the address is not edited, the leading glyph, the
// trailing clear, stop or reload button, the cancel button and the page
// menu button. Everything turns on the address bar's editing flag: set by
// a tap on the resting row (or by opening a location), cleared when the
// field resets. Views build a fresh piece on each call; the state and
// predicate reads are tracked so the slots holding them follow the browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "actions/chrome_predicates.hpp"
#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

bool view_when_editing(const AddressBar& bar);
bool view_when_not_editing(const AddressBar& bar);

// The short address of the page, or "address_placeholder" with the engine's name.
std::string view_address_resting_text(const Browser& browser);
// A selected tab shows a page whose public address is https, about or data.
bool view_address_secure_page(const Browser& browser);

struct AddressIconState {
    bool editing = false;
    bool secure = false;
    friend bool operator==(const AddressIconState&, const AddressIconState&) = default;
};
AddressIconState view_address_icon_state(const AddressBar& bar, const Browser& browser);

// The wide pane's leading glyph: the lock (with its id and label) only
// while resting on a secure page, else the decorative search glyph.
struct AddressGlyph {
    std::string_view symbol;
    double side = 0;
    bool identified = false;  // carries "address_lock" and the "secure_connection" label
    friend bool operator==(const AddressGlyph&, const AddressGlyph&) = default;
};
AddressGlyph view_address_leading_glyph(const AddressIconState& state);

// The wide pane's shorter state: show clear, show the page button, loading.
struct CompactAddressState {
    bool show_clear = false;
    bool show_page_button = false;
    bool loading = false;
    friend bool operator==(const CompactAddressState&, const CompactAddressState&) = default;
};
CompactAddressState view_compact_address_state(const Browser& browser);
AddressTrailingState view_trailing_state_of(const CompactAddressState& state);

vuro::pieces::BoxedPiece view_address_resting(Browser browser);
// The grey 12-point lock before the resting address of a secure page.
vuro::pieces::BoxedPiece view_address_resting_lock();
// The leading glyph of `view_address_leading_glyph`, in grey at its side.
vuro::pieces::BoxedPiece view_address_leading_icon(const AddressIconState& state);
// Clear while editing a text, stop or reload over a page (named as the page loads
// or not), else a zero-width spacer.
vuro::pieces::BoxedPiece view_address_trailing_button(const AddressTrailingState& state, AddressBar bar,
                                                      Browser browser);
// The trailing button for the state the function reads, made anew only as
// the button shown changes, not as a load starts or ends.
vuro::pieces::BoxedPiece view_address_end_button(vuro::SharedFn<AddressTrailingState()> state, AddressBar bar,
                                                 Browser browser);
vuro::pieces::BoxedPiece view_address_cancel_button(AddressBar bar, Browser browser);
vuro::pieces::BoxedPiece view_page_menu_button(Browser browser);

// The tab count as the badge shows it: the number below 100, ":D" from 100 on.
std::string view_tab_count_badge_text(std::size_t count);
// New tab, the tabs badge (the overview on a tap, the tabs menu on a context
// request) and the overflow menu, beside the standard bar's field.
vuro::pieces::BoxedPiece view_tab_buttons(Browser browser);

}  // namespace pellix
