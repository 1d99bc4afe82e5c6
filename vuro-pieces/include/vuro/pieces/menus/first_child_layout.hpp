// The layout of the wrappers that add something beside a piece without
// taking its room: the first child takes the node's whole rectangle and
// every other child is placed at the origin with no size.
#pragma once

#include <optional>
#include <vector>

#include "vuro/core/layout.hpp"

namespace vuro::pieces {

class FirstChildLayout final : public LayoutAlgorithm {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;
};

}  // namespace vuro::pieces
