/*
 * Runs the address field from the signals in `AddressBar`. An edit stores the text, moves
 * `generation` on and starts a library read and, where allowed, a delayed request to the search
 * engine. The two tasks finish in either order: each stores its own material and rebuilds the
 * suggestion list from the signals. Submitting or activating resets the field first, then
 * navigates and hands the focus to the page. Code that awaits must compare the generation again
 * before it writes to the field.
 */
#include "browser/address_field.hpp"

#include <chrono>
#include <memory>
#include <utility>
#include <variant>

#include "browser/navigation.hpp"
#include "browser/tab_set.hpp"
#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "pellix/model/address_classify.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/model/history.hpp"
#include "pellix/model/search_engine.hpp"
#include "pellix/preferences/keys.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/sleep.hpp"
#include "vuro/http/collect.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

using Selection = AddressBar::Selection;

// Offsets count Unicode scalars, not bytes, and two equal offsets place a caret. The trigger fires
// after the pair is stored, so whoever it wakes reads the new range.
void select_range(const AddressBar& bar, std::size_t start, std::size_t end) {
    bar.selection.set(Selection{start, end});
    vuro::reactive_trigger_notify(bar.selection_changed);
}

// Read untracked, so an effect that ends up here does not start to follow the preference.
bool pref(const vuro::PrefKey<bool>& key) {
    return vuro::untrack([&] { return vuro::prefs_bool_signal(key).get(); });
}

// The selected tab's page address in public form, or none when the field
// shows nothing for it (no tab, its start page, a blank page).
std::optional<std::string> page_address(const Browser& browser) {
    // The `get` reads below are tracked, so an effect that shows this address runs again when the
    // start-page flag or the address changes. Callers that want a single value wrap the call in
    // `untrack`.
    const auto tab = browser_selected_tab(browser);
    if (!tab) return std::nullopt;
    if (tab->on_start_page.get()) return std::nullopt;
    const std::string url = tab->url.get();
    if (!browser_is_real_address(url)) return std::nullopt;
    return browser_to_public(url);
}

// Address rows give the editable form of their address, the form editing starts from. Activation
// does not use this text but the row's own query or address.
std::string suggestion_text(const AddressSuggestion& row) {
    return std::visit(vuro::Overloaded{
                          [](const AddressSuggestion::Search& s) { return s.query; },
                          [](const AddressSuggestion::GoTo& g) { return addr_editable_address(g.url); },
                          [](const AddressSuggestion::Page& p) { return addr_editable_address(p.url); },
                      },
                      row.row);
}

std::optional<std::string> page_key_or_none(std::string_view url) { return addr_page_key_url(url); }

// Boxed, so a coroutine that awaits it keeps no lambda in its frame: g++
// refuses a frame holding a type of one file once files are batched.
vuro::BoxFuture<vuro::http::ResponseResult> response_of(vuro::http::HttpPending& pending) {
    // The future keeps a reference to `pending`, so the caller must hold it in place until the
    // await is over; the fetch task does so with a local in its own frame.
    return vuro::box_future(
        vuro::poll_fn([&pending](vuro::Context& cx) { return vuro::http::http_pending_poll(pending, cx); }));
}

// After a load from the field the keys belong to the page, not to the
// toolbar: the selected tab's web view takes the focus once this turn has
// built it (a tab leaving its start page builds it now), after the field's
// own focus has gone.
void focus_selected_page(const Browser& browser) {
    if (const auto tab = signal_untrack_selected_tab(browser)) browser_tab_focus_page(*tab);
}

}  // namespace

// The text for a field at rest. Search terms found in the address win over the address itself, and
// the full-address preference is read tracked, so changing it refreshes the shown text.
std::string browser_address_text(const Browser& browser) {
    const auto url = page_address(browser);
    if (!url) return std::string();
    const SearchEngine engine = prefs_current_search_engine();
    if (auto terms = addr_search_terms_from_url(engine, *url)) return *terms;
    return addr_display_address(*url, vuro::prefs_bool_signal(kPrefAddressFull).get());
}

// Makes the same choice as the text at rest, but untracked and without the full-address
// preference: editing starts from one fixed text that later page changes do not rewrite.
std::string browser_address_edit_text(const Browser& browser) {
    return vuro::untrack([&] {
        const auto url = page_address(browser);
        if (!url) return std::string();
        if (auto terms = addr_search_terms_from_url(prefs_current_search_engine(), *url)) return *terms;
        return addr_editable_address(*url);
    });
}

// Measures `text` rather than `query`, so an inline completion or a highlighted row's text is
// selected to its end as well.
void browser_address_select_all(const AddressBar& bar) {
    select_range(bar, 0, vuro::count_scalars(bar.text.get_untracked()));
}

