/*
 * Turns key presses and taps on the browser's chrome into calls on the address field, the find
 * commands and the tab set. The key handlers compare the key's name and drop through without
 * effect when nothing matches. The tap handlers are given a TabId and first turn it into the
 * string key by which tabs are selected and closed. No state is kept here: what changes lives in
 * the signals of the Browser or tab that is passed in.
 */
#include "actions/chrome_handlers.hpp"

#include "actions/commands.hpp"
#include "browser/address_field.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/spec/key_capture.hpp"

namespace pellix {

// The batch sits inside the animation, so the signals that `change` sets go out as one update
// under the chrome's curve. Both closures hold `change` by reference, so they have to run before
// this function returns.
void chrome_animated(vuro::OnceFn<void()> change) {
    vuro::app_with_animation(vuro::AnimationSpec{kChromeAnimationKind, 0, 0, kChromeAnimationMs, 0, 0},
                             [&] { vuro::reactive_batch([&] { change(); }); });
}

void bind_address_key(const Browser& browser, std::string_view key, std::uint8_t modifiers) {
    const AddressBar& bar = browser.address;
    if (key == "Escape") {
        // Read untracked, since a key press asks about this moment and should not subscribe
        // anything to the suggestions.
        if (bar.suggestions.get_untracked().empty()) {
            browser_address_escape(bar, browser);
        } else {
            browser_address_close_suggestions(bar);
        }
    } else if (key == "ArrowDown") {
        browser_address_move_highlight(bar, true);
    } else if (key == "ArrowUp") {
        browser_address_move_highlight(bar, false);
    } else if (key == "Tab") {
        // Tab would take the keyboard from the field, ending the editing and
        // losing what was typed; with suggestions showing it steps through
        // them as the arrows do.
        browser_address_move_highlight(bar, (modifiers & vuro::kModifierShift) == 0);
    }
}

void bind_find_key(const BrowserTab& tab, std::string_view key) {
    if (key == "ArrowUp") {
        // The call builds a Command and the second pair of parentheses runs it at once.
        view_command_find_previous(tab)();
    } else if (key == "ArrowDown") {
        view_command_find_next(tab)();
    } else if (key == "Escape") {
        view_command_find_done(tab)();
    }
}

void bind_tab_row_tap(const Browser& browser, TabId id) {
    const std::string key = browser_tab_key(id);
    // The row may be tapped after its tab has gone. Without the check selected_key would name a
    // tab that is no longer in the list.
    if (build_id_list_signal_contains(browser, key)) browser.selected_key.set(key);
    browser.overview_shown.set(false);
}

void bind_close_tab_tap(const Browser& browser, TabId id) { browser_close_tab(browser, browser_tab_key(id)); }
void bind_select_tab_tap(const Browser& browser, TabId id) { browser_select_tab(browser, browser_tab_key(id)); }
void bind_show_overview_tap(const Browser& browser) { browser_show_tab_overview(browser); }

}  // namespace pellix
