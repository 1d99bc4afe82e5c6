/*
 * Sets up the application before any window and then builds the first tabs of a browser. The
 * preparation step comes first and leaves the library to a thread of its own, so the window need
 * not wait for it. The restore step picks its tabs from a start address, the stored session or the
 * home preference, in that order. The browser-wide effects are installed only once those tabs are
 * in place, with session saving last.
 */
#include "browser/startup.hpp"

#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "browser/library_notice.hpp"
#include "browser/prompts.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser/tab_updates.hpp"
#include "browser/window_effects.hpp"
#include "fixtures/fixture_mode.hpp"
#include "library/library_store.hpp"
#include "pellix/blocking/blocker_slot.hpp"
#include "pellix/model/address_classify.hpp"
#include "pellix/model/session.hpp"
#include "pellix/preferences/keys.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/webview/browsing.hpp"

namespace pellix {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// Set by the first restore on this thread and not cleared here, so a later browser neither loads
// the saved session nor writes over it.
thread_local bool t_browser_built = false;

// A value that is not valid UTF-8 counts as unset. An empty value counts as set: it keeps the
// session from being restored and opens the start page.
std::optional<std::string> start_url() {
    const char* value = std::getenv(kStartUrlVariable.data());
    if (value == nullptr || !vuro::utf8_is_valid(value)) return std::nullopt;
    return std::string(value);
}

Session saved_session(bool restores) {
    if (!restores) return {};
    if (!vuro::untrack([] { return vuro::prefs_bool_signal(kPrefTabsRestore).get(); })) return {};
    const auto text = vuro::prefs_store_read(kSessionKey);
    if (!text) return {};
    return addr_session_from_json(*text);
}

void restore(const Browser& browser, const Session& session) {
    std::vector<std::string> keys;
    for (const SavedTab& saved : session.tabs) {
        // Each saved tab is opened lazily and unselected, and adds one key, so `keys` has the same
        // positions as `session.tabs`.
        std::string key = browser_open_tab_with(browser, saved.url, saved.title, false, std::nullopt, true);
        if (saved.viewed > 0) browser.viewed_times.update(tab_view_times_restore(key, saved.viewed));
        keys.push_back(std::move(key));
    }
    // A selected position past the end leaves the first opened tab selected, because opening a tab
    // with no selection selects it.
    if (session.selected < keys.size() &&
        vuro::untrack([&] { return build_id_list_signal_contains(browser, keys[session.selected]); })) {
        browser.selected_key.set(keys[session.selected]);
    }
}

std::string first_tab_address(const std::optional<std::string>& start) {
    if (start) return *start;
    const std::string home = vuro::untrack([] { return vuro::prefs_string_signal(kPrefHome).get(); });
    return addr_url_from_input(home).value_or(std::string());
}

}  // namespace

void browser_app_prepare() {
    const bool fixtures = library_fixture_mode().has_value();
    library_blocking_start(fixtures);
    std::thread([] {
        library_store_warm_up();
        library_notice_post();
    }).detach();
    // Pages whose certificate failed load only where the user said so.
    vuro::webview::webview_set_certificate_check([](std::string_view url, std::string_view profile_id) {
        return browser_certificate_exception_allowed(url, profile_id);
    });
}

Browser browser_startup_restore() {
    Browser browser = browser_state_new();
    const bool first = !std::exchange(t_browser_built, true);
    browser.restores_session = first && !browser_fixture_base();

    Session session = saved_session(browser.restores_session);
    const std::int64_t close_after = vuro::untrack([] { return vuro::prefs_i64_signal(kPrefTabsCloseAfter).get(); });
    if (close_after > 0) {
        std::int64_t max_age = 0;
        // 30 days become 2,592,000,000 ms. A count of days too large for the product is held at
        // the maximum, since a wrapped value could be negative and make fresh tabs look stale.
        if (__builtin_mul_overflow(close_after, kDayMs, &max_age)) max_age = std::numeric_limits<std::int64_t>::max();
        addr_session_drop_stale_tabs(session, browser_now_ms(), max_age);
    }

    const auto start = start_url();
    bool opens_page = false;
    if (!session.tabs.empty() && !start) {
        restore(browser, session);
        // The same fallback as in `restore`, so the address tested belongs to the tab that is
        // shown.
        const std::size_t shown = session.selected < session.tabs.size() ? session.selected : 0;
        opens_page = browser_is_real_address(session.tabs[shown].url);
    } else {
        std::string address = first_tab_address(start);
        // Tested before the address is moved into the new tab.
        opens_page = browser_is_real_address(address);
        browser_open_tab_with(browser, std::move(address), std::string(), true, std::nullopt, false);
    }
    // The blocker's list downloads wait for the first page's load to end
    // (see navigation.cpp); with no page to load they need not wait.
    if (first && !opens_page) library_blocking_first_page_done();

    browser_bars_autohide_effect(browser);
    browser_selection_effect(browser);
    browser_live_tab_limit_effect(browser);
    browser_user_agent_effect(browser);
    browser_site_zooms_effect(browser);
    // With a limit of 1, five loaded tabs including the selected one become one: the other four
    // are unloaded.
    vuro::on_lifecycle(vuro::LifecyclePhase::DidReceiveMemoryWarning,
                       vuro::SharedFn<void()>([browser] { browser_reset_flagged_tabs(browser, 1); }));
    // Installed after the tabs are restored, so it cannot save a half-restored list.
    if (browser.restores_session) browser_session_save_effect(browser);
    return browser;
}

}  // namespace pellix
