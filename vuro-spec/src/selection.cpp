/*
 * Limits a selection to the text's scalar count and puts its ends in order: with five scalars, 9
 * and 2 become 2 and 5.
 */
#include "vuro/spec/selection.hpp"

#include <algorithm>

#include "vuro/base/text.hpp"

namespace vuro {

std::pair<std::uint64_t, std::uint64_t> spec_selection_clamp(std::uint64_t start, std::uint64_t end,
                                                             std::string_view text) {
    const std::uint64_t count = count_scalars(text);
    const std::uint64_t s = std::min(start, count);
    const std::uint64_t e = std::min(end, count);
    return {std::min(s, e), std::max(s, e)};
}

}  // namespace vuro
