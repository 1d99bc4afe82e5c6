/*
 * Runs the short jobs that accompany a tab's page, most of them coroutines that wait on the web
 * view, a timer or the library store. The `_start` functions hand copies of the tab's handles to a
 * spawned task, so the caller goes on at once. A tab can move on or close during a wait, so
 * several jobs look at its signals or address again before they act. After a load the order is
 * visit, zoom, icons, then a delayed picture. Going back asks the view's own history before it
 * falls back to the start page.
 */
#include "browser/page_tasks.hpp"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "browser/navigation.hpp"
#include "browser/tab_set.hpp"
#include "library/favicons.hpp"
#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "pages/page_records.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/model/history.hpp"
#include "vuro/base/base64.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/sleep.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/webview/eval_reply.hpp"
#include "vuro/webview/page_data.hpp"

namespace pellix {
namespace {

namespace wv = vuro::webview;

// A picture of the page is taken this long after it loaded, so that it has drawn itself.
constexpr std::uint32_t kPictureDelayMs = 700;

// Evaluates to an object that reaches C++ as the eval's answer. The test is "rel contains icon",
// so "shortcut icon" and "apple-touch-icon" both match. `link.href` is the address already
// resolved against the page, and a link without one is skipped. Missing attributes and a missing
// theme colour become empty strings, so each field is present.
constexpr std::string_view kFaviconCollector = R"JS((function () {
  var icons = [];
  var links = document.querySelectorAll('link[rel]');
  for (var i = 0; i < links.length; i++) {
    var link = links[i];
    var rel = (link.getAttribute('rel') || '').toLowerCase();
    if (rel.indexOf('icon') < 0 || !link.href) continue;
    icons.push({href: link.href, rel: rel, sizes: link.getAttribute('sizes') || '',
                type: link.getAttribute('type') || ''});
  }
  var meta = document.querySelector('meta[name="theme-color"]');
  return {icons: icons, theme: meta ? (meta.getAttribute('content') || '') : ''};
})())JS";

wv::EvalFuture data_request(const wv::WebViewHandle& web_view, std::string_view operation) {
    return wv::webview_web_data_request(web_view, operation, "", "");
}

}  // namespace

std::string_view browser_favicon_collector_script() { return kFaviconCollector; }

// Halves round away from zero: 120.5 gives "window.scrollTo(0, 121)". The integer cast keeps
// fractions and exponents out of the script text.
std::string browser_scroll_script(double offset) {
    return fmt::format("window.scrollTo(0, {})", static_cast<std::int64_t>(std::llround(offset)));
}

void browser_tab_go_back(const BrowserTab& tab) {
    if (tab.on_start_page.get_untracked()) return;
    tab.load_error.set(std::nullopt);
    // With a start page behind the first page, `can_go_back` being false is not enough to leave
    // the page: the view is asked first, and the task decides between its history and the start
    // page. Without a start page to return to, the trigger fires even when the signal is false.
    if (!tab.can_go_back.get_untracked() && tab.back_to_start_page.get_untracked()) {
        vuro::app_spawn_local(browser_back_check_task(tab));
        return;
    }
    vuro::reactive_trigger_notify(tab.back_trigger);
    tab.navigation_generation.bump();
}

void browser_tab_go_forward(const BrowserTab& tab) {
    // The start page stands before the tab's first page, so forward from it only uncovers the page
    // the tab already has. The view's history does not move, and neither the trigger nor the
    // generation is touched.
    if (tab.on_start_page.get_untracked() && browser_is_real_address(tab.url.get_untracked())) {
        tab.on_start_page.set(false);
        // A tab that has an address but has not loaded it has nothing to uncover yet, so its load
        // starts here.
        if (!tab.loaded.get_untracked() && browser_is_real_address(tab.url.get_untracked()) &&
            !tab.on_start_page.get_untracked()) {
            browser_tab_start_load(tab);
        }
        return;
    }
    tab.load_error.set(std::nullopt);
    vuro::reactive_trigger_notify(tab.forward_trigger);
    tab.navigation_generation.bump();
}

