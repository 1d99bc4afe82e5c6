#include "browser/tab_closing.hpp"

#include <algorithm>
#include <optional>

#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/tab_set.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/sleep.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

bool is_child_of(const Browser& browser, const std::string& key, TabId parent) {
    const auto tab = vuro::untrack([&] { return browser_tab_for_key(browser, key); });
    return tab && tab->opener == parent;
}

// The first child of `parent` right of `p`, else the nearest one left of it.
std::optional<std::string> nearest_child(const Browser& browser, const std::vector<std::string>& keys, std::size_t p,
                                         TabId parent) {
    for (std::size_t i = p + 1; i < keys.size(); ++i) {
        if (is_child_of(browser, keys[i], parent)) return keys[i];
    }
    for (std::size_t i = std::min(p, keys.size()); i-- > 0;) {
        if (is_child_of(browser, keys[i], parent)) return keys[i];
    }
    return std::nullopt;
}

std::optional<std::string> next_selection(const Browser& browser, const std::vector<std::string>& keys,
                                          const BrowserTab& closing, const std::string& key) {
    const auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) return std::nullopt;
    const auto p = static_cast<std::size_t>(at - keys.begin());
    if (closing.opener) {
        const std::string opener_key = browser_tab_key(*closing.opener);
        if (opener_key != key && std::find(keys.begin(), keys.end(), opener_key) != keys.end()) {
            if (auto sibling = nearest_child(browser, keys, p, *closing.opener)) return sibling;
            return opener_key;
        }
    }
    if (auto child = nearest_child(browser, keys, p, closing.id)) return child;
    if (p + 1 < keys.size()) return keys[p + 1];
    if (p > 0) return keys[p - 1];
    return std::nullopt;
}

void reopen(const Browser& browser, std::optional<ClosedTab> entry) {
    if (!entry) return;
    browser.closed_count.decrement();
    const std::size_t count = browser.tab_keys.get().size();
    const std::string key = browser_open_tab_with(browser, std::move(entry->url), std::move(entry->title), true,
                                                  std::min(entry->index, count), false);
    // The page brought back takes the keyboard. The control that had it (the
    // find bar of the tab left, a card of the overview) goes with what it
    // was part of, and the keys then reached nothing. Under the library or
    // a sheet it stays there, so that nothing is typed unseen. The tab's
    // record exists once its page view is built, after this turn.
    if (browser.library_pane.get_untracked() != kLibraryPaneClosed || browser.sheet.get_untracked() != 0) return;
    vuro::post_main([browser, key] {
        if (browser.selected_key.get_untracked() != key) return;
        if (const auto tab = vuro::untrack([&] { return browser_tab_for_key(browser, key); })) {
            browser_tab_focus_page(*tab);
        }
    });
}

// Opens the overview once, whichever of its two tasks comes first, unless
// the covers were closed since it was asked for: a command that gave the
// keyboard to a field meanwhile keeps it there, in sight.
void open_overview_once(const Browser& browser, const std::shared_ptr<bool>& opened, std::uint64_t asked_at) {
    if (*opened) return;
    *opened = true;
    if (browser.covers_closed.get_untracked() != asked_at) return;
    browser.overview_shown.set(true);
}

vuro::Task<void> overview_after_snapshot(Browser browser, BrowserTab tab, std::shared_ptr<bool> opened,
                                         std::uint64_t asked_at) {
    co_await browser_tab_snapshot_task(tab);
    open_overview_once(browser, opened, asked_at);
}

vuro::Task<void> overview_after_timeout(Browser browser, std::shared_ptr<bool> opened, std::uint64_t asked_at) {
    co_await vuro::app_sleep_new(400);
    open_overview_once(browser, opened, asked_at);
}

}  // namespace

