// The start page's frequent sites: library rows grouped by site key, sites
// ranked by the sum of their rows' scores, one page per site (its root page
// when that was visited, else its best-scored page). Sites with any
// bookmarked visited page and bookmarks never visited are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pellix/model/completion.hpp"

namespace pellix {

std::vector<LibraryMatch> addr_frequent_sites(std::span<const LibraryMatch> rows, std::int64_t now_ms,
                                              std::size_t max_sites);

}  // namespace pellix
