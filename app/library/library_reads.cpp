#include "library/library_reads.hpp"

#include <algorithm>
#include <unordered_set>

#include "pellix/model/address_forms.hpp"

namespace pellix {

namespace {

// The page keys of the last bookmark list asked about. The toolbar's
// bookmark label and icon both ask after every change of the page, and a
// key is a full parse of the address: with thousands of bookmarks, parsing
// them all for every question was most of a returning user's start-up cost
// of these views. Comparing the addresses with the ones the keys were made
// from is far cheaper than parsing them, and is never wrong.
struct BookmarkKeys {
    std::vector<std::string> urls;
    std::unordered_set<std::string> keys;
    bool any_without_key = false;
};

bool same_urls(const std::vector<std::string>& urls, const std::vector<Bookmark>& list) {
    return std::ranges::equal(urls, list, {}, {}, &Bookmark::url);
}

const BookmarkKeys& keys_of(const std::vector<Bookmark>& list) {
    thread_local BookmarkKeys held;
    if (same_urls(held.urls, list)) return held;
    BookmarkKeys made;
    made.urls.reserve(list.size());
    made.keys.reserve(list.size());
    for (const Bookmark& bookmark : list) {
        made.urls.push_back(bookmark.url);
        if (auto key = addr_page_key_url(bookmark.url)) {
            made.keys.insert(std::move(*key));
        } else {
            made.any_without_key = true;
        }
    }
    held = std::move(made);
    return held;
}

}  // namespace

bool library_bookmarks_contain_page(const vuro::Signal<std::vector<Bookmark>>& bookmarks,
                                    const std::optional<std::string>& page_key) {
    return bookmarks.with([&](const std::vector<Bookmark>& list) {
        // A list not read yet is empty: asking about it keeps the keys held.
        if (list.empty()) return false;
        const BookmarkKeys& held = keys_of(list);
        return page_key ? held.keys.contains(*page_key) : held.any_without_key;
    });
}

}  // namespace pellix
