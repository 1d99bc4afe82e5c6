// Small tracked reads of the library lists that views need without copying
// them: whether the current page is bookmarked. The title a row shows is the
// rows' own `library_row_title`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/library_queries.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// Some bookmark has the same page key; two absent keys match (an internal
// page is "bookmarked" when a bookmark of another internal page exists).
bool library_bookmarks_contain_page(const vuro::Signal<std::vector<Bookmark>>& bookmarks,
                                    const std::optional<std::string>& page_key);

}  // namespace pellix
