// Arithmetic conventions shared by the layouts: maxima and minima ignore a
// NaN operand, clamping at zero maps NaN to zero.
#pragma once

#include <cmath>
#include <vector>

#include "vuro/core/layout.hpp"

namespace vuro::detail {

inline double max_of(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}

inline double min_of(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? a : b;
}

inline double clamp0(double value) { return std::isnan(value) || value < 0 ? 0.0 : value; }

// The children with every transparent node replaced, recursively, by its own children.
std::vector<NodeId> flatten_children(LayoutContext& context, const std::vector<NodeId>& children);

}  // namespace vuro::detail
