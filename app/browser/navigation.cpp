#include "browser/navigation.hpp"

#include <limits>

#include "browser/page_tasks.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "pellix/blocking/blocker_slot.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/model/history.hpp"
#include "pellix/model/search_engine.hpp"
#include "pellix/preferences/keys.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

bool falls_back_to_http(LoadErrorKind kind) {
    return kind == LoadErrorKind::Timeout || kind == LoadErrorKind::Connection || kind == LoadErrorKind::Certificate ||
           kind == LoadErrorKind::Secure;
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

// Loads `url` (fixture form, navigation begun) in the live web view, or
// makes the tab live so that its new web view loads it.
void load_in_tab(const BrowserTab& tab) {
    if (tab.loaded.get_untracked()) {
        vuro::reactive_trigger_notify(tab.load_trigger);
    } else {
        tab.loaded.set(true);
    }
}

// Hands the address to the system's handler; an empty target never leaves.
void open_externally(std::string_view url) {
    if (url.empty()) return;
    vuro::tree_open_url_external(url);
}

// An engine names an untitled page by its address, for the resource host
// even in its own scheme; that is no title, so the tab keeps the short
// public address instead of showing an internal one.
bool names_own_address(std::string_view title, std::string_view url) {
    const auto past_scheme = [](std::string_view text) {
        const std::size_t at = text.find("://");
        return at == std::string_view::npos ? text : text.substr(at + 3);
    };
    return !url.empty() && past_scheme(title) == past_scheme(url);
}

// A trailing slash and a fragment name the same page.
bool same_page(std::string_view a, std::string_view b) {
    const auto page = [](std::string_view url) {
        url = url.substr(0, url.find('#'));
        if (url.ends_with('/')) url.remove_suffix(1);
        return url;
    };
    return page(a) == page(b);
}

// Whether a report names the tab's current address: while a new address
// loads, the engine keeps reporting the page it still shows.
bool reports_current_address(const BrowserTab& tab, std::string_view reported) {
    return same_page(reported, tab.url.get_untracked());
}

// The previous page's picture would stand for the new one in the overview
// until the new page is taken.
void drop_snapshot_when_leaving(const BrowserTab& tab, std::string_view url) {
    if (!same_page(url, tab.url.get_untracked())) tab.snapshot.set(std::nullopt);
}

void record_title(const BrowserTab& tab, const NavState& state, const std::string& title) {
    if (tab.is_private) return;
    const std::string page = state.url.empty() ? browser_tab_public_url_untracked(tab) : browser_to_public(state.url);
    if (!addr_records_history(page, false)) return;
    // The row is kept without the address's user name and password.
    const auto key = addr_page_key_url(addr_without_credentials(page));
    if (!key) return;
    auto job = library_store().submit_edit<std::monostate>(
        false, [key = *key, title](ModelContainer& c) -> DbResult<std::monostate> {
            if (auto done = library_update_title(c, key, title); !done) return std::unexpected(done.error());
            return std::monostate{};
        });
    browser_history_write_task_start(std::move(job));
}

}  // namespace

void browser_tab_begin_navigation(const BrowserTab& tab, std::string url) {
    vuro::reactive_batch([&] {
        if (tab.on_start_page.get_untracked() && !browser_is_real_address(tab.url.get_untracked())) {
            tab.back_to_start_page.set(true);
        }
        tab.on_start_page.set(false);
        tab.find_shown.set(false);
        tab.load_error.set(std::nullopt);
        tab.restore_scroll.set(0.0);
        tab.upgrade_fallback.set(std::nullopt);
        // The previous page's title would name the new address until its
        // page reports one, and forever when its load fails.
        if (url != tab.url.get_untracked()) tab.title.set(std::string());
        drop_snapshot_when_leaving(tab, url);
        tab.url.set(std::move(url));
        tab.load_stopped.set(false);
        tab.progress.set(addr_next_progress(tab.progress.get_untracked(), true, 0));
        tab.navigation_generation.bump();
    });
}

void browser_tab_start_load(const BrowserTab& tab) {
    vuro::reactive_batch([&] {
        tab.load_error.set(std::nullopt);
        tab.last_used.set(browser_now_ms());
        tab.load_stopped.set(false);
        tab.progress.set(addr_next_progress(tab.progress.get_untracked(), true, 0));
        tab.navigation_generation.bump();
        tab.loaded.set(true);
    });
}

void browser_tab_set_load_error(const BrowserTab& tab, std::string url, LoadErrorKind kind) {
    vuro::reactive_batch([&] {
        tab.load_error.set(LoadError{std::move(url), kind});
        tab.progress.set(addr_next_progress(tab.progress.get_untracked(), false, 1));
    });
}

void browser_tab_navigate(const BrowserTab& tab, std::string_view url) {
    browser_tab_begin_navigation(tab, browser_to_fixture(url));
    load_in_tab(tab);
}

