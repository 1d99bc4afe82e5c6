// Text search of the library's in-memory lists (bookmarks, downloads): a
// record matches when its lower-cased field contains the query's bytes. The
// caller lower-cases the query once; each record costs one lower-cased copy
// per field looked at. Records keep their order and the lists are narrowed
// in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/library_queries.hpp"
#include "pages/page_records.hpp"

namespace pellix {

// Lower-cases `text` (full Unicode mapping) and looks for `query` in it; an
// empty query is in every text.
bool render_text_contains_query(std::string_view text, std::string_view query);
// A bookmark stays when its title, or else its address, contains the query.
std::vector<Bookmark> render_filter_by_lowercase_query(std::vector<Bookmark> bookmarks, std::string_view query);
void render_retain_downloads_by_name(std::vector<Download>& downloads, std::string_view query);

// The bookmarks' query keeps its white space; the downloads' is trimmed.
std::string library_bookmark_query(std::string_view text);
std::string library_download_query(std::string_view text);

}  // namespace pellix
