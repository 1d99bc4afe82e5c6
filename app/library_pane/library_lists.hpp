// The history and bookmarks sections of the library pane: keyed lists over
// rows the library worker reads (history for the search text, newest first,
// under date sections; bookmarks in their stored order, narrowed in memory),
// with their rows, activation, row menus, edits and empty states. A row
// follows its record through the list's value signal without a rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_state.hpp"
#include "library/history_groups.hpp"
#include "library/library_queries.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/structure/list_rows.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// The history rows with their date groups, by the clock and the local zone.
std::vector<HistoryRow> view_history_items(std::vector<HistoryEntry> entries);
// The bookmarks whose title, or else address, contains the lower-cased (not trimmed) query.
std::vector<Bookmark> view_bookmark_items(const vuro::Signal<std::string>& query,
                                          const vuro::Signal<std::vector<Bookmark>>& bookmarks);

// Navigates the current tab to the record with `key` (counted as typed),
// which closes the library; nothing when the record is gone.
void view_history_open(const Browser& browser, const std::vector<HistoryRow>& rows, std::uint64_t key);
void view_bookmark_open(const Browser& browser, const std::vector<Bookmark>& bookmarks, std::uint64_t key);

// One "delete" action for the row at `index`; it does nothing for a row outside `rows`.
std::vector<vuro::pieces::RowAction> view_history_row_actions(const std::vector<HistoryRow>& rows, std::size_t index);

// "no_matches" while the query holds more than white space, else the list's own message.
std::string view_history_empty_text(std::string_view query);
std::string view_bookmarks_empty_text(std::string_view query);

// The list, named by its section (`section_key`, the picker's), with a
// centred label laid over it while `empty` holds.
vuro::pieces::BoxedPiece library_list_with_empty_state(vuro::pieces::BoxedPiece list, std::string_view section_key,
                                                       vuro::SharedFn<bool()> empty, vuro::pieces::PieceText text,
                                                       const vuro::ElementIdDeclaration& list_id,
                                                       const vuro::ElementIdDeclaration& empty_id);

vuro::pieces::BoxedPiece library_history_list(Browser browser, vuro::Signal<std::string> query);
vuro::pieces::BoxedPiece library_bookmarks_list(Browser browser, vuro::Signal<std::string> query,
                                                vuro::Signal<bool> editing);

}  // namespace pellix