void browser_tab_wake(const BrowserTab& tab) {
    if (tab.loaded.get_untracked()) return;
    if (!browser_is_real_address(tab.url.get_untracked())) return;
    if (tab.on_start_page.get_untracked()) return;
    browser_tab_start_load(tab);
}

void browser_navigate_current(const Browser& browser, std::string_view url, bool typed_flag) {
    if (addr_is_external_scheme(url)) return open_externally(url);
    auto tab = signal_untrack_selected_tab(browser);
    if (!tab) {
        const std::string key = browser_open_tab(browser, TabSpec{}, true, std::nullopt);
        tab = vuro::untrack([&] { return browser_tab_for_key(browser, key); });
        if (!tab) {
            browser_deferred_navigate_task_start(browser, std::string(url), typed_flag);
            return;
        }
    }
    tab->typed_navigation.set(typed_flag);
    browser_tab_begin_navigation(*tab, browser_to_fixture(url));
    load_in_tab(*tab);
    browser.overview_shown.set(false);
    browser.library_pane.set(kLibraryPaneClosed);
}

void browser_navigate_typed(const Browser& browser, const TypedAddress& typed, bool typed_flag) {
    switch (typed.kind) {
        case TypedAddress::Kind::Empty: return;
        case TypedAddress::Kind::Search: {
            const SearchEngine engine = vuro::untrack([] { return prefs_current_search_engine(); });
            return browser_navigate_current(browser, addr_search_url(engine, typed.text), typed_flag);
        }
        case TypedAddress::Kind::Url: {
            const bool upgrade = vuro::untrack([] { return vuro::prefs_bool_signal(kPrefHttpsUpgrade).get(); });
            const std::string target = upgrade ? addr_upgrade_to_https(typed.text) : typed.text;
            browser_navigate_current(browser, target, typed_flag);
            if (target == typed.text) return;
            if (const auto tab = signal_untrack_selected_tab(browser)) tab->upgrade_fallback.set(typed.text);
            return;
        }
    }
}

void browser_stop_or_reload(const BrowserTab& tab) {
    if (tab.progress.get_untracked()) {
        browser_tab_navigation_without_page(tab);
        tab.load_stopped.set(true);
        vuro::reactive_trigger_notify(tab.stop_trigger);
        tab.progress.set(addr_next_progress(tab.progress.get_untracked(), false, 1));
        return;
    }
    if (tab.on_start_page.get_untracked()) return;
    vuro::reactive_batch([&] {
        tab.load_error.set(std::nullopt);
        vuro::reactive_trigger_notify(tab.reload_trigger);
        tab.load_stopped.set(false);
        tab.progress.set(addr_next_progress(tab.progress.get_untracked(), true, 0));
        tab.navigation_generation.bump();
    });
}

void browser_go_home(const Browser& browser) {
    const std::string home = vuro::untrack([] { return vuro::prefs_string_signal(kPrefHome).get(); });
    if (const auto url = addr_url_from_input(home)) return browser_navigate_current(browser, *url, false);
    const auto tab = signal_untrack_selected_tab(browser);
    if (!tab) return;
    if (!tab->on_start_page.get_untracked()) tab->back_to_start_page.set(false);
    tab->on_start_page.set(true);
}

bool browser_tab_can_go_back(const BrowserTab& tab) {
    if (tab.on_start_page.get()) return false;
    return tab.can_go_back.get() || tab.back_to_start_page.get();
}

bool browser_tab_can_go_forward(const BrowserTab& tab) {
    if (tab.can_go_forward.get()) return true;
    return tab.on_start_page.get() && browser_is_real_address(tab.url.get());
}

void browser_tab_retry_load(const BrowserTab& tab) {
    const auto error = tab.load_error.get_untracked();
    if (!error) return;
    if (tab.loaded.get_untracked() && !error->url.empty()) {
        browser_tab_begin_navigation(tab, browser_to_fixture(error->url));
        vuro::reactive_trigger_notify(tab.load_trigger);
        return;
    }
    tab.load_error.set(std::nullopt);
    if (!tab.loaded.get_untracked() && browser_is_real_address(tab.url.get_untracked()) &&
        !tab.on_start_page.get_untracked()) {
        browser_tab_start_load(tab);
    }
}

void browser_tab_focus_page(const BrowserTab& tab) {
    vuro::post_main([view = tab.web_view.node] {
        const std::optional<vuro::NodeId> node = vuro::untrack([&] { return view.try_get(); });
        if (node && *node != vuro::NodeId{}) vuro::tree_set_focused(*node, true);
    });
}

void browser_tab_report_address(const BrowserTab& tab, std::string url) {
    vuro::reactive_batch([&] {
        drop_snapshot_when_leaving(tab, url);
        tab.url.set(std::move(url));
    });
}