// Address and title are read before the first wait, so the visit, the zoom, the icons and the
// picture check all refer to the page that had loaded when the task began. An address that yields
// no visit skips only the recording; the rest still runs.
vuro::Task<void> browser_favicon_and_zoom_task(BrowserTab tab, bool typed) {
    const std::string url = browser_tab_public_url_untracked(tab);
    const std::string title = tab.title.get_untracked();
    if (const auto visit = addr_history_visit(url, title, typed, tab.is_private)) {
        // The time is taken at submission, so the visit carries the moment of the load and not the
        // moment the store gets to the edit. The edit owns its copy of the visit.
        auto reply = library_store().submit_edit<std::uint64_t>(
            false, [visit = *visit, now = browser_now_ms()](ModelContainer& c) {
                // A view into the captured visit, which lives as long as the edit itself.
                const std::optional<std::string_view> visit_title =
                    visit.title ? std::optional<std::string_view>(*visit.title) : std::nullopt;
                return library_record_visit(c, visit.url, visit_title, visit.typed, now);
            });
        const auto recorded = co_await reply;
        if (recorded) {
            library_visit_recorded(visit->url);
        } else {
            vuro::log_warn(kBrowserLogTarget, "recording a visit failed: {}", recorded.error().display());
            library_revision_bump();
        }
    }
    library_store_warm_search();
    // An address without a site key leaves the tab's zoom as it is.
    if (const auto site = addr_site_key(url)) tab.zoom.set(browser_site_zoom(tab, *site));

    auto collect = wv::webview_eval(tab.web_view, kFaviconCollector);
    const auto icons = co_await collect;
    if (icons) {
        // The target reads the address through a function, so the icon work can compare the tab's
        // address at that later time with `url`. Once the signal is gone the function starts from
        // an empty string instead of reading a dead handle.
        const FaviconTab target{tab.favicon, vuro::SharedFn<std::string()>([url = tab.url] {
                                    return browser_to_public(url.try_get().value_or(std::string()));
                                }),
                                tab.is_private};
        library_favicon_page_loaded(target, url, *icons);
    }

    co_await vuro::app_sleep_new(kPictureDelayMs);
    // `try_get` because the tab may have closed during the delay. The defaults below make a
    // vanished signal count as "not loaded" and "on the start page", so the address is read only
    // when both signals still exist.
    const auto loaded = vuro::untrack([&] { return tab.loaded.try_get(); });
    const auto on_start = vuro::untrack([&] { return tab.on_start_page.try_get(); });
    // A tab that moved on meanwhile shows another page, or not yet its own.
    if (loaded.value_or(false) && !on_start.value_or(true) && browser_tab_public_url_untracked(tab) == url)
        browser_tab_snapshot_task_start(tab);
}

vuro::Task<void> browser_scroll_restore_task(wv::WebViewHandle web_view, double offset) {
    auto scroll = wv::webview_eval(web_view, browser_scroll_script(offset));
    (void)co_await scroll;
}

namespace {

// Only builds the request. The caller notes the tab's address beside it, so that the answer can be
// matched to the page later.
wv::EvalFuture snapshot_request(const BrowserTab& tab) {
    vuro::JsonMap request;
    request.emplace("operation", vuro::JsonValue("snapshot"));
    request.emplace("width", vuro::JsonValue(480));
    return wv::webview_web_data(tab.web_view, vuro::JsonValue(std::move(request)));
}

// Keeps the picture when the answer holds one and the tab still shows the
// page it was asked of (a picture answered after the tab moved on is of the
// page before); any other answer leaves the previous picture.
void store_snapshot(const BrowserTab& tab, const wv::EvalResult& answer, std::string_view asked_of) {
    if (!answer || browser_tab_public_url_untracked(tab) != asked_of) return;
    // The answer is a JSON string holding base64 text. It is unwrapped first and decoded second,
    // and a failure at either step, or an empty result, returns before the signal is written.
    const auto text = library_json_string_from_str(*answer);
    if (!text) return;
    const auto bytes = vuro::base64_decode_lenient(*text);
    if (!bytes || bytes->empty()) return;
    // The bytes are shared and constant: a reader that still holds the previous picture keeps it
    // intact while the signal moves to the new one.
    tab.snapshot.set(std::make_shared<const std::string>(bytes->begin(), bytes->end()));
}

vuro::Task<void> snapshot_answer_task(BrowserTab tab, wv::EvalFuture picture, std::string asked_of) {
    const wv::EvalResult answer = co_await picture;
    store_snapshot(tab, answer, asked_of);
}

}  // namespace

vuro::Task<void> browser_tab_snapshot_task(BrowserTab tab) {
    std::string asked_of = browser_tab_public_url_untracked(tab);
    co_await snapshot_answer_task(tab, snapshot_request(tab), std::move(asked_of));
}

// Settles a back press for which the tab's signal says there is no history. A failed request or an
// answer that cannot be read counts as no history, so the press then leads to the start page.
vuro::Task<void> browser_back_check_task(BrowserTab tab) {
    auto request = data_request(tab.web_view, "navigation");
    const auto answer = co_await request;
    bool can_go_back = false;
    if (answer) {
        const auto state = library_navigation_state_from_json(*answer);
        can_go_back = state && state->can_go_back;
    }
    if (can_go_back) {
        // The signal is corrected before the trigger fires, so while it stays true further back
        // presses skip this check.
        tab.can_go_back.set(true);
        vuro::reactive_trigger_notify(tab.back_trigger);
        tab.navigation_generation.bump();
        co_return;
    }
    tab.on_start_page.set(true);
}