// Fills the field with the page's editable text, selected whole, unless a key has already started
// the editing.
void browser_address_begin_editing(const AddressBar& bar, const Browser& browser) {
    *bar.editing_prepared = true;
    // The exchange reads and clears the flag in one step, so it spares the typed key once and the
    // next start of editing fills the field as usual.
    if (std::exchange(*bar.editing_from_key, false)) return;
    const std::string text = browser_address_edit_text(browser);
    vuro::reactive_batch([&] {
        // Answers still on their way for an earlier query now fail their generation check and
        // cannot refill the lists cleared here.
        bar.generation.bump();
        bar.text.set(text);
        bar.query.set(text);
        bar.completion.set(std::nullopt);
        bar.suggestions.set({});
        bar.engine_suggestions.set({});
        bar.highlighted.set(std::nullopt);
    });
    select_range(bar, 0, vuro::count_scalars(text));
}

// Takes one edit from the field: stores it, then starts the tasks that look for suggestions. Blank
// text clears the lists and starts none.
void browser_address_query_changed(const AddressBar& bar, const Browser& browser, std::string text) {
    // Pasted lines are joined: the field holds one line, and the text it
    // is handed back replaces the one with breaks.
    text = addr_join_lines(text);
    const std::string previous = bar.query.get_untracked();
    // Both values must match for the edit to be ignored. With "exa" typed and completed to
    // "example.com", a report of "example.com" equals the field's text but not the query, so it
    // goes on and becomes the new query.
    if (text == bar.text.get_untracked() && text == previous) return;
    // Worked out before the batch overwrites the query. It later decides whether a completion may
    // be offered: completing after a deletion would put back what was just deleted.
    const bool typed_forward = addr_query_not_shortened(previous, text);
    const bool blank = vuro::trim_white_space(text).empty();
    vuro::reactive_batch([&] {
        // The field can take keys before the program hears of its focus (a
        // new tab's field, a loaded machine): the key itself starts editing.
        if (!bar.editing.get_untracked()) {
            *bar.editing_from_key = true;
            // The flag is set before this write, so that the start of editing it sets off finds
            // the flag and leaves the typed key alone.
            bar.editing.set(true);
        }
        bar.generation.bump();
        bar.text.set(text);
        bar.query.set(text);
        bar.completion.set(std::nullopt);
        // Every row's background and selected state follow the highlight: a
        // key typed with no row highlighted leaves them as they are.
        bar.highlighted.set_if_changed(std::nullopt);
        // For other text the old rows stay up until an answer replaces them, so the list does not
        // vanish between keys.
        if (blank) {
            bar.suggestions.set({});
            bar.engine_suggestions.set({});
        }
    });
    if (blank) return;
    // Read after the bump, so it names this edit; both tasks carry it.
    const std::uint64_t generation = bar.generation.get_untracked();

    const bool search_library = pref(kPrefSearchLibrary);
    // A search typed before any page has loaded finds the index made first.
    if (search_library) library_store_warm_search();
    // The job outlives this call, so it captures copies. With library search off it still runs and
    // answers with no rows: the results task then builds the list from the query, the open tabs
    // and the engine's texts.
    auto reply = library_store().submit_read<LibraryMatches>(
        true, [text, search_library](ModelContainer& c) -> DbResult<LibraryMatches> {
            DbResult<std::vector<LibraryRow>> rows = std::vector<LibraryRow>{};
            if (search_library) rows = library_search(c, text);
            if (!rows) return vuro::propagate_error(rows);
            return std::make_shared<const std::vector<LibraryMatch>>(library_rows_to_matches(std::move(*rows)));
        });
    vuro::app_spawn_local(
        browser_library_results_task(text, std::move(reply), bar, browser, generation, typed_forward));

    if (!pref(kPrefSearchSuggestions)) return;
    // What is typed while a private tab is selected is not sent to the search engine; the library
    // read above has already been started and goes on.
    const auto selected = signal_untrack_selected_tab(browser);
    if (selected && selected->is_private) return;
    const SearchEngine engine = vuro::untrack([] { return prefs_current_search_engine(); });
    auto request = addr_suggestion_url(engine, vuro::trim_white_space(text));
    if (!request) return;
    vuro::app_spawn_local(
        browser_suggestion_fetch_task(std::move(request->first), request->second, bar, browser, generation));
}