void browser_tab_apply_nav_state(const BrowserTab& tab, const NavState& state) {
    vuro::reactive_batch([&] {
        // Every report repeats them; an equal one re-runs none of their readers.
        tab.can_go_back.set_if_changed(state.can_go_back);
        tab.can_go_forward.set_if_changed(state.can_go_forward);
        const std::string title(vuro::trim_white_space(state.title));
        if (!title.empty() && !names_own_address(title, state.url) && title != tab.title.get_untracked() &&
            !tab.load_error.get_untracked() && reports_current_address(tab, state.url)) {
            tab.title.set(title);
            record_title(tab, state, title);
        }
        // A new view's first report, made before the load this tab started
        // reaches it, has no address and says it is not loading: that load
        // has not ended, and its stop and reload commands stay as they are.
        if (state.loading || !state.url.empty())
            tab.progress.set(addr_next_progress(tab.progress.get_untracked(), state.loading, state.progress));
    });
}

void browser_tab_page_loaded(const BrowserTab& tab) {
    // Until now the blocker's list downloads have waited, so that loading
    // the network library took nothing from this page.
    library_blocking_first_page_done();
    const bool typed = tab.typed_navigation.get_untracked();
    vuro::reactive_batch([&] {
        tab.typed_navigation.set(false);
        tab.navigation_generation.bump();
        // The new document holds none of the old one's highlights.
        tab.find_matches.set(FindMatches{});
        // The load is over. Its reports can all pass within one delivery, the
        // last equal to the one before it (a reload), and reach no one then.
        tab.progress.set(std::nullopt);
    });
    if (tab.load_error.get_untracked()) return;
    // Closed here, not after the task's waits: a bar the user opens while the
    // visit is recorded belongs to this page and stays.
    if (tab.find_shown.get_untracked()) tab.find_shown.set(false);
    const double offset = tab.restore_scroll.get_untracked();
    if (offset > 1) {
        tab.restore_scroll.set(0.0);
        browser_scroll_restore_task_start(tab.web_view, offset);
    }
    browser_favicon_and_zoom_task_start(tab, typed);
}

void browser_tab_navigation_without_page(const BrowserTab& tab) { tab.typed_navigation.set(false); }

void browser_tab_page_kept(const BrowserTab& tab, bool shows_page) {
    library_blocking_first_page_done();
    // The view's own report of the ended load can equal the one it sent for
    // the page it keeps, and an equal report changes nothing here.
    vuro::reactive_batch([&] {
        // A load the user stopped keeps its address. The progress does not
        // tell: a new view's first report, made before its load starts, says
        // it is not loading, and its later ones can come after this.
        const bool ended_by_itself = !tab.load_stopped.get_untracked();
        browser_tab_navigation_without_page(tab);
        tab.progress.set(std::nullopt);
        // The navigation cleared the title; the kept page's own is in that
        // last report.
        const NavState shown = tab.nav_state.get_untracked();
        const std::string title(vuro::trim_white_space(shown.title));
        if (tab.title.get_untracked().empty() && !title.empty() && !names_own_address(title, shown.url) &&
            reports_current_address(tab, shown.url))
            tab.title.set(title);
        // The view has never shown a page and this load brought none (a
        // download, a reply with no content): the tab shows its start page,
        // as before the navigation or as a new tab opened for a link, in
        // place of a blank page under an address it does not show.
        if (ended_by_itself && !shows_page) {
            browser_tab_report_address(tab, std::string());
            tab.back_to_start_page.set(false);
            tab.on_start_page.set(true);
        }
    });
}

void browser_tab_load_failed(const BrowserTab& tab, const LoadFailure& failure) {
    library_blocking_first_page_done();
    const std::string failed = browser_to_public(failure.url.empty() ? tab.url.get_untracked() : failure.url);
    vuro::log_warn(kBrowserLogTarget, "load failed ({}, {}): {}", load_error_kind_name(failure.kind), failure.code,
                   failure.message);
    if (falls_back_to_http(failure.kind)) {
        if (auto fallback = tab.upgrade_fallback.get_untracked()) {
            browser_tab_begin_navigation(tab, browser_to_fixture(*fallback));
            load_in_tab(tab);
            return;
        }
    }
    browser_tab_set_load_error(tab, failed, failure.kind);
}

void browser_tab_process_gone(const Browser& browser, const BrowserTab& tab) {
    const std::int64_t now = browser_now_ms();
    const std::int64_t elapsed = saturating_sub(now, tab.renderer_gone_at.get_untracked());
    tab.renderer_gone_at.set(now);
    if (tab.loaded.get_untracked()) browser_tab_unload(tab);
    if (elapsed < kContentGoneRepeatMs) {
        tab.load_error.set(LoadError{browser_tab_public_url_untracked(tab), LoadErrorKind::ContentGone});
        return;
    }
    const auto selected = signal_untrack_selected_tab(browser);
    if (selected && selected->id == tab.id) browser_deferred_wake_task_start(tab);
}

}  // namespace pellix
