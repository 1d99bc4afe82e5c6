/*
 * Builds the history and bookmark lists of the library pane, and the frame that lays a message
 * over a list while it is empty. Each builder makes a signal, hands it to a loader, and reads it
 * with tracking together with the query, so new data or new typing refreshes the rows. History
 * goes through an indexed search and a grouping by date, and the last result is kept for callbacks
 * that get only a position or a key. Bookmarks are filtered directly, and their position callbacks
 * run that filter again.
 */
#include "library_pane/library_lists.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "actions/library_actions.hpp"
#include "browser/navigation.hpp"
#include "browser/startup.hpp"
#include "catalog/chrome_text.hpp"
#include "catalog/library_ids.hpp"
#include "library/history_search.hpp"
#include "library/library_loaders.hpp"
#include "library_pane/library_search.hpp"
#include "views/chrome_pieces.hpp"
#include "views/library_rows.hpp"
#include "views/list_rows.hpp"
#include "views/site_tiles.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/menus/context_menu.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/list_piece.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/spec/font_weight.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr std::uint8_t kSwipeActionsCapability = 22;
constexpr std::uint8_t kFullSwipeActions = 2;
constexpr std::uint8_t kDeleteSymbol = 2;
constexpr double kEmptyMessageInset = 24;

using HistoryCell = vp::CellSignals<HistoryRow, std::uint64_t>;
using BookmarkCell = vp::CellSignals<Bookmark, std::uint64_t>;

const HistoryEntry& entry_of(const HistoryRow& row) { return row.entry; }

// The record argument picks the part of a row that has the address: entry_of for history,
// std::identity for bookmarks, which are their own record.
template <class Row, class Record>
vp::BoxedPiece row_tile(vuro::Signal<Row> item, Record record) {
    // The address is read through the signal, so a cell that is given another record shows that
    // record's tile.
    return view_site_tile_slot(vuro::SharedFn<std::string()>([item, record] {
                                   return item.with([&](const Row& row) { return record(row).url; });
                               }),
                               kRowTileSide);
}

bool swipe_actions_full() { return vuro::tree_capability_level(kSwipeActionsCapability) == kFullSwipeActions; }

vp::BoxedPiece history_remove_button(vuro::Signal<std::uint64_t> key) {
    // The key is read at the press, so the entry deleted is the one the row holds at that moment.
    vp::ButtonPiece button =
        chrome_button(chrome_piece_text("delete_history_item"),
                      vuro::SharedFn<void()>([key] { view_delete_history_entry(key.get_untracked()); }), 0,
                      chrome_symbol(kCloseSymbol));
    button.icon_only = true;
    return vp::box_piece(vp::decorate(std::move(button)).keyed_id(key, kHistoryRemoveId));
}

vp::BoxedPiece history_row(const Browser& browser, const HistoryCell& cell) {
    vp::BoxedPieces leading;
    leading.push_back(row_tile(cell.item, entry_of));
    vp::BoxedPieces trailing;
    trailing.push_back(vp::box_piece(vp::DynamicContainerPiece{
        vuro::SharedFn<bool()>([] { return swipe_actions_full(); }),
        vp::ContentFn([key = cell.key] { return history_remove_button(key); }), std::nullopt}));
    // The menu closure reads the cell when it runs, so the menu is for the current record and not
    // for the one the row was built with.
    return vp::box_piece(build_library_row(cell.item, entry_of, std::move(leading), std::move(trailing))
                             .keyed_id(cell.key, kHistoryRowId)
                             .context_menu_fn([browser, item = cell.item] {
                                 return view_history_row_menu(browser, item.get_untracked().entry);
                             }));
}

vp::BoxedPiece bookmark_row(const Browser& browser, const BookmarkCell& cell) {
    vp::BoxedPieces leading;
    leading.push_back(row_tile(cell.item, std::identity{}));
    return vp::box_piece(build_library_row(cell.item, std::identity{}, std::move(leading))
                             .keyed_id(cell.key, kBookmarkRowId)
                             .context_menu_fn([browser, item = cell.item] {
                                 return view_bookmark_row_menu(browser, item.get_untracked());
                             }));
}

vp::BoxedPiece section_header(const HistoryCell& cell) {
    vp::LabelPiece label =
        chrome_label(vp::PieceText::computed([item = cell.item] {
                         // Only the date group of the header's row is needed, because the section
                         // key is made from that same group.
                         return library_date_section_label(item.with([](const HistoryRow& row) { return row.group; }));
                     }),
                     8);
    label.weight = static_cast<std::uint8_t>(vuro::FontWeight::Bold);
    return vp::box_piece(vp::decorate(std::move(label)).padding(8, 4, 2, 4));
}

}  // namespace

