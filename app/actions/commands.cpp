/*
 * Makes the Command objects behind the chrome's menus, keys and buttons, together with the handler
 * for addresses opened from outside. A factory stores the browser or tab handles and any fixed
 * argument in a closure; the work happens when the command is run. Commands on the selected tab
 * mostly go through with_selected_tab, which looks the tab up at that moment and does nothing
 * without one. Several commands write more than one signal, and there the order or a batch decides
 * what followers see. Changes to tabs, the address field and the page are left to the browser
 * functions called here.
 */
#include "actions/commands.hpp"

#include <algorithm>
#include <array>
#include <variant>

#include "actions/site_settings.hpp"
#include "browser/address_field.hpp"
#include "browser/find_search.hpp"
#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/prompts.hpp"
#include "browser/sign_in_prompts.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "pages/page_records.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/keys.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/trigger.hpp"
#include "vuro/settings/settings_surface.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/url/url.hpp"

namespace pellix {
namespace {

// Must stay in ascending order without repeats, since both zoom steps find their place in it by
// binary search. The first and last entries also serve as the limits there.
constexpr std::array<std::int64_t, 11> kZoomLevels = {50, 75, 85, 100, 115, 125, 150, 175, 200, 250, 300};
// The same kind and length as chrome_animated uses for the other sliding chrome. The values are
// written out separately, so both places need the change if the pace is altered.
constexpr vuro::AnimationSpec kHideToolbarAnimation{.kind = 2, .duration_ms = 220};

// Runs `f` with the selected tab, read untracked; nothing without one.
template <class F>
Command with_selected_tab(Browser browser, F f) {
    // The tab is looked up inside the closure, so a command made long ago acts on the tab selected
    // when it runs. `f` gets a const reference that is valid for the call; work that outlasts it
    // needs a copy.
    return Command([browser = std::move(browser), f = std::move(f)] {
        if (const auto tab = signal_untrack_selected_tab(browser)) f(*tab);
    });
}

// Shared by both new-tab commands. With always_private set the present tab is not consulted;
// otherwise privacy is inherited in one case only.
Command open_new_tab(Browser browser, bool always_private) {
    return Command([browser = std::move(browser), always_private] {
        bool is_private = always_private;
        if (!is_private) {
            // Only the overview of a private tab keeps new tabs private.
            const auto tab = signal_untrack_selected_tab(browser);
            // Must be read before the covers are closed below, as the overview's state is part of
            // the answer. A private tab with the overview shown gives a private tab; the same tab
            // without the overview gives an ordinary one.
            is_private = tab && tab->is_private && browser.overview_shown.get_untracked();
        }
        // No key, address or other content is given, so the tab starts empty, and the `true` after
        // the spec is what the link handler below passes as well.
        browser_open_tab(browser, TabSpec{std::nullopt, {}, {}, is_private, false}, true, std::nullopt);
        browser_close_covers(browser);
        // The new selection resets the address field; taken in first, it
        // cannot end the editing begun below, nor leave a field that was
        // already editing without a fresh start.
        vuro::reactive_flush_now();
        // Comes last on purpose: opening the tab, closing the covers and the flush are done by
        // now, so nothing queued by them is left to undo the editing.
        browser.address.editing.set(true);
    });
}

}  // namespace

Command view_command_new_tab(Browser browser) { return open_new_tab(std::move(browser), false); }
Command view_command_new_private_tab(Browser browser) { return open_new_tab(std::move(browser), true); }

Command view_command_close_selected_tab(Browser browser) {
    return Command([browser = std::move(browser)] {
        if (const auto key = browser.selected_key.get()) browser_close_tab(browser, *key);
    });
}

// The key is stored by value, so the command stays tied to this tab whatever is selected later.
// The two commands below work the same way.
Command view_command_close_tab(Browser browser, std::string key) {
    return Command([browser = std::move(browser), key = std::move(key)] { browser_close_tab(browser, key); });
}

Command view_command_close_other_tabs(Browser browser, std::string key) {
    return Command([browser = std::move(browser), key = std::move(key)] { browser_close_other_tabs(browser, key); });
}

Command view_command_duplicate_tab(Browser browser, std::string key) {
    return Command([browser = std::move(browser), key = std::move(key)] { browser_duplicate_tab(browser, key); });
}

Command view_command_reopen_last_closed_tab(Browser browser) {
    return Command([browser = std::move(browser)] { browser_reopen_last_closed_tab(browser); });
}

Command view_command_reopen_closed_tab(Browser browser, std::uint64_t index) {
    return Command([browser = std::move(browser), index] { browser_reopen_closed_tab(browser, index); });
}

Command view_command_select_tab_number(Browser browser, std::uint64_t index) {
    return Command([browser = std::move(browser), index] { browser_select_tab_number(browser, index); });
}

// The flag is the direction: false steps forward, and true, in the command below, steps back.
Command view_command_next_tab(Browser browser) {
    return Command([browser = std::move(browser)] { browser_select_adjacent_tab(browser, false); });
}

Command view_command_previous_tab(Browser browser) {
    return Command([browser = std::move(browser)] { browser_select_adjacent_tab(browser, true); });
}

Command view_command_show_tab_overview(Browser browser) {
    return Command([browser = std::move(browser)] { browser_show_tab_overview(browser); });
}

Command view_command_close_tab_overview(Browser browser) {
    return Command([browser = std::move(browser)] { browser.overview_shown.set(false); });
}

Command view_document_tab_select(Browser browser, std::string key) {
    return Command([browser = std::move(browser), key = std::move(key)] {
        // The command may outlive its tab. A key no longer in the list is ignored, so the
        // selection cannot point at a closed tab. The untrack keeps a caller that is being tracked
        // from following the list.
        if (!vuro::untrack([&] { return build_id_list_signal_contains(browser, key); })) return;
        browser.selected_key.set(key);
    });
}

Command view_document_tab_close(Browser browser, std::string key,
                                std::optional<vuro::SharedFn<void(std::string_view)>> on_close) {
    return Command([browser = std::move(browser), key = std::move(key), on_close = std::move(on_close)] {
        // With a handler given, closing is wholly its decision: it gets the key and the list is
        // left alone here. Only without one is the key removed directly.
        if (on_close) {
            (*on_close)(key);
            return;
        }
        (void)build_id_list_signal_remove(browser, key);
    });
}

// For operations that are plain functions of a tab, such as the two guarded ones below; the
// operation is stored by value and called with the tab selected at that time.
Command view_command_on_selected_tab(Browser browser, TabOperation operation) {
    return with_selected_tab(std::move(browser), [operation](const BrowserTab& tab) { operation(tab); });
}

void view_tab_reload_unless_loading(const BrowserTab& tab) {
    // A progress value is present while a load is under way. browser_stop_or_reload serves both
    // purposes, so this guard leaves only the reload: with progress set, nothing happens.
    if (!tab.progress.get().has_value()) browser_stop_or_reload(tab);
}

void view_tab_stop_if_loading(const BrowserTab& tab) {
    // The mirror of the function above: the call is made only while progress has a value, so an
    // idle page is not reloaded by a request to stop.
    if (tab.progress.get().has_value()) browser_stop_or_reload(tab);
}

Command view_command_reload(Browser browser) {
    // Calls without a guard, so the same command can serve one button for both stopping and
    // reloading.
    return with_selected_tab(std::move(browser), [](const BrowserTab& tab) { browser_stop_or_reload(tab); });
}

Command view_command_back(Browser browser) {
    return with_selected_tab(std::move(browser), [](const BrowserTab& tab) { browser_tab_go_back(tab); });
}

Command view_command_forward(Browser browser) {
    return with_selected_tab(std::move(browser), [](const BrowserTab& tab) { browser_tab_go_forward(tab); });
}

Command view_command_home(Browser browser) {
    return Command([browser = std::move(browser)] { browser_go_home(browser); });
}

Command view_command_find_on_page(Browser browser) {
    return Command([browser = std::move(browser)] {
        const auto tab = signal_untrack_selected_tab(browser);
        // Checked before anything is changed: without a page to search, the covers stay as they
        // are and no find bar appears.
        if (!tab || !vuro::untrack([&] { return browser_tab_shows_page(*tab); })) return;
        browser_close_covers(browser);
        tab->find_shown.set(true);
        tab->find_focus.set(true);
        // A trigger holds no value and is notified on each run, so it also reaches followers when
        // the bar was already shown and focused and the two sets above change nothing.
        vuro::reactive_trigger_notify(tab->find_select);
    });
}

std::int64_t view_zoom_in_percent(std::int64_t percent) {
    // Takes the first level strictly above the value: 100 gives 115, and so does an in-between
    // value such as 110. At 300 there is none, so the last level is returned and zooming in stops
    // there.
    const auto next = std::ranges::upper_bound(kZoomLevels, percent);
    return next == kZoomLevels.end() ? kZoomLevels.back() : *next;
}

std::int64_t view_zoom_out_percent(std::int64_t percent) {
    // A value beyond the largest level comes back to it first, so 400 gives 300 and not 250.
    if (percent > kZoomLevels.back()) return kZoomLevels.back();
    // Below the smallest level the value passes unchanged; the setter clamps it.
    if (percent < kZoomLevels.front()) return percent;
    // Finds the first level not below the value, and the one before it is the step down: 100 finds
    // itself and gives 85, while 110 finds 115 and gives 100. At 50 the search ends on the first
    // level, where std::prev would leave the array, so 50 is returned.
    const auto next = std::ranges::lower_bound(kZoomLevels, percent);
    return next == kZoomLevels.begin() ? kZoomLevels.front() : *std::prev(next);
}

Command view_command_zoom_in(Browser browser) {
    return with_selected_tab(std::move(browser), [](const BrowserTab& tab) {
        // The present zoom is read when the command runs, so repeated use climbs level by level.
        // Untracked, as the command also writes the zoom and should not follow it.
        browser_set_zoom_percent(tab, view_zoom_in_percent(tab.zoom.get_untracked()));
    });
}

Command view_command_zoom_out(Browser browser) {
    return with_selected_tab(std::move(browser), [](const BrowserTab& tab) {
        browser_set_zoom_percent(tab, view_zoom_out_percent(tab.zoom.get_untracked()));
    });
}

Command view_command_zoom_reset(Browser browser) {
    return with_selected_tab(std::move(browser), [](const BrowserTab& tab) {
        // Returns to the zoom kept in the preferences, which need not be 100. The preference is
        // read on each run, so a changed setting applies without a new command.
        browser_set_zoom_percent(tab, vuro::prefs_i64_signal(kPrefZoom).get_untracked());
    });
}

Command view_command_toggle_desktop_site(Browser browser) {
    return with_selected_tab(std::move(browser), [](const BrowserTab& tab) { tab.desktop_site.toggle(); });
}

Command view_command_copy_link(Browser browser) {
    return with_selected_tab(std::move(browser), [](const BrowserTab& tab) {
        // A password in the page's address is not the reader's to be given.
        (void)vuro::tk_clipboard_set_text(addr_without_credentials(browser_tab_public_url_untracked(tab)));
    });
}

Command view_command_bookmark_page(Browser browser) {
    return Command([browser = std::move(browser)] { browser_toggle_bookmark(browser); });
}

// The page that replaces the error page takes the keyboard its button had.
Command view_command_retry_load(BrowserTab tab) {
    return Command([tab = std::move(tab)] {
        browser_tab_retry_load(tab);
        browser_tab_focus_page(tab);
    });
}

Command view_command_visit_anyway(BrowserTab tab) {
    return Command([tab = std::move(tab)] { browser_visit_anyway(tab); });
}

Command view_command_site_blocking_level(Browser browser, std::string_view level) {
    // Settled when the command is made. An unknown word falls back to "light", so only the four
    // known levels can be stored. The result is an owned string, because the view passed in may
    // not last until the command runs.
    std::string word = (level == "off" || level == "strong" || level == "aggressive") ? std::string(level) : "light";
    return Command([browser = std::move(browser), word = std::move(word)] {
        // The address is looked up on running, so the level goes to the site shown then, not to
        // the one shown when the menu was built.
        prefs_site_blocking_set(view_selected_public_url(browser), word);
    });
}

Command view_command_site_blocking_default(Browser browser) {
    // Passes no level at all instead of the default's present word, so the site is not pinned to
    // it if the default changes later.
    return Command(
        [browser = std::move(browser)] { prefs_site_blocking_set(view_selected_public_url(browser), std::nullopt); });
}

Command view_command_open_location(Browser browser) {
    return Command([browser = std::move(browser)] {
        browser_close_covers(browser);
        // Already in the field, the next typing would go on after what is
        // there: the whole text is chosen, as on entering the field.
        if (browser.address.editing.get_untracked()) {
            browser_address_select_all(browser.address);
        } else {
            // Setting the flag is enough when the field was not being edited. In the other case it
            // is already true, and setting it again would not bring about a new entry into the
            // field.
            browser.address.editing.set(true);
        }
    });
}

Command view_command_open_settings() {
    return Command([] { vuro::settings::settings_open_window(); });
}

Command view_command_show_library(Browser browser, std::uint8_t pane) {
    // Only records which pane is wanted; the menus pass 0 for bookmarks and 1 for history.
    return Command([browser = std::move(browser), pane] { browser.library_pane.set(pane); });
}

Command view_command_hide_toolbar(Browser browser) {
    return Command([browser = std::move(browser)] {
        // The flag is set inside a batch and the batch inside the animation, so the bars' change
        // goes out as one animated update.
        vuro::app_with_animation(kHideToolbarAnimation,
                                 [&] { vuro::reactive_batch([&] { browser.bars_hidden.set(true); }); });
    });
}

Command view_command_address_clear(AddressBar bar, Browser browser) {
    return Command([bar = std::move(bar), browser = std::move(browser)] {
        // Clearing is reported as a change of the query to an empty string, not written to the
        // text signal, so it goes through the same function as a changed query.
        browser_address_query_changed(bar, browser, std::string());
    });
}

Command view_command_address_cancel(AddressBar bar, Browser browser) {
    return Command([bar = std::move(bar), browser = std::move(browser)] { browser_address_reset(bar, browser); });
}

Command view_command_address_submit(AddressBar bar, Browser browser) {
    return Command([bar = std::move(bar), browser = std::move(browser)] { browser_address_submit(bar, browser); });
}

// The returned bool tells the caller whether the address was taken; the handler holds its own
// browser handles and can be called many times.
vuro::SharedFn<bool(std::string_view)> view_open_url_handler(Browser browser) {
    return vuro::SharedFn<bool(std::string_view)>([browser = std::move(browser)](std::string_view text) {
        const auto url = vuro::url::Url::parse(text);
        // The parse result is tested first because the scheme is read through it. Text that is no
        // URL and schemes such as "mailto" are refused, and no tab is opened.
        if (!url || (url->scheme() != "http" && url->scheme() != "https")) return false;
        // The address is copied out of the parsed URL, which ends with this call. The first flag
        // after it is the private one, so a link from outside opens an ordinary tab even while a
        // private one is selected.
        browser_open_tab(browser, TabSpec{std::nullopt, std::string(url->href()), {}, false, false}, true,
                         std::nullopt);
        return true;
    });
}

void view_open_url_handler_register(Browser browser) {
    vuro::tree_on_open_url(view_open_url_handler(std::move(browser)));
}

AddressBar::Selection view_address_position_pair(const AddressBar& bar) {
    // The ends are stored as they were made and may run backwards. A selection of 7 and 3 is
    // returned as 3 and 7, and equal ends stay equal.
    const auto [a, b] = bar.selection.get();
    return {std::min(a, b), std::max(a, b)};
}

Command view_command_find_next(BrowserTab tab) {
    return Command([tab = std::move(tab)] {
        // Spawned as a task, so the command returns before the page has answered. The task is
        // handed find_matches, the signal that the find count is read from.
        vuro::app_spawn_local(browser_find_run_task(tab.web_view, tab.find_matches, library_find_call("next")));
    });
}

Command view_command_find_previous(BrowserTab tab) {
    return Command([tab = std::move(tab)] {
        vuro::app_spawn_local(browser_find_run_task(tab.web_view, tab.find_matches, library_find_call("previous")));
    });
}

Command view_command_find_done(BrowserTab tab) {
    return Command([tab = std::move(tab)] {
        // In one batch, so no follower sees the bar hidden with its query still set, or the
        // reverse. The count's text turns empty with the query, before the page has answered the
        // call below.
        vuro::reactive_batch([&] {
            tab.find_shown.set(false);
            tab.find_query.set(std::string());
        });
        // The page's highlights go; it answers no matches.
        vuro::app_spawn_local(browser_find_run_task(tab.web_view, tab.find_matches, library_find_call("clear")));
    });
}

Command view_command_sign_in_submit(Browser browser, std::uint64_t prompt_id, vuro::Signal<std::string> user,
                                    vuro::Signal<std::string> password) {
    // The id is fixed when the command is made, so the answer belongs to the prompt that this
    // sheet was built for. User and password are kept as signals, not as text, so what is typed
    // after this point is still what gets submitted.
    return Command([browser = std::move(browser), prompt_id, user = std::move(user), password = std::move(password)] {
        browser_sign_in_submit(browser, prompt_id, user, password);
    });
}

Command view_command_sign_in_cancel(Browser browser) {
    // Cancelling only puts the sheet back to 0; the typed values are not touched or passed on
    // here.
    return Command([browser = std::move(browser)] { browser.sheet.set(0); });
}

}  // namespace pellix
