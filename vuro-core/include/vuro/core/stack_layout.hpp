// The multi-child layouts: stacks (a row or a column with spacing, flexible
// children and cross-axis alignment) and flows (wrapping lines or uniform
// columns). Both lay out the flattened child list: a transparent child takes
// no part itself, its children stand in its place. Leftover main-axis space
// stays after the last child unless flexible children take it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vuro/core/layout.hpp"

namespace vuro {

enum class StackAxis : std::uint8_t { Vertical = 0, Horizontal = 1 };
// Cross-axis alignment; FirstBaseline applies to rows only and centres columns.
enum class StackAlignment : std::uint8_t { Start = 0, Center = 1, End = 2, FirstBaseline = 3 };

class StackLayout final : public LayoutAlgorithm {
public:
    StackLayout(double spacing, StackAlignment alignment, StackAxis axis)
        : spacing_(spacing), alignment_(alignment), axis_(axis) {}

    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    struct Measured;
    Measured measure_children(LayoutContext& context, const std::vector<NodeId>& flat, ProposedSize proposal) const;

    double spacing_;
    StackAlignment alignment_;
    StackAxis axis_;
};

// Items keep their natural size in wrapping lines; in grid mode every item
// takes the column width. `alignment` indexes the vertical fractions 0, 0.5,
// 1, 0.5 of an item inside its line.
class FlowLayout final : public LayoutAlgorithm {
public:
    enum class Mode : std::uint8_t { Wrap = 0, Grid = 1 };
    FlowLayout(double item_spacing, double line_spacing, std::uint8_t alignment, Mode mode)
        : item_spacing_(item_spacing), line_spacing_(line_spacing), alignment_(alignment), mode_(mode) {}

    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    struct Lines;
    Lines lines(LayoutContext& context, const std::vector<NodeId>& flat, std::optional<double> width) const;

    double item_spacing_;
    double line_spacing_;
    std::uint8_t alignment_;
    Mode mode_;
};

}  // namespace vuro