// The arguments are taken by value because the coroutine outlives the call that spawned it. The
// copied `bar` and `browser` share their signals with the originals.
vuro::Task<void> browser_library_results_task(std::string text, vuro::persist::JobHandle<LibraryMatches> reply,
                                              AddressBar bar, Browser browser, std::uint64_t generation,
                                              bool typed_forward) {
    auto answer = co_await reply;
    // Starts as an empty list, not a null pointer, since the code below and the rebuild
    // dereference it. A failed read thus clears the old matches and the list is still rebuilt.
    LibraryMatches rows = std::make_shared<const std::vector<LibraryMatch>>();
    if (answer) {
        rows = std::move(*answer);
    } else {
        vuro::log_warn(kBrowserLogTarget, "completion read failed: {}", answer.error().display());
    }
    // Nothing after this check suspends, so it covers every write below.
    if (bar.generation.get_untracked() != generation) co_return;
    const std::int64_t now = browser_now_ms();
    // Must come before `rows` is moved into its signal on the next step.
    const auto completion = typed_forward ? addr_inline_completion(text, *rows, now) : std::nullopt;
    bar.library_matches.set(std::move(rows));
    // The completion is stored before the rebuild, which reads it. `query` keeps what was typed
    // while `text` shows the completed form.
    vuro::reactive_batch([&] {
        bar.completion.set(completion);
        if (completion) bar.text.set(completion->text);
        browser_address_rebuild_suggestions(bar, browser);
    });
    if (!completion) co_return;
    // Selects the added part, so the next key replaces it: with 3 typed characters and
    // "example.com" the range is 3 to 11.
    select_range(bar, completion->typed_chars, vuro::count_scalars(completion->text));
    // The completed text and its selection reach the field in this turn; in
    // a later drain they would meet keys typed meanwhile.
    vuro::reactive_drain();
}

vuro::Task<void> browser_suggestion_fetch_task(std::string url, SuggestionFormat format, AddressBar bar,
                                               Browser browser, std::uint64_t generation) {
    // Each edit starts its own task, and the wait lets the last one win. With keys at 0, 100 and
    // 200 ms, the first two tasks wake at 160 and 260, find the generation moved on and end; the
    // third sends its request at 360.
    co_await vuro::app_sleep_new(kSuggestionDelayMs);
    if (bar.generation.get_untracked() != generation) co_return;
    vuro::http::HttpRequest request;
    request.url = std::move(url);
    request.timeout = std::chrono::seconds(kSuggestionTimeoutSeconds);
    request.total_timeout = std::chrono::seconds(kSuggestionLimitSeconds);
    auto pending = vuro::http::http_global_send(std::move(request), kSuggestionByteLimit);
    const auto result = co_await response_of(pending);
    // A failed request ends quietly, and the rows built from the library stay as they are.
    if (!result || result->status != 200) co_return;
    // Checked a second time because keys may have been typed while the request was under way.
    if (bar.generation.get_untracked() != generation) co_return;
    // A view into `result`, which stays alive in the coroutine frame while the body is parsed.
    const std::string_view body(reinterpret_cast<const char*>(result->body.data()), result->body.size());
    bar.engine_suggestions.set(addr_parse_suggestion_response(format, body, 6));
    browser_address_rebuild_suggestions(bar, browser);
}

// Builds the list from the current signals, whichever task calls it, untracked so that the caller
// follows none of them. It uses `query`, as `text` may hold a completion or a highlighted row's
// text.
void browser_address_rebuild_suggestions(const AddressBar& bar, const Browser& browser) {
    vuro::untrack([&] {
        const std::string query = bar.query.get();
        const auto completion = bar.completion.get();
        const auto matches = bar.library_matches.get();
        const auto engine = bar.engine_suggestions.get();
        std::vector<std::string> open_tabs;
        for (const auto& tab : browser_tab_records(browser)) open_tabs.push_back(browser_tab_public_url(tab));
        // An answer that leaves the rows as they were (the engine's texts for
        // the next key, often the same) redraws no row: every row of the
        // list re-reads its record whenever the list is written.
        bar.suggestions.set_if_changed(
            addr_complete_from_library(query, completion, *matches, open_tabs, engine, browser_now_ms(), 4, 5));
    });
}

// Moves the highlight one row and shows that row's text with the caret at its end. Past either end
// no row is highlighted, and the next step enters from the other side: with 3 rows, Down gives 0,
// 1, 2, none, 0.
void browser_address_move_highlight(const AddressBar& bar, bool down) {
    const auto rows = bar.suggestions.get_untracked();
    const std::size_t n = rows.size();
    if (n == 0) return;
    const auto current = bar.highlighted.get_untracked();
    std::optional<std::size_t> next;
    if (current) {
        if (down && *current + 1 < n) next = *current + 1;
        // The second bound guards against a list that has shrunk: with row 5 highlighted and 3
        // rows left, either key gives no highlight instead of an index past the end.
        if (!down && *current > 0 && *current - 1 < n) next = *current - 1;
    } else {
        next = down ? 0 : n - 1;
    }
    std::string text;
    // With no row highlighted the field goes back to the completion or the typed query, which the
    // arrow keys leave untouched.
    if (next) {
        text = suggestion_text(rows[*next]);
    } else if (const auto completion = bar.completion.get_untracked()) {
        text = completion->text;
    } else {
        text = bar.query.get_untracked();
    }
    // Counted before `text` is moved into its signal.
    const std::size_t end = vuro::count_scalars(text);
    vuro::reactive_batch([&] {
        bar.highlighted.set(next);
        bar.text.set(std::move(text));
    });
    select_range(bar, end, end);
}