// The message lies over the list and does not replace it, so the list keeps its place and id while
// it has no rows. The empty test is evaluated apart from the rows, so callers must pass one that
// agrees with what the list shows. The closure below holds empty_id by reference until the message
// is built, so the declaration passed must outlive the list.
vp::BoxedPiece library_list_with_empty_state(vp::BoxedPiece list, std::string_view section_key,
                                             vuro::SharedFn<bool()> empty, vp::PieceText text,
                                             const vuro::ElementIdDeclaration& list_id,
                                             const vuro::ElementIdDeclaration& empty_id) {
    // Shared and not moved out below, because the message may be built again each time the list
    // becomes empty.
    auto label = std::make_shared<vp::PieceText>(std::move(text));
    return vp::box_piece(
        vp::decorate(std::move(list))
            .accessibility_label(chrome_piece_text(section_key))
            .id(list_id)
            .fill(vp::FillAxis::Both)
            .overlay(vp::dynamic_container(std::move(empty),
                                           [label, &empty_id] {
                                               vp::LabelPiece shown = chrome_label(*label);
                                               shown.alignment = 1;
                                               // On one line a narrow sheet cut the longer languages' messages off
                                               // with an ellipsis; they wrap, clear of the sheet's edges.
                                               shown.wrap = true;
                                               return vp::decorate(std::move(shown))
                                                   .padding(0, kEmptyMessageInset, 0, kEmptyMessageInset)
                                                   .align(kCentre)
                                                   .fill(vp::FillAxis::Both)
                                                   .id(empty_id);
                                           }),
                     kCentre));
}

std::vector<HistoryRow> view_history_items(std::vector<HistoryEntry> entries) {
    // The clock and the local offsets are read at each call, so the date groups are those of the
    // latest read.
    return render_collect_history_date_groups(std::move(entries), browser_now_ms(), view_local_utc_offsets());
}

std::vector<Bookmark> view_bookmark_items(const vuro::Signal<std::string>& query,
                                          const vuro::Signal<std::vector<Bookmark>>& bookmarks) {
    const std::string folded = library_bookmark_query(query.get());
    return render_filter_by_lowercase_query(bookmarks.get(), folded);
}

void view_history_open(const Browser& browser, const std::vector<HistoryRow>& rows, std::uint64_t key) {
    // Keys are entry ids, and one that is no longer among the rows opens nothing.
    const auto found = std::ranges::find_if(rows, [key](const HistoryRow& row) { return row.entry.id == key; });
    if (found != rows.end()) browser_navigate_current(browser, found->entry.url, true);
}

void view_bookmark_open(const Browser& browser, const std::vector<Bookmark>& bookmarks, std::uint64_t key) {
    const auto found = std::ranges::find(bookmarks, key, &Bookmark::id);
    if (found != bookmarks.end()) browser_navigate_current(browser, found->url, true);
}

std::vector<vp::RowAction> view_history_row_actions(const std::vector<HistoryRow>& rows, std::size_t index) {
    std::optional<std::uint64_t> id;
    // The id is taken now instead of the position, because rows may have shifted by the time the
    // action runs. A position past the end still yields a delete action, but one that does
    // nothing.
    if (index < rows.size()) id = rows[index].entry.id;
    vp::RowAction action;
    action.title = chrome_text("delete");
    action.style = 1;
    action.icon = kDeleteSymbol;
    action.run = vuro::SharedFn<void()>([id] {
        if (id) view_delete_history_entry(*id);
    });
    return {std::move(action)};
}

std::string view_history_empty_text(std::string_view query) {
    // With a blank query an empty list means there is no history to show; otherwise it means that
    // nothing matched.
    return chrome_text(view_library_search_is_blank(query) ? "history_empty" : "no_matches");
}

std::string view_bookmarks_empty_text(std::string_view query) {
    return chrome_text(view_library_search_is_blank(query) ? "bookmarks_empty" : "no_matches");
}

