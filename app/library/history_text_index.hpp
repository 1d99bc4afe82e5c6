// The index behind the address bar's library search, kept in the library
// file beside the history: every entry's folded address and title under a
// key that orders entries as the search ranks them (coarsely: entries of
// one bucket are ordered by the search), in a table and in a trigram table
// with the same key, so the search reads matching entries best first and
// stops at its limit, with how many entries hold each trigram, so a long
// text is matched on its rarest trigrams; and the bookmarks' folded texts
// in their order; all kept in step by triggers. The search still checks
// each candidate against its folded text, so the index can only make it
// faster, never change what it finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/model_container.hpp"

namespace pellix {

// Creates the index when the file lacks any part of it (a new library, or
// one from before the index), filling it from the history in the same
// transaction; an index that is whole is left alone.
vuro::persist::DbStatus history_text_index_ensure(vuro::persist::ModelContainer& container);
// The same inside a transaction the caller holds (a database worker's edit).
vuro::persist::DbStatus history_text_index_ensure_within(vuro::persist::ModelContainer& container);

// Whether the text is three characters or longer, so that the index names
// its entries by its own trigrams rather than by every term starting with it.
bool history_text_has_trigram(std::string_view folded);

// The full-text query that finds every entry whose folded address or title
// holds `folded`, and maybe some more; none when no entry can hold it. A
// longer text names its rarest trigrams; texts shorter than three
// characters are looked up through the index's terms.
vuro::persist::DbResult<std::optional<std::string>> history_text_match(vuro::persist::ModelContainer& container,
                                                                       std::string_view folded);

}  // namespace pellix
