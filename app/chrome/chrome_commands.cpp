/*
 * Carries out the actions shared by menus, shortcuts and buttons by writing to the browser's
 * signals or to those of the selected tab. Commands on a tab go through `on_selected`, so they do
 * nothing when no tab is selected. The zoom commands compute a step from the current value and
 * pass it to `browser_set_zoom_percent`.
 */
#include "chrome/chrome_commands.hpp"

#include <algorithm>
#include <array>

#include "browser/tab_set.hpp"
#include "pellix/preferences/keys.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

// Must stay in ascending order: both step functions use binary search.
constexpr std::array<std::int64_t, 11> kZoomSteps{50, 75, 85, 100, 115, 125, 150, 175, 200, 250, 300};

template <class F>
void on_selected(const Browser& browser, F act) {
    if (const auto tab = signal_untrack_selected_tab(browser)) act(*tab);
}

}  // namespace

void browser_new_tab_for_editing(const Browser& browser, bool always_private) {
    bool is_private = always_private;
    // The selected tab matters only while the overview shows; otherwise an unforced new tab is not
    // private.
    if (!is_private && browser.overview_shown.get_untracked()) {
        const auto selected = signal_untrack_selected_tab(browser);
        is_private = selected && selected->is_private;
    }
    browser_open_tab(browser, TabSpec{std::nullopt, "", "", is_private, false}, true, std::nullopt);
    browser.address.editing.set(true);
}

std::int64_t browser_zoom_step_up(std::int64_t zoom) {
    // Strictly greater: 100 gives 115, and so does 110.
    const auto next = std::ranges::upper_bound(kZoomSteps, zoom);
    return next == kZoomSteps.end() ? zoom : *next;
}

std::int64_t browser_zoom_step_down(std::int64_t zoom) {
    // The step before the first one not below the zoom: 110 gives 100, 100 gives 85, 400 gives
    // 300, and 50 stays.
    const auto next = std::ranges::lower_bound(kZoomSteps, zoom);
    return next == kZoomSteps.begin() ? zoom : *std::prev(next);
}

void browser_zoom_in(const Browser& browser) {
    on_selected(browser, [](const BrowserTab& tab) {
        browser_set_zoom_percent(tab, browser_zoom_step_up(tab.zoom.get_untracked()));
    });
}

void browser_zoom_out(const Browser& browser) {
    on_selected(browser, [](const BrowserTab& tab) {
        browser_set_zoom_percent(tab, browser_zoom_step_down(tab.zoom.get_untracked()));
    });
}

void browser_zoom_reset(const Browser& browser) {
    on_selected(browser, [](const BrowserTab& tab) {
        // Reads the preference at the moment of the reset, without subscribing to it.
        browser_set_zoom_percent(tab, vuro::untrack([] { return vuro::prefs_i64_signal(kPrefZoom).get(); }));
    });
}

void browser_show_find(const Browser& browser) {
    on_selected(browser, [](const BrowserTab& tab) {
        if (vuro::untrack([&] { return browser_tab_shows_page(tab); })) tab.find_shown.set(true);
    });
}

void browser_toggle_desktop_site(const Browser& browser) {
    on_selected(browser, [](const BrowserTab& tab) { tab.desktop_site.set(!tab.desktop_site.get_untracked()); });
}

void browser_show_library_pane(const Browser& browser, std::uint8_t pane) { browser.library_pane.set_if_changed(pane); }

}  // namespace pellix
