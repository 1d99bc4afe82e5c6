// The suggestion list under the address field while the user edits it: when
// it shows, its two forms (full width in a Compact window, a floating card
// at most 820 wide otherwise), and each row's title, second line, fill-in
// button, keyboard highlight and activation. Rows are keyed by position:
// a new suggestion list keeps the rows of positions that still exist and
// they re-read their record through their cell; a change of highlight
// re-runs only the row backgrounds. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "actions/commands.hpp"
#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// A suggestion with its position in the list, which is its row key.
struct SuggestionItem {
    std::uint64_t key = 0;
    AddressSuggestion row;
    friend bool operator==(const SuggestionItem&, const SuggestionItem&) = default;
};

// Editing, with at least one suggestion.
bool view_suggestions_visible(const AddressBar& bar);
// The rows numbered from 0 (tracked).
std::vector<SuggestionItem> view_suggestion_items(const AddressBar& bar);
// (row key, the text the row stands for: a search's text, else the editable address).
std::pair<std::uint64_t, std::string> view_suggestion_row_text(const SuggestionItem& item);
// The fill-in button's command: puts the row's text into the field as an edit.
Command view_command_fill_in_search(vuro::Signal<SuggestionItem> row, AddressBar bar, Browser browser);

// The second line: the open tab's site, the page's full address, "go_to_site",
// nothing for an engine suggestion, "search_with" and the engine for the typed text.
std::string view_suggestion_detail_text(const AddressSuggestion& row);
bool view_suggestion_has_detail(const AddressSuggestion& row);
bool view_suggestion_is_engine_suggestion(const AddressSuggestion& row);

// Follows the window's width class.
vuro::pieces::BoxedPiece view_suggestion_panel(Browser browser);
vuro::pieces::BoxedPiece view_suggestion_list(bool compact, Browser browser);
vuro::pieces::BoxedPiece view_suggestion_row(vuro::Signal<SuggestionItem> item, vuro::Signal<std::uint64_t> key,
                                             Browser browser);
// The named symbol, grey, 18 by 18.
vuro::pieces::BoxedPiece view_suggestion_icon(const std::string& symbol);
vuro::pieces::BoxedPiece view_fill_in_button(vuro::Signal<SuggestionItem> item, AddressBar bar, Browser browser);

}  // namespace pellix
