/*
 * Builds one folded text out of history entries and answers typed queries by substring search over
 * it. Building or updating an index keeps entries, row starts and text in step, so a position in
 * the text leads back to an entry. An update merges changed rows into a fresh index and leaves the
 * old one as it was. A search scans the whole text, or just the previous matches when the new
 * query contains the previous one, then remembers its result for the next call.
 */
#include "library/history_search.hpp"

#include <algorithm>

#include "vuro/base/text.hpp"

namespace pellix {
namespace {

// The closing entry in `starts` makes `row + 1` valid for the last row too. The result includes
// both NULs.
std::string_view indexed_text(const HistoryIndexData& index, std::uint32_t row) {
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
        // The first start past the match belongs to the following row: with starts 0, 10, 25, a
        // match at 12 finds 25, so the row is 1. Resuming at 25 reports a row once however often
        // it matches.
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
        if (indexed_text(index, row).find(query) != std::string_view::npos) found.push_back(row);
    return found;
}

// History order: last visit, newest first; then the higher id.
bool newer(const HistoryEntry& a, const HistoryEntry& b) {
    return a.last_visit != b.last_visit ? a.last_visit > b.last_visit : a.id > b.id;
}

// The caller adds the entry itself at the same position, and the closing start after the last row.
void append_folded(HistoryIndexData& index, const HistoryEntry& entry) {
    index.starts.push_back(static_cast<std::uint32_t>(index.folded.size()));
    index.folded.append(vuro::to_lower(entry.url)).push_back('\0');
    index.folded.append(vuro::to_lower(entry.title)).push_back('\0');
}

}  // namespace

HistoryIndex library_history_index(std::vector<HistoryEntry> entries, std::uint64_t revision) {
    auto index = std::make_shared<HistoryIndexData>();
    index->starts.reserve(entries.size() + 1);
    // Folding reads the entries, so it comes before they are moved into the index.
    for (const HistoryEntry& entry : entries) append_folded(*index, entry);
    index->starts.push_back(static_cast<std::uint32_t>(index->folded.size()));
    index->entries = std::move(entries);
    index->revision = revision;
    return index;
}

HistoryIndex library_history_index_touch(const HistoryIndexData& index, const std::vector<std::string>& touched,
                                         std::vector<HistoryEntry> rows, std::uint64_t revision) {
    // The merge below takes one pass, which needs both `rows` and `index.entries` in this order.
    std::ranges::sort(rows, newer);
    auto next = std::make_shared<HistoryIndexData>();
    next->entries.reserve(index.entries.size() + rows.size());
    next->starts.reserve(index.entries.size() + rows.size() + 1);
    next->folded.reserve(index.folded.size());
    const auto replaced = [&](const HistoryEntry& entry) {
        // The id check also drops an entry whose address changed, which its old address alone
        // might not reveal.
        return std::ranges::find(touched, entry.url) != touched.end() ||
               std::ranges::any_of(rows, [&](const HistoryEntry& row) { return row.id == entry.id; });
    };
    auto row = rows.begin();
    for (std::uint32_t i = 0; i < index.entries.size(); ++i) {
        const HistoryEntry& entry = index.entries[i];
        if (replaced(entry)) continue;
        // With kept visits at 90 and 70, a row at 80 goes in just before 70.
        for (; row != rows.end() && newer(*row, entry); ++row) {
            append_folded(*next, *row);
            next->entries.push_back(*row);
        }
        next->starts.push_back(static_cast<std::uint32_t>(next->folded.size()));
        next->folded.append(indexed_text(index, i));
        next->entries.push_back(entry);
    }
    for (; row != rows.end(); ++row) {
        append_folded(*next, *row);
        next->entries.push_back(*row);
    }
    next->starts.push_back(static_cast<std::uint32_t>(next->folded.size()));
    next->revision = revision;
    return next;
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
    // Going from "git" to "github" narrows; going back to "git" scans everything. The same query
    // with another limit narrows too, as the kept matches are not cut to the limit.
    const bool narrowing = source_ == index && query.find(last_query_) != std::string::npos;
    std::vector<std::uint32_t> found = narrowing ? scan_rows(*index, last_matches_, query) : scan_all(*index, query);
    std::vector<HistoryEntry> rows;
    rows.reserve(std::min(limit, found.size()));
    for (std::uint32_t i : found) {
        if (rows.size() == limit) break;
        rows.push_back(index->entries[i]);
    }
    source_ = index;
    last_query_ = std::move(query);
    last_matches_ = std::move(found);
    last_limit_ = limit;
    last_rows_ = rows;
    return rows;
}

}  // namespace pellix
