// The bodies of the chrome's tap, hover and key handlers. Each captures
// copies of the browser's signal handles and is installed through the
// builder's tap, hover and key modifiers, which run it under the owner of the
// piece that installed it and not at all once that owner is gone.
#pragma once

#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/base/callables.hpp"
#include "vuro/core/piece_event.hpp"

namespace pellix {

// Chrome changes that slide (bars, cover) animate with this curve and length.
inline constexpr std::uint64_t kChromeAnimationKind = 2;
inline constexpr std::uint64_t kChromeAnimationMs = 220;

// Runs `change` in one batch inside the chrome's animation.
void chrome_animated(vuro::OnceFn<void()> change);

// True while hovering; false when the hover ends (phase 2).
inline auto bind_chrome_hover_flag(vuro::Signal<bool> flag) {
    return [flag](const vuro::PieceEvent::Hover& hover) { flag.set(hover.phase != 2); };
}
inline auto bind_chrome_tap_flag(vuro::Signal<bool> flag) {
    return [flag] { flag.set(true); };
}
inline auto bind_dismiss_tap(vuro::Signal<bool> flag) {
    return [flag] { chrome_animated([flag] { flag.set(false); }); };
}

// "Escape" resets the field, or only closes its suggestions while they show;
// the arrows move the highlighted suggestion, and so do "Tab" (down) and
// Shift+"Tab" (up), which the field keeps only while its suggestions show.
// Other keys are ignored.
void bind_address_key(const Browser& browser, std::string_view key, std::uint8_t modifiers = 0);
// "ArrowUp" and "ArrowDown" step through the matches, "Escape" acts as Done.
void bind_find_key(const BrowserTab& tab, std::string_view key);
// Selects the tab when it is still open; hides the overview either way.
void bind_tab_row_tap(const Browser& browser, TabId id);
void bind_close_tab_tap(const Browser& browser, TabId id);
void bind_select_tab_tap(const Browser& browser, TabId id);
void bind_show_overview_tap(const Browser& browser);

}  // namespace pellix
