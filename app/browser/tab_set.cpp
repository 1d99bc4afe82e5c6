/*
 * Keeps three things in step: the ordered list of tab keys, the selected key and the map of tab
 * records. Opening a tab stores its spec under a new id and puts the key in the list;
 * `browser_tab_new` later takes up that spec, builds the record and adds it to the map. Between
 * the two a key has no record, so lookups return an optional and callers must handle its absence.
 * Plain lookups are tracked and make a reactive reader follow the tabs, while the untracked forms
 * read once.
 */
#include "browser/tab_set.hpp"

#include <algorithm>

#include "browser/page_tasks.hpp"
#include "browser/tab_updates.hpp"
#include "browser/window_effects.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/keys.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "vuro/base/text.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/tabs/document_tabs.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Made anew for each call from the browser's own two signals, so there is no second list or
// selection to keep in step.
vp::DocumentTabs document_tabs(const Browser& browser) {
    return vp::DocumentTabs{browser.tab_keys, browser.selected_key};
}

// -2^62: the first end of a tab's web content is never a repeat.
constexpr std::int64_t kNeverGone = -4611686018427387904;

// A key that does not parse gives no id, matches nothing and is passed over.
std::optional<std::size_t> position_of_id(const std::vector<std::string>& keys, TabId id) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (browser_parse_tab_key(keys[i]) == id) return i;
    }
    return std::nullopt;
}

// Without an opener in the list the tab goes to the end. Otherwise it goes right of the opener, or
// right of the last child opened in the background from it, so such children stand in the order
// they were opened. With keys 1, 5, 2, opener 1 and last child 5, the new tab 6 gets index 2,
// giving 1, 5, 6, 2. A last child that was closed or moved left of the opener no longer counts.
std::size_t insertion_index(const Browser& browser, const TabSpec& spec) {
    const auto keys = browser.tab_keys.get();
    if (!spec.opener) return keys.size();
    const auto opener_at = position_of_id(keys, *spec.opener);
    if (!opener_at) return keys.size();
    std::size_t index = *opener_at + 1;
    // Copied out, so that the borrow ends with this statement.
    const OpenerChain chain = *browser.opener_chain->borrow();
    if (chain.opener == spec.opener && chain.last_child) {
        const auto child_at = position_of_id(keys, *chain.last_child);
        if (child_at && *child_at > *opener_at) index = *child_at + 1;
    }
    return index;
}

// The picture of the tab that is about to lose the selection.
void snapshot_selected_before_leaving(const Browser& browser) {
    const auto selected = signal_untrack_selected_tab(browser);
    if (!selected) return;
    // An unloaded tab or one on the start page has no page to take a picture of.
    if (selected->loaded.get_untracked() && !selected->on_start_page.get_untracked()) {
        browser_tab_snapshot_task_start(*selected);
    }
}

}  // namespace

bool build_id_list_signal_contains(const Browser& browser, std::string_view key) {
    return vp::build_id_list_signal_contains(document_tabs(browser), key);
}

bool build_id_list_signal_remove(const Browser& browser, std::string_view key) {
    return vp::build_id_list_signal_remove(document_tabs(browser), key);
}

void build_id_list_signal_move(const Browser& browser, std::string_view key, std::size_t index) {
    (void)vp::build_id_list_signal_move(document_tabs(browser), key, index);
}

void build_id_list_select_adjacent(const Browser& browser, bool backward) {
    vp::build_id_list_signal_select_adjacent(document_tabs(browser), backward);
}

// Returns a copy of the record, which stays usable after the map entry is removed.
std::optional<BrowserTab> signal_get_tab_map(const Browser& browser, TabId id) {
    return browser.tabs.with([&](const TabMap& map) -> std::optional<BrowserTab> {
        const auto it = map.find(id);
        if (it == map.end()) return std::nullopt;
        return it->second;
    });
}

// Follows the selected key and, when that names a tab, the map as well. A reader that runs before
// the record of a newly selected tab exists therefore runs again once it is added.
std::optional<BrowserTab> browser_selected_tab(const Browser& browser) {
    const auto key = browser.selected_key.get();
    if (!key) return std::nullopt;
    const auto id = browser_parse_tab_key(*key);
    if (!id) return std::nullopt;
    return signal_get_tab_map(browser, *id);
}

