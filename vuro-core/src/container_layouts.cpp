/*
 * Sizes and positions the children of the simple containers. measure answers a proposal, in which
 * an absent width or height leaves that axis open; place then measures again under the final
 * bounds and positions children relative to the container's own origin. Where a baseline is given,
 * it is worked out from the child's size under the same width and height. Many of these layouts
 * use just the first child and tolerate having none. Split and cover read shared state that can
 * change between passes, so they finish with it before placing anything.
 */
#include "vuro/core/container_layouts.hpp"

#include "layout_math.hpp"

namespace vuro {

using detail::clamp0;
using detail::max_of;
using detail::min_of;

namespace {

// Bounds the walk in effective_insets, so a long chain of wrappers costs at most this many steps.
constexpr std::size_t kInsetChainLimit = 8;
constexpr double kSidebarWidth = 240.0;

std::optional<NodeId> first_of(const std::vector<NodeId>& children) {
    if (children.empty()) return std::nullopt;
    return children.front();
}

// Offers both axes; the child may still answer with a smaller or larger size.
Size fixed(LayoutContext& context, NodeId child, double width, double height) {
    return context.measure(child, {width, height});
}

}  // namespace

// Nine positions counted row by row: the column is the remainder by 3 and the row the quotient,
// each mapped to 0, 0.5 or 1. Index 5 is column 2, row 1, so {1.0, 0.5}. Anything above 8 falls
// back to 0, the top row's first position.
AlignmentFractions alignment_fractions(std::uint8_t index) {
    if (index > 8) index = 0;
    return {(index % 3) * 0.5, (index / 3) * 0.5};
}

Size ScrollLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    Size child;
    if (const auto first = first_of(children)) {
        // The scrolling axis is left open so the child reports its full length. The result still
        // takes the proposal on each axis that has one.
        ProposedSize inner = proposal;
        (axis_ == Axis::Vertical ? inner.height : inner.width).reset();
        child = context.measure(*first, inner);
    }
    return {proposal.width.value_or(child.width), proposal.height.value_or(child.height)};
}

// Gives the child the viewport's size across the scroll direction and its own length along it,
// making room for a scrollbar where one takes space.
void ScrollLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const auto first = first_of(children);
    if (!first) return;
    const bool vertical = axis_ == Axis::Vertical;
    double cross = vertical ? bounds.width : bounds.height;
    const auto measure_at = [&](double across) {
        return vertical ? context.measure(*first, {across, std::nullopt})
                        : context.measure(*first, {std::nullopt, across});
    };
    Size child = measure_at(cross);
    // The scrollbar matters only when the child is longer than the viewport. With a 300 wide
    // viewport and an inset of 15, the child is measured again at 285, since a narrower child may
    // grow longer.
    if (vertical ? child.height > bounds.height : child.width > bounds.width) {
        const double reserve = context.scrollbar_inset(vertical ? 1 : 0);
        if (reserve > 0) {
            cross = clamp0(cross - reserve);
            child = measure_at(cross);
        }
    }
    // The content is never shorter than the viewport: a 200 tall child in a 500 tall one is placed
    // at 500.
    const Size content =
        vertical ? Size{cross, max_of(child.height, bounds.height)} : Size{max_of(child.width, bounds.width), cross};
    // The content fills the scrolled extent, so mirroring it by the viewport
    // would push a wider one off its origin; the viewer itself starts from
    // the right in a right-to-left layout.
    context.place_unmirrored(*first, {0, 0, content.width, content.height});
    // Must match the placed size, or the scroll range would not fit the child.
    context.set_content_size(content.width, content.height);
}

Size OverlayLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const std::vector<NodeId> flat = detail::flatten_children(context, children);
    if (flat.empty()) return {};
    // In this mode the first child alone sets the size and the others adapt when placed.
    if (first_sizes_) return context.measure(flat.front(), proposal);
    Size size;
    for (NodeId child : flat) {
        const Size measured = context.measure(child, proposal);
        // Each axis takes its own maximum: children of 100 by 20 and 40 by 60 give 100 by 60.
        size = {max_of(size.width, measured.width), max_of(size.height, measured.height)};
    }
    return size;
}

void OverlayLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const AlignmentFractions at = alignment_fractions(alignment_);
    // A child larger than the overlay keeps its alignment and overhangs.
    for (NodeId child : detail::flatten_children(context, children)) {
        const Size size = fixed(context, child, bounds.width, bounds.height);
        // The offset is left unclamped: a 140 wide child centred in 100 starts at -20 and
        // overhangs by 20 on both sides.
        context.place(
            child, {(bounds.width - size.width) * at.x, (bounds.height - size.height) * at.y, size.width, size.height});
    }
}

Size AlignLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const auto first = first_of(children);
    return first ? context.measure(*first, proposal) : Size{};
}

void AlignLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const auto first = first_of(children);
    if (!first) return;
    const AlignmentFractions at = alignment_fractions(alignment_);
    const Size size = fixed(context, *first, bounds.width, bounds.height);
    // Unlike the overlay, spare space is clamped at zero, so a 140 wide child in 100 starts at 0
    // whatever its alignment.
    context.place(*first, {clamp0(bounds.width - size.width) * at.x, clamp0(bounds.height - size.height) * at.y,
                           size.width, size.height});
}

std::optional<double> AlignLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                            double height) const {
    const auto first = first_of(children);
    if (!first) return std::nullopt;
    const Size size = fixed(context, *first, width, height);
    const std::optional<double> line = context.baseline(*first, size.width, size.height);
    if (!line) return std::nullopt;
    // Adds the same vertical offset that place uses. In a height of 100, a centred child of height
    // 40 with its line at 12 gives 30 + 12 = 42.
    return *line + clamp0(height - size.height) * alignment_fractions(alignment_).y;
}

namespace {

// Open axes stay open. A width of 10 less insets of 8 and 8 becomes 0, not -6.
ProposedSize shrink(ProposedSize proposal, const Insets& insets) {
    if (proposal.width) proposal.width = clamp0(*proposal.width - insets.leading - insets.trailing);
    if (proposal.height) proposal.height = clamp0(*proposal.height - insets.top - insets.bottom);
    return proposal;
}

// A child's baseline at its size under (width, height), with no offset: the
// rule of the inset, centred and width-limit layouts.
std::optional<double> child_baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                     double height) {
    const auto first = first_of(children);
    if (!first) return std::nullopt;
    const Size size = fixed(context, *first, width, height);
    return context.baseline(*first, size.width, size.height);
}

// Takes width and height as the child's final size and does not measure first, unlike
// child_baseline.
std::optional<double> baseline_at(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                  double height) {
    const auto first = first_of(children);
    if (!first) return std::nullopt;
    return context.baseline(*first, width, height);
}

}  // namespace

Size PaddingLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const auto first = first_of(children);
    const Size child = first ? context.measure(*first, shrink(proposal, insets_)) : Size{};
    // The child is offered the space inside the insets and the insets are added back: at a
    // proposed width of 100 with 8 on each side it sees 84, and an answer of 60 gives 76. Without
    // a child the insets alone remain.
    return {child.width + insets_.leading + insets_.trailing, child.height + insets_.top + insets_.bottom};
}

void PaddingLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const auto first = first_of(children);
    if (!first) return;
    const Size size = fixed(context, *first, clamp0(bounds.width - insets_.leading - insets_.trailing),
                            clamp0(bounds.height - insets_.top - insets_.bottom));
    // The child keeps its measured size at the leading top corner; it is not stretched over the
    // inner box.
    context.place(*first, {insets_.leading, insets_.top, size.width, size.height});
}

std::optional<double> PaddingLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                              double height) const {
    const std::optional<double> line =
        baseline_at(context, children, clamp0(width - insets_.leading - insets_.trailing),
                    clamp0(height - insets_.top - insets_.bottom));
    if (!line) return std::nullopt;
    // The child's line moves down by the top inset: 8 plus a line at 14 gives 22.
    return insets_.top + *line;
}

