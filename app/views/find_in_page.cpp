#include "views/find_in_page.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "browser/tab_set.hpp"
#include "views/chrome_handlers.hpp"
#include "catalog/chrome_ids.hpp"
#include "views/chrome_pieces.hpp"
#include "catalog/chrome_text.hpp"
#include "pages/page_records.hpp"
#include "views/chrome_labels.hpp"
#include "views/chrome_predicates.hpp"
#include "views/commands.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/webview/eval.hpp"

namespace pellix {

namespace vp = vuro::pieces;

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
            const bool first = !seen->replace(query).has_value();
            if (first) return;
            vuro::untrack([&] { find_run(tab, library_find_search_call(query)); });
        },
        1);
}

vp::BoxedPiece browser_find_bar(const Browser& browser) {
    const std::optional<BrowserTab> found = signal_untrack_selected_tab(browser);
    if (!found) return vp::box_piece(vp::hstack(0, vuro::StackAlignment::Start));
    const BrowserTab tab = *found;
    browser_find_search_effect(tab);

    auto has_matches = vp::FlagFn([tab] { return view_find_has_matches(tab); });
    auto count = chrome_label(vp::PieceText::computed([tab] { return view_find_count_text(tab); }));
    auto previous = chrome_icon_button(chrome_piece_text("find_previous"), view_command_find_previous(tab), 5, "arrow_up",
                                       has_matches);
    auto next =
        chrome_icon_button(chrome_piece_text("find_next"), view_command_find_next(tab), 5, "arrow_down", has_matches);
    auto done = chrome_button(chrome_piece_text("done"), view_command_find_done(tab));
    vp::TextFieldPiece field;
    field.text = tab.find_query;
    field.placeholder = chrome_piece_text("find_placeholder");
    field.on_submit = vuro::SharedFn<void()>([tab] { browser_find_next(tab); });
    auto search = vp::decorate(std::move(field))
                      .focused(vuro::signal_new(true))
                      .on_key([tab](std::string_view key) { bind_find_key(tab, key); })
                      .fill(vp::FillAxis::Horizontal)
                      .id(kFindFieldId);
    auto row = vp::hstack(6, vuro::StackAlignment::Center, std::move(search),
                          vp::decorate(std::move(count)).id(kFindCountId),
                          vp::decorate(std::move(previous)).id(kFindPreviousId),
                          vp::decorate(std::move(next)).id(kFindNextId),
                          vp::decorate(std::move(done)).id(kFindDoneId));
    return vp::box_piece(vp::decorate(std::move(row))
                             .padding(6, 10, 6, 10)
                             .background(chrome_theme_color(4))
                             .id(kFindBarId));
}

}  // namespace pellix
