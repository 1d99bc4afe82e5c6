#include "library/library_reads.hpp"

#include <algorithm>

#include "pellix/model/address_forms.hpp"

namespace pellix {

bool library_bookmarks_contain_page(const vuro::Signal<std::vector<Bookmark>>& bookmarks,
                                    const std::optional<std::string>& page_key) {
    return bookmarks.with([&](const std::vector<Bookmark>& list) {
        return std::ranges::any_of(list, [&](const Bookmark& b) { return addr_page_key_url(b.url) == page_key; });
    });
}

}  // namespace pellix
