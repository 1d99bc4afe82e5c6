/*
 * Sizes one child inside an optional fixed width and height. Measure, place and baseline all go to
 * the first child, and without one they give zero for each open side, do nothing, or return no
 * baseline.
 */
#include "vuro/pieces/modifiers/frame_layout.hpp"

namespace vuro::pieces {

Size SharedFrameLayout::measure(LayoutContext& context, const std::vector<NodeId>& children,
                                ProposedSize proposal) const {
    const FrameValues frame = values();
    // A fixed side replaces the offer to the child as well as the result: width 100 with no height
    // offers 100 by the caller's height and returns 100 by the child's height.
    ProposedSize inner = proposal;
    if (frame.width) inner.width = frame.width;
    if (frame.height) inner.height = frame.height;
    const Size child = children.empty() ? Size{} : context.measure(children.front(), inner);
    return {frame.width.value_or(child.width), frame.height.value_or(child.height)};
}

void SharedFrameLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    if (!children.empty()) context.place(children.front(), {0, 0, bounds.width, bounds.height});
}

std::optional<double> SharedFrameLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children,
                                                  double width, double height) const {
    if (children.empty()) return std::nullopt;
    return context.baseline(children.front(), width, height);
}

}  // namespace vuro::pieces
