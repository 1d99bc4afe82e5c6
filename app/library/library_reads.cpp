#include "library/library_reads.hpp"

#include <algorithm>

#include "pellix/model/address_forms.hpp"
#include "vuro/base/text.hpp"

namespace pellix {

bool library_bookmarks_contain_page(const vuro::Signal<std::vector<Bookmark>>& bookmarks,
                                    const std::optional<std::string>& page_key) {
    return bookmarks.with([&](const std::vector<Bookmark>& list) {
        return std::ranges::any_of(list, [&](const Bookmark& b) { return addr_page_key_url(b.url) == page_key; });
    });
}

std::string library_display_title(const std::string& title, const std::string& url) {
    if (!vuro::trim_white_space(title).empty()) return title;
    return addr_display_address(url, false);
}

}  // namespace pellix