void browser_close_tab(const Browser& browser, std::string_view key_view) {
    const std::string key(key_view);
    const auto keys = browser.tab_keys.get();
    const auto selected = browser.selected_key.get();
    std::optional<std::string> next;
    if (const auto tab = vuro::untrack([&] { return browser_tab_for_key(browser, key); })) {
        const auto at = std::find(keys.begin(), keys.end(), key);
        const std::size_t p = at == keys.end() ? 0 : static_cast<std::size_t>(at - keys.begin());
        if (!tab->on_start_page.get_untracked()) {
            ClosedTab closed{browser_tab_public_url_untracked(*tab), tab->title.get_untracked(), p};
            const bool stored =
                addr_closed_tabs_push(*browser.closed_tabs->borrow_mut(), std::move(closed), tab->is_private);
            if (stored) browser.closed_count.add(1);
        }
        if (selected == key) next = next_selection(browser, keys, *tab, key);
    }
    vuro::reactive_batch([&] {
        build_id_list_signal_remove(browser, key);
        if (next && vuro::untrack([&] { return build_id_list_signal_contains(browser, *next); })) {
            browser.selected_key.set(*next);
        }
    });
    if (!browser.tab_keys.get_untracked().empty()) return;
    const bool overview = browser.overview_shown.get_untracked();
    browser_open_tab(browser, TabSpec{}, true, std::nullopt);
    if (overview) {
        browser.overview_shown.set(true);
        return;
    }
    // The fresh tab is a new tab like any other: the keyboard waits in the
    // address field, at once or, under the library, once it closes. The
    // closed page had it otherwise, and with no page shown to take it on it
    // went to no control in sight. The new selection's reset of the field
    // is taken in first, so it cannot end this editing.
    vuro::reactive_flush_now();
    browser.address.editing.set(true);
}

void browser_close_other_tabs(const Browser& browser, std::string_view key) {
    const auto keys = browser.tab_keys.get_untracked();
    for (const auto& other : keys) {
        if (other != key) browser_close_tab(browser, other);
    }
}

// The pop's borrow ends before the reopen: reopening announces the smaller
// count, and readers of the closed-tab list run inside that announcement.
void browser_reopen_closed_tab(const Browser& browser, std::size_t n) {
    auto entry = addr_closed_tabs_pop(*browser.closed_tabs->borrow_mut(), n);
    reopen(browser, std::move(entry));
}

void browser_reopen_last_closed_tab(const Browser& browser) { browser_reopen_closed_tab(browser, 0); }

std::vector<std::pair<std::string, std::string>> browser_closed_tab_entries(const Browser& browser) {
    (void)browser.closed_count.get();
    std::vector<std::pair<std::string, std::string>> out;
    const auto stack = browser.closed_tabs->borrow();
    for (auto it = stack->rbegin(); it != stack->rend(); ++it) out.emplace_back(it->title, it->url);
    return out;
}

void browser_clear_closed_tabs(const Browser& browser) {
    addr_closed_tabs_clear(*browser.closed_tabs->borrow_mut());
    browser.closed_count.set(0);
}

void browser_tab_unload(const BrowserTab& tab) {
    vuro::reactive_batch([&] {
        tab.restore_scroll.set(tab.scroll_state.get_untracked().offset_y);
        tab.loaded.set(false);
        tab.can_go_back.set(false);
        tab.can_go_forward.set(false);
        tab.find_shown.set(false);
        tab.progress.set(std::nullopt);
    });
}

void browser_reset_flagged_tabs(const Browser& browser, std::size_t keep) {
    std::vector<std::pair<std::int64_t, BrowserTab>> candidates;
    std::size_t loaded = 0;
    const auto selected = signal_untrack_selected_tab(browser);
    for (const auto& [id, tab] : browser.tabs.get()) {
        if (!tab.loaded.get()) continue;
        loaded += 1;
        if (selected && selected->id == id) continue;
        candidates.emplace_back(tab.last_used.get_untracked(), tab);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t limit = std::max<std::size_t>(keep, 1);
    if (loaded <= limit) return;
    const std::size_t excess = std::min(loaded - limit, candidates.size());
    for (std::size_t i = 0; i < excess; ++i) browser_tab_unload(candidates[i].second);
}

std::size_t browser_count_loaded_tabs(const Browser& browser) {
    std::size_t count = 0;
    for (const auto& [id, tab] : browser.tabs.get()) {
        if (tab.loaded.get()) count += 1;
    }
    return count;
}

void browser_show_tab_overview(const Browser& browser) {
    const auto tab = signal_untrack_selected_tab(browser);
    if (!tab || !tab->loaded.get_untracked() || tab->on_start_page.get_untracked()) {
        browser.overview_shown.set(true);
        return;
    }
    auto opened = std::make_shared<bool>(false);
    const std::uint64_t asked_at = browser.covers_closed.get_untracked();
    vuro::app_spawn_local(overview_after_snapshot(browser, *tab, opened, asked_at));
    vuro::app_spawn_local(overview_after_timeout(browser, opened, asked_at));
}

}  // namespace pellix