std::optional<BrowserTab> signal_untrack_selected_tab(const Browser& browser) {
    return vuro::untrack([&] { return browser_selected_tab(browser); });
}

std::optional<BrowserTab> browser_tab_for_key(const Browser& browser, std::string_view key) {
    const auto id = browser_parse_tab_key(key);
    if (!id) return std::nullopt;
    return signal_get_tab_map(browser, *id);
}

// In list order. Keys whose record is not built yet are left out, so positions here may differ
// from those in `tab_keys`.
std::vector<BrowserTab> browser_tab_records(const Browser& browser) {
    std::vector<BrowserTab> out;
    for (const auto& key : browser.tab_keys.get()) {
        if (auto tab = browser_tab_for_key(browser, key)) out.push_back(std::move(*tab));
    }
    return out;
}

// Must run under the reactive owner of the tab's view, because the cleanup registered below takes
// the record out of the map when that owner ends. A key with no pending spec gets a default one
// and so opens on the start page.
BrowserTab browser_tab_new(const Browser& browser, std::string_view key) {
    const TabId id = browser_parse_tab_key(key).value_or(0);
    const TabSpec spec = browser.pending_tabs.with_untracked([&](const PendingTabs& pending) {
        const auto it = pending.find(id);
        return it == pending.end() ? TabSpec{} : it->second;
    });
    const bool selected = browser.selected_key.get_untracked() == std::optional<std::string>(std::string(key));
    const std::string url = spec.url.empty() ? std::string(kBlankPage) : browser_to_fixture(spec.url);
    // A restored tab sleeps until it is needed, unless it is already selected at this moment.
    // Asleep means not loaded and without progress; any other tab with an address starts loaded,
    // with progress begun.
    const bool asleep = spec.url.empty() || (spec.lazy && !selected);
    const auto zoom = vuro::untrack([] { return vuro::prefs_i64_signal(kPrefZoom).get(); });
    const auto desktop = vuro::untrack([] { return vuro::prefs_bool_signal(kPrefSitesDesktop).get(); });

    BrowserTab tab;
    tab.opener = spec.opener;
    tab.url = vuro::signal_new(url);
    tab.title = vuro::signal_new(spec.title);
    tab.favicon = vuro::signal_new(std::optional<FaviconBytes>{});
    tab.can_go_back = vuro::signal_new(false);
    tab.can_go_forward = vuro::signal_new(false);
    tab.progress = vuro::signal_new(asleep ? std::nullopt : addr_next_progress(std::nullopt, true, 0));
    // Derived from the progress just set, so that the two agree from the start.
    tab.loading = vuro::signal_new(tab.progress.get_untracked().has_value());
    tab.on_start_page = vuro::signal_new(spec.url.empty());
    tab.loaded = vuro::signal_new(!asleep);
    tab.back_to_start_page = vuro::signal_new(false);
    tab.typed_navigation = vuro::signal_new(false);
    tab.load_stopped = vuro::signal_new(false);
    tab.zoom = vuro::signal_new(zoom);
    tab.desktop_site = vuro::signal_new(desktop);
    tab.find_shown = vuro::signal_new(false);
    tab.find_focus = vuro::signal_new(false);
    tab.find_select = vuro::reactive_trigger_new();
    tab.find_query = vuro::signal_new(std::string());
    tab.find_matches = vuro::signal_new(FindMatches{});
    tab.load_trigger = vuro::reactive_trigger_new();
    tab.back_trigger = vuro::reactive_trigger_new();
    tab.forward_trigger = vuro::reactive_trigger_new();
    tab.reload_trigger = vuro::reactive_trigger_new();
    tab.stop_trigger = vuro::reactive_trigger_new();
    tab.web_view = vuro::webview::webview_handle_new();
    tab.navigation_generation = vuro::signal_new(std::uint64_t{0});
    tab.snapshot = vuro::signal_new(std::optional<FaviconBytes>{});
    tab.scroll_state = vuro::signal_new(ScrollState{});
    tab.blocked_count = vuro::signal_new(std::size_t{0});
    tab.nav_state = vuro::signal_new(NavState{});
    tab.load_error = vuro::signal_new(std::optional<LoadError>{});
    tab.restore_scroll = vuro::signal_new(0.0);
    tab.last_used = vuro::signal_new(browser_now_ms());
    tab.renderer_gone_at = vuro::signal_new(kNeverGone);
    tab.upgrade_fallback = vuro::signal_new(std::optional<std::string>{});
    tab.id = id;
    tab.is_private = spec.is_private;
    // Shared by all copies of the record. It stays null for an ordinary tab, and the zoom
    // functions below use that to tell the two apart.
    if (spec.is_private) tab.private_zooms = std::make_shared<std::unordered_map<std::string, std::int64_t>>();

    tab_loading_effect(tab);
    tab_blocked_count_effect(tab);
    browser.tabs.update(tab_map_insert(id, tab));
    // Removed only after the record is in the map, so the id is found in at least one of the two
    // throughout.
    browser.pending_tabs.update(tab_open_specs_remove(id));
    vuro::on_cleanup(vuro::reactive_current_owner(), [tabs = browser.tabs, id] { tabs.update(tab_map_remove(id)); });
    tab_page_state_effect(tab);
    return tab;
}

