/*
 * Tests a point against four edge bands, corners first because a corner point lies in two bands:
 * with left and top 0 and both bands 8, (3, 3) gives 13, not 12.
 */
#include "common/hit_test.hpp"

namespace vuro::xaml {

std::int32_t frameless_edge(const EdgeProbe& p) {
    if (!p.resizable || p.maximized) return 0;
    const bool top = p.y < p.top + p.top_band;
    const bool bottom = p.y >= p.bottom - p.top_band;
    const bool left = p.x < p.left + p.side_band;
    const bool right = p.x >= p.right - p.side_band;
    if (top && left) return 13;
    if (top && right) return 14;
    if (bottom && left) return 16;
    if (bottom && right) return 17;
    if (top) return 12;
    if (bottom) return 15;
    if (left) return 10;
    if (right) return 11;
    return 0;
}

}  // namespace vuro::xaml
