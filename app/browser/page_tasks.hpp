// Small tasks that run beside a tab's page on the user-interface thread's
// executor: the work after a page has loaded (visit, site zoom, favicon,
// find bar, delayed picture), scroll restore, the page picture, the back
// check between the web view's history and the start page, bookmarking
// under the live title, clearing website data, deferred wake and
// navigation, and the wait for a history write. Each holds copies of
// signal handles, reports only through signal writes, tasks and log lines,
// and is never cancelled from outside.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "browser/browser_state.hpp"
#include "library/library_tasks.hpp"
#include "vuro/base/futures.hpp"

namespace pellix {

// The favicon collector: {icons: [{href, rel, sizes, type}], theme}.
std::string_view browser_favicon_collector_script();
// "window.scrollTo(0, <offset rounded>)".
std::string browser_scroll_script(double offset);

// Back and forward on a tab, with the start page before its first page.
void browser_tab_go_back(const BrowserTab& tab);
void browser_tab_go_forward(const BrowserTab& tab);

vuro::Task<void> browser_favicon_and_zoom_task(BrowserTab tab, bool typed);
vuro::Task<void> browser_scroll_restore_task(vuro::webview::WebViewHandle web_view, double offset);
vuro::Task<void> browser_tab_snapshot_task(BrowserTab tab);
vuro::Task<void> browser_back_check_task(BrowserTab tab);
vuro::Task<void> browser_toggle_bookmark_task(std::string title, std::string url,
                                              vuro::webview::WebViewHandle web_view);
vuro::Task<void> browser_clear_site_data_task(vuro::webview::WebViewHandle web_view);
// The same with no live page of the ordinary tabs to carry it: their profile
// is cleared by name.
void browser_clear_ordinary_site_data();
vuro::Task<void> browser_deferred_wake_task(BrowserTab tab);
vuro::Task<void> browser_deferred_navigate_task(Browser browser, std::string url, bool typed);
vuro::Task<void> browser_history_write_task(EditReply reply);

// Spawning each on the local executor.
void browser_favicon_and_zoom_task_start(const BrowserTab& tab, bool typed);
void browser_scroll_restore_task_start(const vuro::webview::WebViewHandle& web_view, double offset);
void browser_tab_snapshot_task_start(const BrowserTab& tab);
void browser_deferred_wake_task_start(const BrowserTab& tab);
void browser_deferred_navigate_task_start(const Browser& browser, std::string url, bool typed);
void browser_history_write_task_start(EditReply reply);
// Bookmarks (or un-bookmarks) the selected tab's page when it shows one.
void browser_toggle_bookmark(const Browser& browser);

// The `Browser` provided by the current scope or the nearest enclosing one.
std::optional<Browser> browser_find_state_in_scope();

}  // namespace pellix
