// The library's reads and writes, each run as a job on the library worker
// with its container: the address bar's library search, the recent rows,
// the history list, bookmarks by position, look-ups by address, visits,
// titles, bookmark adds and moves, and history deletion. Reads change
// nothing; writes go through the record stores and end with one flush.
// Every text parameter is bound, never spliced into SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_records.hpp"
#include "pellix/model/completion.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/model_container.hpp"

namespace pellix {

using vuro::persist::DbResult;
using vuro::persist::DbStatus;
using vuro::persist::ModelContainer;

inline constexpr std::uint64_t kLibrarySearchHistoryLimit = 300;
inline constexpr std::uint64_t kLibraryRecentLimit = 400;
inline constexpr std::uint64_t kLibraryHistoryPageLimit = 1000;

// One merged row of a library search.
struct LibraryRow {
    std::string url;
    std::string title;
    std::int64_t last_visit = 0;
    std::uint32_t visits = 0;
    std::uint32_t typed = 0;
    bool bookmarked = false;
    friend bool operator==(const LibraryRow&, const LibraryRow&) = default;
};

// Trimmed, leading "?" dropped, small letters, then "https://", "http://"
// and "www." prefixes removed in that order.
std::string library_normalize_query(std::string_view query);

DbResult<std::vector<HistoryEntry>> library_search_history(ModelContainer& container, std::string_view query,
                                                           std::uint64_t limit);
DbResult<std::vector<Bookmark>> library_search_bookmarks(ModelContainer& container, std::string_view normalised);
std::vector<LibraryRow> library_rows_merge(std::vector<HistoryEntry> history, const std::vector<Bookmark>& bookmarks);
// The rows as the address model reads them.
std::vector<LibraryMatch> library_rows_to_matches(std::vector<LibraryRow> rows);
// The address bar's whole read: empty (and no query run) for an empty text.
DbResult<std::vector<LibraryRow>> library_search(ModelContainer& container, std::string_view typed);
// Reads what the first keystrokes read (the best-ranked entries and their
// rows, the folded bookmarks, the trigram index and its counts) and
// prepares the search's statements, so the first keystrokes after opening
// do not wait on the file's first reads.
DbStatus library_search_warm(ModelContainer& container);
DbResult<std::vector<LibraryRow>> library_recent_rows(ModelContainer& container, std::uint64_t limit);
DbResult<std::vector<HistoryEntry>> library_history_page(ModelContainer& container, std::string_view filter,
                                                         std::uint64_t limit);
DbResult<std::vector<Bookmark>> library_bookmarks_by_position(ModelContainer& container);
DbResult<std::optional<HistoryEntry>> library_history_find_url(ModelContainer& container, std::string_view url);
// Matched by page key, so another fragment of the same page finds it.
DbResult<std::optional<Bookmark>> library_bookmark_find_url(ModelContainer& container, std::string_view url);

DbResult<std::uint64_t> library_record_visit(ModelContainer& container, std::string_view url,
                                             std::optional<std::string_view> title, bool typed, std::int64_t now);
DbStatus library_update_title(ModelContainer& container, std::string_view url, std::string_view title);
// The existing bookmark's id when the page is already bookmarked.
DbResult<std::uint64_t> library_add_bookmark(ModelContainer& container, std::string_view url, std::string_view title,
                                             std::int64_t added);
// Removes the page's bookmark (matched by page key), else adds one; true
// when it added.
DbResult<bool> library_toggle_bookmark(ModelContainer& container, std::string_view url, std::string_view title,
                                       std::int64_t now);
DbStatus library_clear_bookmarks(ModelContainer& container);
DbStatus library_move_bookmark(ModelContainer& container, std::uint64_t id, std::uint64_t target);
DbStatus library_history_delete(ModelContainer& container, const std::vector<std::uint64_t>& ids);
DbStatus library_bookmark_delete(ModelContainer& container, std::uint64_t id);
// Every entry visited at or after `cutoff` (all without one); answers how many.
DbResult<std::uint64_t> library_history_delete_since(ModelContainer& container, std::optional<std::int64_t> cutoff);

}  // namespace pellix
