// The single-child and special layouts of containers and wrappers. Unless
// said otherwise a layout arranges only the first of its node's children and
// measures (0, 0) without one; "measured with (w, h)" means under a proposal
// with both dimensions present. Children are placed through the context's
// mirroring `place`, except by the split and cover layouts, whose panes keep
// their places in either reading direction.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/layout.hpp"

namespace vuro {

// Arranges its child as it measures itself: the node takes the child's size.
using NaturalLayout = PassThroughLayout;

// Shared base of the layouts below: no baseline unless a layout says so.
class ChildLayout : public LayoutAlgorithm {
public:
    std::optional<double> baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const override {
        return std::nullopt;
    }
};

// Scrolls along one axis: the child is unconstrained along it, and the
// content it reports is at least the viewport.
class ScrollLayout final : public ChildLayout {
public:
    enum class Axis : std::uint8_t { Vertical = 0, Horizontal = 1 };
    explicit ScrollLayout(Axis axis) : axis_(axis) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;

private:
    Axis axis_;
};

// Alignment index 0 to 8: row times 3 plus column, top-left to bottom-right.
struct AlignmentFractions {
    double x = 0;
    double y = 0;
};
AlignmentFractions alignment_fractions(std::uint8_t index);

// Stacks every (flattened) child on the others at one alignment. With
// `first_sizes` set, the first child alone decides the size.
class OverlayLayout final : public ChildLayout {
public:
    OverlayLayout(bool first_sizes, std::uint8_t alignment) : first_sizes_(first_sizes), alignment_(alignment) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;

private:
    bool first_sizes_;
    std::uint8_t alignment_;
};

class AlignLayout final : public LayoutAlgorithm {
public:
    explicit AlignLayout(std::uint8_t alignment) : alignment_(alignment) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    std::uint8_t alignment_;
};

struct Insets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
};

class PaddingLayout final : public LayoutAlgorithm {
public:
    explicit PaddingLayout(Insets insets) : insets_(insets) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    Insets insets_;
};

// Pads its child and keeps a minimum height, centring the child vertically.
// Content that asks to ignore vertical insets (found down a single-child
// chain of at most 8 nodes) loses the top and bottom insets and the minimum.
class InsetLayout final : public LayoutAlgorithm {
public:
    InsetLayout(Insets insets, double min_height) : insets_(insets), min_height_(min_height) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    Insets insets_;
    double min_height_;
};

class CenteredLayout final : public LayoutAlgorithm {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;
};

// The child fills the node.
class FillLayout final : public LayoutAlgorithm {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;
};

// Takes whatever is proposed (absent: 0); every child fills the node.
class FillAllLayout final : public ChildLayout {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
};

class AxisFlagsLayout final : public LayoutAlgorithm {
public:
    AxisFlagsLayout(bool horizontal, bool vertical) : horizontal_(horizontal), vertical_(vertical) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    Size placed_size(LayoutContext& context, NodeId child, Rect bounds) const;
    bool horizontal_;
    bool vertical_;
};

class MaxWidthLayout final : public LayoutAlgorithm {
public:
    explicit MaxWidthLayout(double limit) : limit_(limit) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    double limit_;
};

class MinWidthLayout final : public LayoutAlgorithm {
public:
    explicit MinWidthLayout(double limit) : limit_(limit) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    double limit_;
};

// Width divided by height; without a proposal the node's native content size.
class AspectRatioLayout final : public LayoutAlgorithm {
public:
    explicit AspectRatioLayout(double ratio) : ratio_(ratio) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    double ratio_;
};

class FrameLayout final : public LayoutAlgorithm {
public:
    FrameLayout(std::optional<double> width, std::optional<double> height) : width_(width), height_(height) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    std::optional<double> width_;
    std::optional<double> height_;
};

// The panes of a navigation split view, written by the navigation view.
struct SplitState {
    std::unordered_map<NodeId, Size> size_overrides;
    std::uint8_t mode = 1;  // 0 side by side, 1 every pane full width, 2 or more fixed pane widths
    std::optional<NodeId> sidebar;
    std::optional<NodeId> secondary;
    std::uint8_t secondary_visible = 1;
    double secondary_width = 300.0;
};
using SharedSplitState = std::shared_ptr<RefCell<SplitState>>;

class SplitLayout final : public ChildLayout {
public:
    explicit SplitLayout(SharedSplitState state) : state_(std::move(state)) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;

private:
    SharedSplitState state_;
};

// A full-window cover: its children take the size its owner last set, or are
// not placed at all while there is none.
using SharedCoverSize = std::shared_ptr<RefCell<std::optional<Size>>>;

class CoverLayout final : public ChildLayout {
public:
    explicit CoverLayout(SharedCoverSize size) : size_(std::move(size)) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;

private:
    SharedCoverSize size_;
};

}  // namespace vuro
