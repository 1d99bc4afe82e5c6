#include "vuro/pieces/structure/list_rows.hpp"

#include <cmath>
#include <limits>

namespace vuro::pieces {

RowHeight list_row_height(std::optional<double> fixed) {
    if (!fixed) return RowHeight{1, 44.0};
    // NaN and anything below one pixel would give rows no height.
    return RowHeight{0, *fixed >= 1.0 ? *fixed : 1.0};
}

std::optional<std::uint64_t> first_visible_position(double number) {
    if (!std::isfinite(number) || number < 0) return std::nullopt;
    if (number >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(number);
}

}  // namespace vuro::pieces
