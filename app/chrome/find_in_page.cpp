/*
 * Runs find in page by sending script text to a tab's web view and parsing the JSON that comes
 * back. A change of the query reaches the page through `browser_find_search_effect`, while the
 * buttons send their commands directly; both go through `browser_find_run`, which starts a task
 * and returns before the answer arrives. The answer lands in the tab's `find_matches`, and the
 * count label and the button flags are computed from that signal. Closing the bar sends a clear
 * command whose answer is dropped.
 */
#include "chrome/find_in_page.hpp"

#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "browser/tab_set.hpp"
#include "chrome/chrome_ids.hpp"
#include "chrome/chrome_pieces.hpp"
#include "chrome/chrome_text.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/webview/eval.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// The page side. One object per page, reused by every command; highlights
// are <mark> elements replaced by their text again on clear.
constexpr std::string_view kFindScript = R"JS((function () {
  var f = window.__pellixFind;
  if (f) return f;
  f = { marks: [], index: -1, cls: "__pellix_find", style: null };
  var skipped = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEXTAREA: 1 };
  function state() {
    return { current: f.marks.length ? f.index + 1 : 0, total: f.marks.length };
  }
  function clear() {
    for (var i = 0; i < f.marks.length; i++) {
      var mark = f.marks[i], parent = mark.parentNode;
      if (!parent || !mark.isConnected) continue;
      parent.replaceChild(document.createTextNode(mark.textContent), mark);
      parent.normalize();
    }
    f.marks = [];
    f.index = -1;
  }
  function select(i) {
    var n = f.marks.length;
    if (!n) return state();
    if (f.index >= 0 && f.marks[f.index]) f.marks[f.index].classList.remove("current");
    f.index = ((i % n) + n) % n;
    var mark = f.marks[f.index];
    mark.classList.add("current");
    mark.scrollIntoView({ block: "center", inline: "nearest" });
    return state();
  }
  function addStyle() {
    if (!f.style) {
      f.style = document.createElement("style");
      f.style.textContent = "mark." + f.cls + "{background:#ffe066;color:inherit;border-radius:2px}" +
        "mark." + f.cls + ".current{background:#ff9632}";
    }
    if (!f.style.isConnected) (document.head || document.documentElement).appendChild(f.style);
  }
  function searchable(node) {
    for (var e = node.parentElement; e; e = e.parentElement) if (skipped[e.nodeName]) return false;
    return true;
  }
  f.search = function (q) {
    clear();
    if (!q) return state();
    var root = document.body || document.documentElement;
    if (!root) return state();
    addStyle();
    var needle = q.toLowerCase(), nodes = [];
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (var t = walker.nextNode(); t; t = walker.nextNode()) if (searchable(t)) nodes.push(t);
    for (var k = 0; k < nodes.length && f.marks.length < 1000; k++) {
      var node = nodes[k], text = node.nodeValue, lower = text.toLowerCase();
      var at = lower.indexOf(needle);
      if (at < 0) continue;
      var fragment = document.createDocumentFragment(), from = 0;
      while (at >= 0 && f.marks.length < 1000) {
        if (at > from) fragment.appendChild(document.createTextNode(text.slice(from, at)));
        var mark = document.createElement("mark");
        mark.className = f.cls;
        mark.textContent = text.slice(at, at + needle.length);
        fragment.appendChild(mark);
        f.marks.push(mark);
        from = at + needle.length;
        at = lower.indexOf(needle, from);
      }
      if (from < text.length) fragment.appendChild(document.createTextNode(text.slice(from)));
      node.parentNode.replaceChild(fragment, node);
    }
    if (f.marks.length) select(0);
    return state();
  };
  f.next = function () { return select(f.index + 1); };
  f.previous = function () { return select(f.index - 1); };
  f.clear = function () { clear(); return state(); };
  window.__pellixFind = f;
  return f;
})())JS";

// Gives 0 for a missing member and for any other kind of value, such as a string or a fraction.
std::uint32_t count_member(const vuro::JsonValue& root, std::string_view name) {
    const vuro::JsonValue* member = root.find(name);
    if (member == nullptr || member->kind() != vuro::JsonKind::unsigned_int) return 0;
    const std::uint64_t value = member->as_unsigned();
    // A count too large for 32 bits becomes 0 instead of being cut down: 4294967297 would
    // otherwise read as 1.
    return value > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(value);
}

// The script is a single expression without a closing semicolon, so a call such as ".next()" can
// be appended to act on the object it yields. The whole script is sent each time; once the page
// has the object, the script returns it at the top and keeps its marks.
std::string command(std::string_view call) {
    std::string text(kFindScript);
    text += call;
    return text;
}

}  // namespace

std::string_view browser_find_script() { return kFindScript; }

std::string browser_find_search_command(std::string_view query) {
    std::string call = ".search(";
    // Writes the query as a quoted, escaped literal. A query of a"b is sent as .search("a\"b"), so
    // the quote does not end the string early.
    vuro::json_append_string(call, query);
    call += ")";
    return command(call);
}
std::string browser_find_next_command() { return command(".next()"); }
std::string browser_find_previous_command() { return command(".previous()"); }
std::string browser_find_clear_command() { return command(".clear()"); }

