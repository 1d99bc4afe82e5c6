/*
 * Finds history entries whose address or title contains the typed text, whatever its letter case.
 * The index joins the lower-cased fields of the entries into one string with a table of row
 * offsets, so a fresh query is a single scan over that text. The search keeps its last index,
 * query, matches and rows: an identical call returns the kept rows, a query that contains the last
 * one checks only the earlier matches, and other queries scan again.
 */
#include "library_pane/history_search.hpp"

#include <algorithm>

#include "vuro/base/text.hpp"

namespace pellix {
namespace {

std::string_view row_text(const HistoryIndexData& index, std::uint32_t row) {
    return std::string_view(index.folded).substr(index.starts[row], index.starts[row + 1] - index.starts[row]);
}

// A query without NUL never matches across the NUL after a field.
std::vector<std::uint32_t> scan_all(const HistoryIndexData& index, std::string_view query) {
    std::vector<std::uint32_t> found;
    const std::size_t rows = index.entries.size();
    if (query.empty()) {
        found.resize(rows);
        for (std::size_t i = 0; i < rows; ++i) found[i] = static_cast<std::uint32_t>(i);
        return found;
    }
    const std::string_view text = index.folded;
    std::size_t at = 0;
    while ((at = text.find(query, at)) != std::string_view::npos) {
        // Finds the row holding the match, then goes on at the next row so that each is listed
        // once. With offsets 0 and 6, a match at 4 gives the bound 6 and row 0. The last offset is
        // the text's length, so a bound is always found.
        const auto next = std::upper_bound(index.starts.begin(), index.starts.end(), static_cast<std::uint32_t>(at));
        found.push_back(static_cast<std::uint32_t>(next - index.starts.begin() - 1));
        at = *next;
    }
    return found;
}

std::vector<std::uint32_t> scan_rows(const HistoryIndexData& index, const std::vector<std::uint32_t>& rows,
                                     std::string_view query) {
    std::vector<std::uint32_t> found;
    for (std::uint32_t row : rows)
        if (row_text(index, row).find(query) != std::string_view::npos) found.push_back(row);
    return found;
}

}  // namespace

HistoryIndex library_history_index(std::vector<HistoryEntry> entries) {
    auto index = std::make_shared<HistoryIndexData>();
    index->starts.reserve(entries.size() + 1);
    for (const HistoryEntry& entry : entries) {
        index->starts.push_back(static_cast<std::uint32_t>(index->folded.size()));
        // An entry with address a.b and title X takes six characters, a.b, NUL, x, NUL, so the
        // next row starts at 6.
        index->folded.append(vuro::to_lower(entry.url)).push_back('\0');
        index->folded.append(vuro::to_lower(entry.title)).push_back('\0');
    }
    // This closing offset gives the last row an end, which row_text reads as the start of row + 1.
    index->starts.push_back(static_cast<std::uint32_t>(index->folded.size()));
    index->entries = std::move(entries);
    return index;
}

std::vector<HistoryEntry> HistorySearch::search(const HistoryIndex& index, std::string_view typed, std::size_t limit) {
    if (!index) return {};
    std::string query = vuro::to_lower(vuro::trim_white_space(typed));
    // NUL ends each field, so no field holds a query with one.
    if (query.find('\0') != std::string::npos) {
        source_.reset();
        return {};
    }
    // The list and its empty state ask for the same query one after the other.
    if (source_ == index && query == last_query_ && last_limit_ == limit) return last_rows_;
    // After "vu", the query "vur" can only match rows that "vu" matched.
    const bool narrowing = source_ == index && query.find(last_query_) != std::string::npos;
    std::vector<std::uint32_t> found =
        narrowing ? scan_rows(*index, last_matches_, query) : scan_all(*index, query);
    std::vector<HistoryEntry> rows;
    rows.reserve(std::min(limit, found.size()));
    for (std::uint32_t i : found) {
        if (rows.size() == limit) break;
        rows.push_back(index->entries[i]);
    }
    source_ = index;
    last_query_ = std::move(query);
    // Matches beyond the limit are kept too; narrowing from a cut list would lose rows that fit
    // the longer query.
    last_matches_ = std::move(found);
    last_limit_ = limit;
    last_rows_ = rows;
    return rows;
}

}  // namespace pellix