// The reset empties the suggestion list, so `row` must not depend on it; submitting passes a row
// of its own copy.
void browser_address_activate(const AddressBar& bar, const Browser& browser, const AddressSuggestion& row) {
    browser_address_reset(bar, browser);
    std::visit(vuro::Overloaded{
                   [&](const AddressSuggestion::Search& s) {
                       browser_navigate_typed(browser, TypedAddress::search(s.query), true);
                   },
                   [&](const AddressSuggestion::GoTo& g) { browser_navigate_current(browser, g.url, true); },
                   [&](const AddressSuggestion::Page& p) {
                       if (p.kind == PageSuggestionKind::OpenTab) {
                           const auto wanted = page_key_or_none(p.url);
                           const auto tabs = vuro::untrack([&] { return browser_tab_records(browser); });
                           for (const auto& tab : tabs) {
                               // Compares page keys, not raw addresses. If no open tab matches any
                               // more, the address loads in the current tab instead.
                               if (page_key_or_none(browser_tab_public_url_untracked(tab)) != wanted) continue;
                               browser_select_tab(browser, browser_tab_key(tab.id));
                               // Leaves the visitor alone, so the focus call after the visit still
                               // runs, now for the tab just selected.
                               return;
                           }
                       }
                       browser_navigate_current(browser, p.url, true);
                   },
               },
               row.row);
    focus_selected_page(browser);
}

// Tries the highlighted row first, then an inline completion, and last the text as typed.
void browser_address_submit(const AddressBar& bar, const Browser& browser) {
    const auto rows = bar.suggestions.get_untracked();
    // The list can be rebuilt without the highlight being touched, so the index is checked against
    // the rows at hand.
    if (const auto at = bar.highlighted.get_untracked(); at && *at < rows.size()) {
        return browser_address_activate(bar, browser, rows[*at]);
    }
    const std::string text = bar.text.get_untracked();
    // The completion counts while the field still shows its text. This is a copy, so its address
    // survives the reset.
    if (const auto completion = bar.completion.get_untracked(); completion && completion->text == text) {
        browser_address_reset(bar, browser);
        browser_navigate_current(browser, completion->url, true);
        return focus_selected_page(browser);
    }
    const TypedAddress typed = addr_classify_input(text);
    // Returns before the reset, so Enter in an empty field leaves editing as it was.
    if (typed.kind == TypedAddress::Kind::Empty) return;
    browser_address_reset(bar, browser);
    browser_navigate_typed(browser, typed, true);
    focus_selected_page(browser);
}

// Ends editing and puts the selected page's text back; the generation moves on, so late answers
// are dropped.
void browser_address_reset(const AddressBar& bar, const Browser& browser) {
    *bar.editing_prepared = false;
    vuro::reactive_batch([&] {
        bar.generation.bump();
        bar.completion.set(std::nullopt);
        bar.suggestions.set({});
        bar.engine_suggestions.set({});
        bar.highlighted.set(std::nullopt);
        // Written when it changes, so resetting a field at rest does not wake what follows
        // `editing`.
        if (bar.editing.get_untracked()) bar.editing.set(false);
        const std::string text = vuro::untrack([&] { return browser_address_text(browser); });
        bar.text.set(text);
        // Query and text end up equal, so a report of this same text counts as no edit.
        bar.query.set(text);
    });
}

void browser_address_escape(const AddressBar& bar, const Browser& browser) {
    browser_address_reset(bar, browser);
    focus_selected_page(browser);
}

// Closes the list while editing goes on. Moving the generation keeps a late answer from opening it
// again, and the text returns to what was typed.
void browser_address_close_suggestions(const AddressBar& bar) {
    vuro::reactive_batch([&] {
        bar.generation.bump();
        bar.suggestions.set({});
        bar.completion.set(std::nullopt);
        bar.highlighted.set(std::nullopt);
        bar.text.set(bar.query.get_untracked());
    });
}

// The trailing space lets the next word be typed straight on.
std::string browser_address_fill_text(const AddressSuggestion& row) { return suggestion_text(row) + " "; }

}  // namespace pellix
