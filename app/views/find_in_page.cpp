/*
 * Builds the find bar for the tab that is selected at the time of the call and ties it to that
 * tab's own signals. Typing changes the query signal, the search effect follows it, and the count
 * and the two arrow buttons read the results back. The bar also asks for keyboard focus and for
 * its text to be selected, and the second request has to wait until the field exists.
 */
#include "views/find_in_page.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "actions/chrome_handlers.hpp"
#include "actions/chrome_labels.hpp"
#include "actions/chrome_predicates.hpp"
#include "actions/commands.hpp"
#include "browser/find_search.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/base/text.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/trigger.hpp"

namespace pellix {

namespace vp = vuro::pieces;

vp::BoxedPiece browser_find_bar(const Browser& browser) {
    // Read untracked, so this read does not make the bar depend on the selection: the bar stays
    // bound to this tab until the caller builds another.
    const std::optional<BrowserTab> found = signal_untrack_selected_tab(browser);
    if (!found) return vp::box_piece(vp::hstack(0, vuro::StackAlignment::Start));
    const BrowserTab tab = *found;
    // Comes after the check for a tab, so no search is started for an empty bar.
    browser_find_search_effect(tab);

    // One condition for both arrows, so previous and next are enabled and disabled together.
    auto has_matches = vp::FlagFn([tab] { return view_find_has_matches(tab); });
    auto count = chrome_label(vp::PieceText::computed([tab] { return view_find_count_text(tab); }));
    auto previous = chrome_icon_button(chrome_piece_text("find_previous"), view_command_find_previous(tab), 5,
                                       "arrow_up", has_matches);
    auto next =
        chrome_icon_button(chrome_piece_text("find_next"), view_command_find_next(tab), 5, "arrow_down", has_matches);
    auto done = chrome_button(chrome_piece_text("done"), view_command_find_done(tab));
    tab.find_focus.set(true);  // a bar shown takes the keyboard
    vp::TextFieldPiece field;
    // The field works on the tab's own query signal, the one the search follows, so no copying
    // between the two is needed.
    field.text = tab.find_query;
    // The kept text comes selected, so that a new word replaces it.
    field.selection = vp::TextSelectionRequest{
        tab.find_select, vuro::SharedFn<std::pair<std::uint64_t, std::uint64_t>()>([query = tab.find_query] {
            // The end of the range is counted in Unicode scalars, not bytes: "café" with a
            // precomposed é takes 5 bytes in UTF-8 but gives (0, 4). The query is read untracked
            // when the selection is asked for, so typing alone does not select the text again.
            return std::pair<std::uint64_t, std::uint64_t>(0, vuro::count_scalars(query.get_untracked()));
        })};
    field.placeholder = chrome_piece_text("find_placeholder");
    // The two submit handlers act on the same tab as the arrow buttons, so stepping from the
    // keyboard and from the bar moves through one set of matches.
    field.on_submit = vuro::SharedFn<void()>([tab] { browser_find_next(tab); });
    field.on_submit_shift = vuro::SharedFn<void()>([tab] { browser_find_previous(tab); });
    auto search = vp::decorate(std::move(field))
                      .focused(tab.find_focus)
                      .on_key([tab](std::string_view key) { bind_find_key(tab, key); })
                      .fill(vp::FillAxis::Horizontal)
                      .id(kFindFieldId);
    auto row =
        vp::hstack(6, vuro::StackAlignment::Center, std::move(search), vp::decorate(std::move(count)).id(kFindCountId),
                   vp::decorate(std::move(previous)).id(kFindPreviousId), vp::decorate(std::move(next)).id(kFindNextId),
                   vp::decorate(std::move(done)).id(kFindDoneId));
    // The field is built after this returns: its selection is asked for at
    // the end of the round, or on the next turn outside one.
    const auto select = [trigger = tab.find_select] { vuro::reactive_trigger_notify(trigger); };
    // A returned function means there was no round to take it, so it is posted here; an empty
    // result means it is already queued, and posting it too would notify twice.
    if (auto now = vuro::run_or_defer(select)) vuro::post_main(std::move(*now));
    return vp::box_piece(
        vp::decorate(std::move(row)).padding(6, 10, 6, 10).background(chrome_theme_color(4)).id(kFindBarId));
}

}  // namespace pellix