vp::BoxedPiece library_history_list(Browser browser, vuro::Signal<std::string> query) {
    // The vector serves as an optional: only its front is read, and while it is empty the search
    // gets a null index and returns no rows.
    const auto index = vuro::signal_new(std::vector<HistoryIndex>{});
    // Tells a load still under way from an answer without rows. Both leave the list empty, but
    // only the second may show the message.
    const vuro::Signal<bool> answered = library_history_index_resource(index).answered;
    // One search object serves both the rows and the empty test, so whichever asks second can
    // reuse the other's result. It is held by pointer because copies of the closure must share its
    // state.
    auto search = std::make_shared<vuro::RefCell<HistorySearch>>();
    // The entries for the current query, read with tracking.
    const auto entries = [index, query, search] {
        const std::string typed = query.get();
        return index.with([&](const std::vector<HistoryIndex>& held) {
            return search->borrow_mut()->search(held.empty() ? HistoryIndex() : held.front(), typed,
                                                kLibraryHistoryPageLimit);
        });
    };
    // What the list last read, for its section ids, activation and row actions.
    auto shown = std::make_shared<vuro::RefCell<std::vector<HistoryRow>>>();

    vp::ListPiece<HistoryRow, std::uint64_t> list;
    list.items = vp::keyed_items(
        [entries, shown] {
            std::vector<HistoryRow> rows = view_history_items(entries());
            // Stored before the rows are returned, so the callbacks below see the order the list
            // is about to show. A position looked up in older rows could hit another entry.
            shown->replace(rows);
            return rows;
        },
        [](const HistoryRow& row) { return row.entry.id; });
    list.row = vp::RowBuilder<HistoryRow, std::uint64_t>(
        [browser](const HistoryCell& cell) { return history_row(browser, cell); });
    list.sections = vp::RowSections<HistoryRow, std::uint64_t>{
        vuro::SharedFn<std::uint64_t(std::size_t)>([shown](std::size_t position) {
            // A position past the kept rows gets the key of a default group instead of reading out
            // of range.
            const auto rows = shown->borrow();
            return view_history_section_key_of(position < rows->size() ? (*rows)[position].group : HistoryDateGroup{});
        }),
        vp::RowBuilder<HistoryRow, std::uint64_t>([](const HistoryCell& cell) { return section_header(cell); })};
    list.on_activate = vuro::SharedFn<void(const std::uint64_t&)>(
        [browser, shown](const std::uint64_t& key) { view_history_open(browser, *shown->borrow(), key); });
    // The position counts within the rows last read, which are already filtered and limited, so it
    // cannot be used on the index's own entries.
    list.trailing_actions =
        vp::RowActionsFn([shown](std::size_t index) { return view_history_row_actions(*shown->borrow(), index); });
    list.perform_row_action = vp::RowActionPerform(view_list_perform_row_action);
    // Until the load has answered, the search is not run and the message stays hidden. Reading the
    // answered signal subscribes to it, so the test runs again when it changes.
    return library_list_with_empty_state(
        vp::box_piece(std::move(list)), "history",
        vuro::SharedFn<bool()>([answered, entries] { return answered.get() && entries().empty(); }),
        vp::PieceText::computed([query] { return view_history_empty_text(query.get()); }), kHistoryListId,
        kHistoryEmptyId);
}

vp::BoxedPiece library_bookmarks_list(Browser browser, vuro::Signal<std::string> query, vuro::Signal<bool> editing) {
    const auto bookmarks = vuro::signal_new(std::vector<Bookmark>{});
    const vuro::Signal<bool> answered = library_bookmarks_resource(bookmarks).answered;
    // The list reports positions among its visible rows, so deleting and moving must look them up
    // in the filtered bookmarks. With A, B and C stored and a query that matches only B and C,
    // position 0 means B. The read is untracked, so an edit does not subscribe to the query or the
    // bookmarks.
    const auto shown = [query, bookmarks] {
        return vuro::untrack([&] { return view_bookmark_items(query, bookmarks); });
    };

    vp::ListPiece<Bookmark, std::uint64_t> list;
    // Bookmarks are filtered afresh on each read, with no index and no row limit, unlike history.
    list.items = vp::keyed_items([query, bookmarks] { return view_bookmark_items(query, bookmarks); },
                                 [](const Bookmark& b) { return b.id; });
    list.row = vp::RowBuilder<Bookmark, std::uint64_t>(
        [browser](const BookmarkCell& cell) { return bookmark_row(browser, cell); });
    // Keys are ids, so the unfiltered bookmarks serve here, where a position would need the
    // filtered ones.
    list.on_activate = vuro::SharedFn<void(const std::uint64_t&)>([browser, bookmarks](const std::uint64_t& key) {
        view_bookmark_open(browser, bookmarks.get_untracked(), key);
    });
    list.deletion = vp::RowDeletion{std::nullopt, vuro::SharedFn<void(std::size_t)>([shown](std::size_t index) {
                                        view_delete_bookmark_at(shown(), index);
                                    }),
                                    std::nullopt, true};
    // Both positions count in the filtered rows, so that same filtered list is passed along with
    // them to resolve the bookmarks.
    list.reorder =
        vp::RowReorder{vuro::SharedFn<void(std::size_t, std::size_t)>(
                           [shown](std::size_t from, std::size_t to) { view_move_bookmark(shown(), from, to); }),
                       std::nullopt, true};
    // Read inside a closure, so the list follows the editing signal after it has been built.
    list.editing = vp::PieceFlag(vuro::SharedFn<bool()>([editing] { return editing.get(); }));
    return library_list_with_empty_state(
        vp::box_piece(std::move(list)), "bookmarks", vuro::SharedFn<bool()>([answered, query, bookmarks] {
            return answered.get() && view_bookmark_items(query, bookmarks).empty();
        }),
        vp::PieceText::computed([query] { return view_bookmarks_empty_text(query.get()); }), kBookmarksListId,
        kBookmarksEmptyId);
}

}  // namespace pellix