namespace {

struct EffectiveInsets {
    Insets insets;
    double min_height = 0;
};

// Walks down from the child while each node has a single child. If a node on the way ignores
// vertical insets, the top and bottom insets and the minimum height are dropped and the horizontal
// insets stay. Measure and place both go through here, so they agree on the result.
EffectiveInsets effective_insets(LayoutContext& context, NodeId child, const Insets& insets, double min_height) {
    NodeId current = child;
    for (std::size_t step = 0; step < kInsetChainLimit; ++step) {
        if (context.layout_params(current).ignores_vertical_insets) return {{0, insets.leading, 0, insets.trailing}, 0};
        const std::vector<NodeId> below = context.children(current);
        // A leaf or a branch ends the search, and the insets then apply in full.
        if (below.size() != 1) break;
        current = below.front();
    }
    return {insets, min_height};
}

}  // namespace

Size InsetLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const auto first = first_of(children);
    if (!first) return {};
    const EffectiveInsets effective = effective_insets(context, *first, insets_, min_height_);
    const Insets& in = effective.insets;
    const Size child = context.measure(*first, shrink(proposal, in));
    // The minimum covers the insets as well: a child of 20 with 8 above and below makes 36, which
    // a minimum of 44 raises to 44.
    return {child.width + in.leading + in.trailing, max_of(child.height + in.top + in.bottom, effective.min_height)};
}

// The child always gets the full inner width, but keeps its own height where that fits, centred
// between the insets.
void InsetLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const auto first = first_of(children);
    if (!first) return;
    const Insets in = effective_insets(context, *first, insets_, min_height_).insets;
    const double inner_width = clamp0(bounds.width - in.leading - in.trailing);
    const double inner_height = clamp0(bounds.height - in.top - in.bottom);
    // The height is left open so that the child's natural height can be compared with the room
    // there is.
    const Size child = context.measure(*first, {inner_width, std::nullopt});
    if (inner_height >= child.height) {
        // With bounds of 60 and insets of 10 and 10 the inner height is 40, so a child of 20
        // starts at 10 + 10 = 20.
        context.place(*first, {in.leading, in.top + (inner_height - child.height) * 0.5, inner_width, child.height});
        return;
    }
    // A child too tall for the inner box may use the vertical insets' space. In bounds of 60, a
    // child of 50 starts at 5; one of 80 is cut to 60 and starts at 0.
    const double height = min_of(child.height, bounds.height);
    context.place(*first, {in.leading, clamp0((bounds.height - height) * 0.5), inner_width, height});
}

std::optional<double> InsetLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                            double height) const {
    return child_baseline(context, children, width, height);
}

Size CenteredLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const auto first = first_of(children);
    return first ? context.measure(*first, proposal) : Size{};
}

// Centres vertically only: a child of height 30 in 50 starts at 10. The child keeps its own width
// at the leading edge, and its height is capped at the bounds.
void CenteredLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const auto first = first_of(children);
    if (!first) return;
    const Size child = fixed(context, *first, bounds.width, bounds.height);
    context.place(*first,
                  {0, clamp0((bounds.height - child.height) * 0.5), child.width, min_of(child.height, bounds.height)});
}

std::optional<double> CenteredLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children,
                                               double width, double height) const {
    return child_baseline(context, children, width, height);
}

// The child decides the measured size, yet place hands it the whole bounds, even where they are
// larger than its answer.
Size FillLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const auto first = first_of(children);
    return first ? context.measure(*first, proposal) : Size{};
}

void FillLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    if (const auto first = first_of(children)) context.place(*first, {0, 0, bounds.width, bounds.height});
}

std::optional<double> FillLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                           double height) const {
    // The child fills the bounds, so its line is asked for at that size directly.
    return baseline_at(context, children, width, height);
}

