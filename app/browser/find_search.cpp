#include "browser/find_search.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "catalog/chrome_text.hpp"
#include "pages/page_records.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/webview/eval.hpp"

namespace pellix {

vuro::Task<void> browser_find_run_task(vuro::webview::WebViewHandle web_view, vuro::Signal<FindMatches> matches,
                                       std::string command) {
    auto reply = co_await vuro::webview::webview_eval(web_view, command);
    if (!reply) co_return;
    const FindCounts counts = library_find_counts(*reply);
    matches.set(FindMatches{counts.current, counts.total});
}

std::string browser_find_count_text(std::string_view query, FindMatches matches) {
    if (query.empty()) return {};
    if (matches.total == 0) return chrome_text("find_none");
    return chrome_text_numbers("find_count", {{"current", matches.current}, {"total", matches.total}});
}

namespace {
// A tab whose page is not built has nothing to search or clear.
bool has_page(const BrowserTab& tab) { return tab.web_view.node.get_untracked() != vuro::NodeId{}; }

void find_run(const BrowserTab& tab, std::string command) {
    if (!has_page(tab)) return;
    vuro::app_spawn_local(browser_find_run_task(tab.web_view, tab.find_matches, std::move(command)));
}
vuro::Task<void> find_clear_task(vuro::webview::WebViewHandle web_view) {
    (void)co_await vuro::webview::webview_eval(web_view, library_find_call("clear"));
}
}  // namespace

void browser_find_next(const BrowserTab& tab) { find_run(tab, library_find_call("next")); }
void browser_find_previous(const BrowserTab& tab) { find_run(tab, library_find_call("previous")); }

void browser_find_done(const BrowserTab& tab) {
    tab.find_shown.set(false);
    tab.find_query.set(std::string());
    if (has_page(tab)) vuro::app_spawn_local(find_clear_task(tab.web_view));
}

void browser_find_search_effect(const BrowserTab& tab) {
    auto seen = std::make_shared<vuro::RefCell<std::optional<std::string>>>();
    vuro::reactive_effect_new(
        [tab, seen] {
            std::string query = tab.find_query.get();
            const std::optional<std::string> before = seen->replace(query);
            // A bar opened over a page that holds no highlights for the text
            // it kept (a page loaded since) counts that text there.
            const bool unsearched = !before && !query.empty() && tab.find_matches.get_untracked().total == 0;
            // The field writes its text again when Enter commits it: that
            // is no new query, and searching again would undo Next.
            if (!unsearched && (!before || *before == query)) return;
            vuro::untrack([&] { find_run(tab, library_find_search_call(query)); });
        },
        1);
}

}  // namespace pellix