FindMatches browser_find_state_parse(std::string_view reply) {
    const auto parsed = vuro::json_parse(reply);
    // Text that does not parse and valid JSON that is not an object, such as an array, end the
    // same way.
    if (!parsed || !parsed->is_object()) return {};
    return FindMatches{count_member(*parsed, "current"), count_member(*parsed, "total")};
}

std::string browser_find_count_text(std::string_view query, FindMatches matches) {
    // Tested before the total, so an empty field shows no text instead of the "find_none" message.
    // With a query, a total of 0 gives "find_none", and matches of 3 and 12 fill "find_count" with
    // those two numbers.
    if (query.empty()) return {};
    if (matches.total == 0) return chrome_text("find_none");
    return chrome_text_numbers("find_count", {{"current", matches.current}, {"total", matches.total}});
}

// The parameters are taken by value because the coroutine outlives the call that starts it: they
// live in its frame across the wait for the page.
vuro::Task<void> browser_find_run_task(vuro::webview::WebViewHandle web_view, vuro::Signal<FindMatches> matches,
                                       std::string command) {
    auto reply = co_await vuro::webview::webview_eval(web_view, command);
    if (!reply) co_return;
    matches.set(browser_find_state_parse(*reply));
}

void browser_find_run(const BrowserTab& tab, std::string command) {
    vuro::app_spawn_local(browser_find_run_task(tab.web_view, tab.find_matches, std::move(command)));
}

// Wraps around in the page's `select`: with 4 matches and the last one current, index 4 becomes 0
// and the answer's `current` is 1.
void browser_find_next(const BrowserTab& tab) { browser_find_run(tab, browser_find_next_command()); }
// Going back from the first of 4 matches asks for index -1, which the script turns into 3, so
// `current` becomes 4.
void browser_find_previous(const BrowserTab& tab) { browser_find_run(tab, browser_find_previous_command()); }

namespace {
// Builds its own command and ignores the answer, so unlike `browser_find_run_task` it never writes
// `find_matches`.
vuro::Task<void> browser_find_clear_task(vuro::webview::WebViewHandle web_view) {
    (void)co_await vuro::webview::webview_eval(web_view, browser_find_clear_command());
}
}  // namespace

void browser_find_done(const BrowserTab& tab) {
    tab.find_shown.set(false);
    // While the search effect is alive, emptying the query also makes it send an empty search,
    // which clears the marks and answers (0, 0). The clear below does not depend on that effect.
    tab.find_query.set(std::string());
    vuro::app_spawn_local(browser_find_clear_task(tab.web_view));
}

void browser_find_search_effect(const BrowserTab& tab) {
    // Empty until the first run, so "never run" can be told from "ran with an empty query". It is
    // shared because it must keep its value between runs.
    auto seen = std::make_shared<vuro::RefCell<std::optional<std::string>>>();
    vuro::reactive_effect_new(
        [tab, seen] {
            // Read before the early return: this is what subscribes the effect to the query, and
            // without it on the first run no later change would wake the effect.
            std::string query = tab.find_query.get();
            const bool first = !seen->replace(query).has_value();
            // Building the bar for a tab that already has a query therefore does not search again
            // or move the current match.
            if (first) return;
            // Untracked, so that nothing read while sending the command becomes a further reason
            // to run.
            vuro::untrack([&] { browser_find_run(tab, browser_find_search_command(query)); });
        },
        1);
}

vp::BoxedPiece browser_find_bar(const Browser& browser) {
    // Read once, so the finished bar stays with this tab even if the selection changes; following
    // the selection takes a new call.
    const std::optional<BrowserTab> found = signal_untrack_selected_tab(browser);
    if (!found) return vp::box_piece(vp::hstack(0, vuro::StackAlignment::Start));
    const BrowserTab tab = *found;
    // Each call makes a new effect. Two alive on one tab would send every search twice.
    browser_find_search_effect(tab);

    // Shared by the previous and next buttons, so both follow the same total.
    auto has_matches = vp::FlagFn([tab] { return tab.find_matches.get().total != 0; });
    // Depends on both the query and the matches. Right after a keystroke it pairs the new query
    // with the old counts until the page answers.
    auto count = chrome_label(vp::PieceText::computed(
        [tab] { return browser_find_count_text(tab.find_query.get(), tab.find_matches.get()); }));
    auto previous = chrome_button(chrome_piece_text("find_previous"),
                                  vuro::SharedFn<void()>([tab] { browser_find_previous(tab); }), 5, "arrow_up",
                                  has_matches);
    auto next = chrome_button(chrome_piece_text("find_next"), vuro::SharedFn<void()>([tab] { browser_find_next(tab); }),
                              5, "arrow_down", has_matches);
    auto done = chrome_button(chrome_piece_text("done"), vuro::SharedFn<void()>([tab] { browser_find_done(tab); }));
    // The search field joins the row once the text field piece is available.
    auto row = vp::hstack(6, vuro::StackAlignment::Center, vp::decorate(std::move(count)).id(kFindCountId),
                          vp::decorate(std::move(previous)).id(kFindPreviousId),
                          vp::decorate(std::move(next)).id(kFindNextId),
                          vp::decorate(std::move(done)).id(kFindDoneId));
    return vp::box_piece(vp::decorate(std::move(row))
                             .padding(6, 10, 6, 10)
                             .background(chrome_theme_color(4))
                             .id(kFindBarId));
}

}  // namespace pellix
