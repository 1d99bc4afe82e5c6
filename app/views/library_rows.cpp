/*
 * Chooses an item's display text; a title that is not blank is returned untrimmed, outer spaces
 * included.
 */
#include "views/library_rows.hpp"

namespace pellix {

std::string library_row_title(std::string_view title, std::string_view url) {
    if (!vuro::trim_white_space(title).empty()) return std::string(title);
    return addr_display_address(url, false);
}

}  // namespace pellix
