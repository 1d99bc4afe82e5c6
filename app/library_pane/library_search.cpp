/*
 * Matches by plain substring on lower-cased bytes, with one shared test behind both filters. The
 * query functions at the end prepare the text that the filters expect.
 */
#include "library_pane/library_search.hpp"

#include <algorithm>

#include "vuro/base/text.hpp"

namespace pellix {

// Only `text` is lower-cased here: "new" is found in "News", but "New" would not be, so callers
// pass a prepared query.
bool render_text_contains_query(std::string_view text, std::string_view query) {
    if (query.empty()) return true;
    return vuro::to_lower(text).find(query) != std::string::npos;
}

std::vector<Bookmark> render_filter_by_lowercase_query(std::vector<Bookmark> bookmarks, std::string_view query) {
    if (query.empty()) return bookmarks;
    std::erase_if(bookmarks, [query](const Bookmark& b) {
        return !render_text_contains_query(b.title, query) && !render_text_contains_query(b.url, query);
    });
    return bookmarks;
}

void render_retain_downloads_by_name(std::vector<Download>& downloads, std::string_view query) {
    std::erase_if(downloads, [query](const Download& d) { return !render_text_contains_query(d.name, query); });
}

std::string library_bookmark_query(std::string_view text) { return vuro::to_lower(text); }

std::string library_download_query(std::string_view text) { return vuro::to_lower(vuro::trim_white_space(text)); }

}  // namespace pellix