// Takes whatever is proposed without asking the children; an open axis gives 0. All children are
// then stacked over the full bounds.
Size FillAllLayout::measure(LayoutContext&, const std::vector<NodeId>&, ProposedSize proposal) const {
    return {proposal.width.value_or(0), proposal.height.value_or(0)};
}

void FillAllLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    for (NodeId child : children) context.place(child, {0, 0, bounds.width, bounds.height});
}

Size AxisFlagsLayout::measure(LayoutContext& context, const std::vector<NodeId>& children,
                              ProposedSize proposal) const {
    const auto first = first_of(children);
    Size size = first ? context.measure(*first, proposal) : Size{};
    // A flagged axis grows to the proposal but never shrinks the child: with 200 proposed, a child
    // of 80 gives 200 and one of 250 gives 250. An open proposal leaves the child's size.
    if (horizontal_ && proposal.width) size.width = max_of(size.width, *proposal.width);
    if (vertical_ && proposal.height) size.height = max_of(size.height, *proposal.height);
    return size;
}

// Shared by place and baseline, so the line is asked for at exactly the size the child is placed
// with.
Size AxisFlagsLayout::placed_size(LayoutContext& context, NodeId child, Rect bounds) const {
    const Size measured = fixed(context, child, bounds.width, bounds.height);
    return {horizontal_ ? bounds.width : measured.width, vertical_ ? bounds.height : measured.height};
}

void AxisFlagsLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const auto first = first_of(children);
    if (!first) return;
    const Size size = placed_size(context, *first, bounds);
    context.place(*first, {0, 0, size.width, size.height});
}

std::optional<double> AxisFlagsLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children,
                                                double width, double height) const {
    const auto first = first_of(children);
    if (!first) return std::nullopt;
    const Size size = placed_size(context, *first, {0, 0, width, height});
    return context.baseline(*first, size.width, size.height);
}

Size MaxWidthLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const auto first = first_of(children);
    if (!first) return {};
    // An open width is also narrowed to the limit. With a limit of 300, both an open width and a
    // proposal of 500 offer the child 300.
    const double width = proposal.width ? min_of(*proposal.width, limit_) : limit_;
    const Size child = context.measure(*first, {width, proposal.height});
    // Capped again because the child may answer wider than it was offered.
    return {min_of(child.width, limit_), child.height};
}

void MaxWidthLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const auto first = first_of(children);
    if (!first) return;
    const double width = min_of(bounds.width, limit_);
    const Size child = fixed(context, *first, width, bounds.height);
    context.place(*first, {0, 0, min_of(child.width, width), child.height});
}

std::optional<double> MaxWidthLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children,
                                               double width, double height) const {
    return child_baseline(context, children, width, height);
}

Size MinWidthLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const auto first = first_of(children);
    // The minimum width is claimed even without a child.
    if (!first) return {limit_, 0};
    ProposedSize inner = proposal;
    // A narrow proposal is raised to the limit before the child sees it; an open width stays open,
    // and the result is raised instead.
    if (inner.width) inner.width = max_of(*inner.width, limit_);
    const Size child = context.measure(*first, inner);
    return {max_of(child.width, limit_), child.height};
}

void MinWidthLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const auto first = first_of(children);
    if (!first) return;
    // The minimum holds even against the bounds: with a limit of 120 in bounds of 80, the child is
    // placed 120 wide and overhangs.
    const double width = max_of(bounds.width, limit_);
    const Size child = fixed(context, *first, width, bounds.height);
    context.place(*first, {0, 0, width, child.height});
}

std::optional<double> MinWidthLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children,
                                               double width, double height) const {
    return child_baseline(context, children, width, height);
}