// The title passed in is the fallback. It gives way to the page's current `document.title` only
// when that can be read and is more than white space; the trim serves the test alone, and the
// title is stored as read.
vuro::Task<void> browser_toggle_bookmark_task(std::string title, std::string url, wv::WebViewHandle web_view) {
    auto read_title = wv::webview_eval(web_view, "document.title");
    const auto answer = co_await read_title;
    if (answer) {
        const auto live = library_json_string_from_str(*answer);
        if (live && !vuro::trim_white_space(*live).empty()) title = *live;
    }
    auto reply = library_edit_submit([url = std::move(url), title = std::move(title), now = browser_now_ms()](
                                         ModelContainer& c) { return library_toggle_bookmark(c, url, title, now); });
    // The outcome is followed by a task of its own, so this one ends without waiting for the
    // write.
    vuro::app_spawn_local(library_bookmark_edit_task(std::move(reply)));
}

vuro::Task<void> browser_clear_site_data_task(wv::WebViewHandle web_view) {
    auto request = data_request(web_view, "clear");
    const auto answer = co_await request;
    if (!answer) {
        vuro::log_warn(kBrowserLogTarget, "clearing website data failed: {}", wv::eval_error_text(answer.error()));
    }
}

void browser_clear_ordinary_site_data() {
    // Ordinary tabs' views keep the web view's default profile: no name, in
    // the application's own data folder.
    if (!wv::webview_clear_profile_data("", std::nullopt))
        vuro::log_warn(kBrowserLogTarget, "clearing website data failed: the profile could not be cleared");
}

// A sleep of zero gives the executor a turn first, so the caller's own signal writes are finished
// before the tab wakes.
vuro::Task<void> browser_deferred_wake_task(BrowserTab tab) {
    co_await vuro::app_sleep_new(0);
    if (!vuro::untrack([&] { return tab.loaded.try_get(); })) co_return;  // the tab was closed meanwhile
    browser_tab_wake(tab);
}

vuro::Task<void> browser_deferred_navigate_task(Browser browser, std::string url, bool typed) {
    co_await vuro::app_sleep_new(0);
    // The selection is looked up after the pause, so a tab opened and selected in the same turn as
    // the call receives the address. If none is selected, the address is dropped.
    const auto tab = signal_untrack_selected_tab(browser);
    if (!tab) co_return;
    // Set before the navigation begins, so that code running within it already finds the right
    // value.
    tab->typed_navigation.set(typed);
    browser_tab_navigate(*tab, url);
}

// The revision rises only after a successful write; a failed one changes nothing here.
vuro::Task<void> browser_history_write_task(EditReply reply) {
    const auto written = co_await reply;
    if (written) library_revision_bump();
}

void browser_favicon_and_zoom_task_start(const BrowserTab& tab, bool typed) {
    vuro::app_spawn_local(browser_favicon_and_zoom_task(tab, typed));
}

void browser_scroll_restore_task_start(const wv::WebViewHandle& web_view, double offset) {
    vuro::app_spawn_local(browser_scroll_restore_task(web_view, offset));
}

void browser_tab_snapshot_task_start(const BrowserTab& tab) {
    // The request goes out now: a tab that is losing the selection has its
    // page hidden (and sized to nothing) before the executor's next turn,
    // and a hidden page gives no picture.
    std::string asked_of = browser_tab_public_url_untracked(tab);
    wv::EvalFuture picture = snapshot_request(tab);
    // This first poll exists to send the request, so nobody needs waking by it. If the answer is
    // not there yet, the spawned task polls the same future again with a waker of its own.
    const vuro::Waker nobody = vuro::Waker::noop();
    vuro::Context now(nobody);
    vuro::Poll<wv::EvalResult> sent = picture.poll(now);
    // A finished future must not be polled again, so an immediate answer is stored here and no
    // task is spawned.
    if (sent.is_ready()) return store_snapshot(tab, sent.value(), asked_of);
    vuro::app_spawn_local(snapshot_answer_task(tab, std::move(picture), std::move(asked_of)));
}

void browser_deferred_wake_task_start(const BrowserTab& tab) { vuro::app_spawn_local(browser_deferred_wake_task(tab)); }

void browser_deferred_navigate_task_start(const Browser& browser, std::string url, bool typed) {
    vuro::app_spawn_local(browser_deferred_navigate_task(browser, std::move(url), typed));
}

void browser_history_write_task_start(EditReply reply) {
    vuro::app_spawn_local(browser_history_write_task(std::move(reply)));
}

// Does nothing without a selected tab that shows a page. The title and address are taken at the
// call, so a later change of selection does not redirect the bookmark.
void browser_toggle_bookmark(const Browser& browser) {
    const auto tab = signal_untrack_selected_tab(browser);
    if (!tab || !vuro::untrack([&] { return browser_tab_shows_page(*tab); })) return;
    vuro::app_spawn_local(browser_toggle_bookmark_task(
        tab->title.get_untracked(), addr_without_credentials(browser_tab_public_url_untracked(*tab)), tab->web_view));
}

// The search starts at the reactive owner current at the time of the call, so the result depends
// on where it is called from.
std::optional<Browser> browser_find_state_in_scope() {
    return vuro::use_context<Browser>(vuro::reactive_current_owner());
}

}  // namespace pellix