void browser_close_covers(const Browser& browser) {
    vuro::reactive_batch([&] {
        // Counted even when nothing is open. An overview that was asked for but still waits for
        // its picture compares this count and does not open if it has changed.
        browser.covers_closed.update([](std::uint64_t& closed) { ++closed; });
        if (browser.overview_shown.get_untracked()) browser.overview_shown.set(false);
        if (browser.library_pane.get_untracked() != kLibraryPaneClosed) browser.library_pane.set(kLibraryPaneClosed);
        if (browser.sheet.get_untracked() != 0) browser.sheet.set(0);
    });
}

// Returns the key at once; the record follows when the tab's view is built.
std::string browser_open_tab(const Browser& browser, TabSpec spec, bool select, std::optional<std::size_t> index) {
    browser.tab_counter.bump();
    const TabId id = browser.tab_counter.get_untracked();
    std::string key = browser_tab_key(id);
    // Worked out while the list does not yet hold the new key, and before the spec is moved away.
    const std::size_t at = index.value_or(insertion_index(browser, spec));
    const auto opener = spec.opener;

    vuro::reactive_batch([&] {
        // Before the new tab exists anywhere: making room for it hides the
        // page being left, and a hidden page gives no picture.
        if (select) snapshot_selected_before_leaving(browser);
        browser.pending_tabs.update(tab_open_specs_insert(id, std::move(spec)));
        if (!vuro::untrack([&] { return build_id_list_signal_contains(browser, key); })) {
            browser.tab_keys.update([&](std::vector<std::string>& keys) { keys.push_back(key); });
        }
        // The key was appended at the end and is now moved to its place.
        build_id_list_signal_move(browser, key, at);
        // The first tab becomes the selected one even when the caller did not ask for it; session
        // restore relies on this.
        if (select || !browser.selected_key.get_untracked()) browser.selected_key.set(key);
    });

    {
        // Only a child opened in the background continues the chain. Selecting the new tab, or
        // opening one without an opener, ends it, and the next child then goes directly right of
        // its opener. The borrow ends with this block, before the overview signal is set and its
        // readers can run.
        auto chain = browser.opener_chain->borrow_mut();
        if (select || !opener) {
            *chain = OpenerChain{};
        } else {
            *chain = OpenerChain{opener, id};
        }
    }
    if (select) browser.overview_shown.set(false);
    return key;
}

// Opens an ordinary tab without an opener: with no index it goes to the end of the list.
std::string browser_open_tab_with(const Browser& browser, std::string url, std::string title, bool select,
                                  std::optional<std::size_t> index, bool lazy) {
    return browser_open_tab(browser, TabSpec{std::nullopt, std::move(url), std::move(title), false, lazy}, select,
                            index);
}

// `background` forces an unselected tab; otherwise the preference decides. The new tab inherits
// the opener's privacy.
void browser_open_link(const Browser& browser, const BrowserTab& opener, std::string_view url, bool background) {
    const bool select =
        background ? false : !vuro::untrack([] { return vuro::prefs_bool_signal(kPrefLinksBackground).get(); });
    // Specs hold public addresses, as `browser_tab_new` does the mapping to fixtures itself.
    TabSpec spec{opener.id, browser_to_public(url), std::string(), opener.is_private, false};
    browser_open_tab(browser, std::move(spec), select, std::nullopt);
}