// Finds the largest size of the given width-to-height ratio inside the proposal, without asking
// the children. The ratio must not be zero, since heights are divided by it.
Size AspectRatioLayout::measure(LayoutContext& context, const std::vector<NodeId>&, ProposedSize proposal) const {
    if (proposal.width && proposal.height) {
        // A proposal wider than the ratio is bound by its height: 400 by 200 at 1.5 gives 300 by
        // 200. Otherwise the width binds: 300 by 300 gives 300 by 200.
        if (*proposal.width / *proposal.height > ratio_) return {ratio_ * *proposal.height, *proposal.height};
        return {*proposal.width, *proposal.width / ratio_};
    }
    if (proposal.width) return {*proposal.width, *proposal.width / ratio_};
    if (proposal.height) return {ratio_ * *proposal.height, *proposal.height};
    // With both axes open there is nothing to derive from, so the native measurement decides and
    // the ratio is not applied.
    return context.measure_native(proposal);
}

void AspectRatioLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    for (NodeId child : children) context.place(child, {0, 0, bounds.width, bounds.height});
}

std::optional<double> AspectRatioLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children,
                                                  double width, double height) const {
    return baseline_at(context, children, width, height);
}

// A set dimension replaces the proposal for the child and is reported whatever the child answers;
// an unset one passes the proposal down and takes the child's size.
Size FrameLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    ProposedSize inner = proposal;
    if (width_) inner.width = width_;
    if (height_) inner.height = height_;
    const auto first = first_of(children);
    const Size child = first ? context.measure(*first, inner) : Size{};
    return {width_.value_or(child.width), height_.value_or(child.height)};
}

void FrameLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    if (const auto first = first_of(children)) context.place(*first, {0, 0, bounds.width, bounds.height});
}

std::optional<double> FrameLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                            double height) const {
    return baseline_at(context, children, width, height);
}

Size SplitLayout::measure(LayoutContext&, const std::vector<NodeId>&, ProposedSize proposal) const {
    // The fixed numbers serve just the axes left open.
    return {proposal.width.value_or(480.0), proposal.height.value_or(640.0)};
}

// Decides the size of each pane. They are all placed at the origin, so this sets their extents and
// not their horizontal positions.
void SplitLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    std::vector<std::pair<NodeId, Size>> panes;
    {
        const auto state = state_->borrow();
        const bool beside = state->mode == 0;
        // Room is kept for the secondary pane only in mode 0 and while it is visible. In bounds of
        // 1000 with a secondary width of 300, the main pane gets 1000 - 240 - 300 - 1 = 459; with
        // the secondary hidden it gets 759.
        const double allowance = beside && state->secondary && state->secondary_visible ? state->secondary_width : 0;
        for (NodeId child : children) {
            // A size recorded for a child wins over every rule below, in any mode.
            if (const auto fixed_size = state->size_overrides.find(child); fixed_size != state->size_overrides.end()) {
                panes.emplace_back(child, fixed_size->second);
                continue;
            }
            double width = bounds.width;
            // In mode 1 each pane takes the full width. In modes other than 0 and 1 the sidebar
            // and secondary keep their own widths while other children get the full width.
            if (state->mode != 1) {
                if (child == state->sidebar)
                    width = kSidebarWidth;
                else if (child == state->secondary)
                    width = state->secondary_width;
                else if (beside)
                    width = clamp0(bounds.width - kSidebarWidth - allowance - 1.0);
            }
            panes.emplace_back(child, Size{width, bounds.height});
        }
    }
    // Placing may reach the navigation view's state again; the borrow is over.
    for (const auto& [child, size] : panes) context.place_unmirrored(child, {0, 0, size.width, size.height});
}

// Reports no size, so the cover takes no room from its siblings.
Size CoverLayout::measure(LayoutContext&, const std::vector<NodeId>&, ProposedSize) const { return {}; }

void CoverLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect) const {
    // Copied out so that the borrow ends before children are placed. The bounds are ignored; until
    // a size has been set, no child is placed.
    const std::optional<Size> size = *size_->borrow();
    if (!size) return;
    for (NodeId child : children) context.place_unmirrored(child, {0, 0, size->width, size->height});
}

}  // namespace vuro
