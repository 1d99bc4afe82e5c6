// The history list's search, in memory: the whole history is read once (and
// again when the library changes) with each address and title lower-cased
// on the library worker, and every keystroke narrows it here. A row matches
// as the database search matches it: its lower-cased address or title holds
// the trimmed, lower-cased query. Rows stay newest first; at most `limit`.
//
// The lower-cased fields sit end to end in one text, each followed by a NUL,
// so the first keystroke is one pass over that text. A query that holds the
// previous one can only match rows the previous one matched, so typing on
// looks only at those rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_queries.hpp"

namespace pellix {

struct HistoryIndexData {
    std::vector<HistoryEntry> entries;
    std::string folded;                 // address NUL title NUL, row after row
    std::vector<std::uint32_t> starts;  // where each row's text starts; one more at the end
    std::uint64_t revision = 0;         // the library revision it was read at
};
// One read of the whole history, newest first; never changed once made.
using HistoryIndex = std::shared_ptr<const HistoryIndexData>;

HistoryIndex library_history_index(std::vector<HistoryEntry> entries, std::uint64_t revision = 0);
// `index` with the rows of `touched` addresses replaced by `rows` (what the
// library now holds for them; an address without a row is gone), in history
// order; the other rows keep their lower-cased text.
HistoryIndex library_history_index_touch(const HistoryIndexData& index, const std::vector<std::string>& touched,
                                         std::vector<HistoryEntry> rows, std::uint64_t revision);

class HistorySearch {
public:
    // An empty index (none read yet) matches nothing.
    std::vector<HistoryEntry> search(const HistoryIndex& index, std::string_view typed, std::size_t limit);

private:
    HistoryIndex source_;  // held, so a new index is never taken for this one
    std::string last_query_;
    std::vector<std::uint32_t> last_matches_;  // every match, not only the first `limit`
    std::size_t last_limit_ = 0;
    std::vector<HistoryEntry> last_rows_;
};

}  // namespace pellix