// The original becomes the opener, which places the copy to its right and lets closing the copy
// lead back to it. The title is left empty.
void browser_duplicate_tab(const Browser& browser, std::string_view key) {
    const auto tab = vuro::untrack([&] { return browser_tab_for_key(browser, key); });
    if (!tab) return;
    TabSpec spec{tab->id, browser_tab_public_url_untracked(*tab), std::string(), tab->is_private, false};
    browser_open_tab(browser, std::move(spec), true, std::nullopt);
}

// The picture is started before the selection changes, while the page is still shown. Selecting
// the current tab again takes none, and a key not in the list leaves the selection as it is.
void browser_select_tab(const Browser& browser, std::string_view key) {
    if (browser.selected_key.get_untracked() != std::optional<std::string>(std::string(key))) {
        snapshot_selected_before_leaving(browser);
    }
    if (vuro::untrack([&] { return build_id_list_signal_contains(browser, key); })) {
        browser.selected_key.set(std::string(key));
    }
}

void browser_select_adjacent_tab(const Browser& browser, bool backward) {
    // With fewer than two tabs there is no other tab to go to, so no picture is needed.
    if (browser.tab_keys.get_untracked().size() >= 2) snapshot_selected_before_leaving(browser);
    build_id_list_select_adjacent(browser, backward);
}

// `index` counts from 0, and 8 or more means the last tab. With 12 tabs, index 8 selects the
// twelfth; with 5 tabs, index 6 does nothing.
void browser_select_tab_number(const Browser& browser, std::size_t index) {
    const auto keys = browser.tab_keys.get_untracked();
    if (keys.empty()) return;
    if (index >= 8) return browser_select_tab(browser, keys.back());
    if (index < keys.size()) browser_select_tab(browser, keys[index]);
}

std::string browser_tab_title(const BrowserTab& tab) {
    const std::string url = tab.url.get();
    if (!tab.on_start_page.get() && browser_is_real_address(url)) {
        std::string title = tab.title.get();
        // A title of white space alone gives way to the address; the trimming serves this test
        // only, and the title is returned as it is.
        if (!vuro::trim_white_space(title).empty()) return title;
        return addr_display_address(browser_to_public(url), false);
    }
    return vuro::l10n_resolve_text(vuro::piece_l10n_message_new(tab.is_private ? "private_tab" : "new_tab"));
}

// On the start page the address is not read, so a reader follows it only once the start page is
// left.
bool browser_tab_shows_page(const BrowserTab& tab) {
    return !tab.on_start_page.get() && browser_is_real_address(tab.url.get());
}

std::string browser_tab_public_url(const BrowserTab& tab) { return browser_to_public(tab.url.get()); }

std::string browser_tab_public_url_untracked(const BrowserTab& tab) {
    return browser_to_public(tab.url.get_untracked());
}

// Out of range values are clamped: 10 becomes 50 and 500 becomes 300. The tab's own zoom changes
// even when its address has no site key. A private tab keeps the site's value in its own map, so
// the preferences do not learn of the site.
void browser_set_zoom_percent(const BrowserTab& tab, std::int64_t percent) {
    const std::int64_t clamped = std::clamp<std::int64_t>(percent, 50, 300);
    tab.zoom.set(clamped);
    const auto site = addr_site_key(browser_tab_public_url_untracked(tab));
    if (!site) return;
    if (tab.private_zooms)
        tab.private_zooms->insert_or_assign(*site, clamped);
    else
        prefs_site_zoom_set(*site, clamped);
}

// A private tab's own value wins; for a site it has not changed, the stored zoom applies to it
// too.
std::int64_t browser_site_zoom(const BrowserTab& tab, const std::string& site) {
    if (tab.private_zooms) {
        if (const auto kept = tab.private_zooms->find(site); kept != tab.private_zooms->end()) return kept->second;
    }
    return library_site_zoom(site);
}

bool browser_tab_has_load_error(const BrowserTab& tab) {
    return tab.load_error.with([](const std::optional<LoadError>& e) { return e.has_value(); });
}

// False when there is no error as well as for errors of another kind.
bool browser_tab_has_certificate_error(const BrowserTab& tab) {
    return tab.load_error.with(
        [](const std::optional<LoadError>& e) { return e && e->kind == LoadErrorKind::Certificate; });
}

}  // namespace pellix
