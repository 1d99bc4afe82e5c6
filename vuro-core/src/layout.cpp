/*
 * Provides two basic layouts and two measuring helpers for others. PassThroughLayout takes its
 * size from its first child and ignores the rest, while NativeLeafLayout leaves measuring to the
 * context and places nothing. Neither reports a baseline.
 */
#include "vuro/core/layout.hpp"

namespace vuro {

Size PassThroughLayout::measure(LayoutContext& context, const std::vector<NodeId>& children,
                                ProposedSize proposal) const {
    if (children.empty()) return {};
    return context.measure(children.front(), proposal);
}

void PassThroughLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    if (children.empty()) return;
    // The child is measured again with the final bounds and placed at the size it answers, which
    // need not fill them.
    const Size size = context.measure(children.front(), {bounds.width, bounds.height});
    context.place(children.front(), {0, 0, size.width, size.height});
}

std::optional<double> PassThroughLayout::baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const {
    return std::nullopt;
}

Size NativeLeafLayout::measure(LayoutContext& context, const std::vector<NodeId>&, ProposedSize proposal) const {
    return context.measure_native(proposal);
}

void NativeLeafLayout::place(LayoutContext&, const std::vector<NodeId>&, Rect) const {}

std::optional<double> NativeLeafLayout::baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const {
    return std::nullopt;
}

// The empty proposal leaves both axes open, so each child reports the size it would take
// unprompted.
std::vector<Size> app_layout_measure_unconstrained(LayoutContext& context, const std::vector<NodeId>& children) {
    std::vector<Size> sizes;
    sizes.reserve(children.size());
    for (NodeId child : children) sizes.push_back(context.measure(child, {}));
    return sizes;
}

// Only the height comes from the child: at width 200, an answer of 150 by 40 is recorded as 200 by
// 40.
std::vector<Size> app_layout_measure_at_width(LayoutContext& context, const std::vector<NodeId>& children,
                                              double width) {
    std::vector<Size> sizes;
    sizes.reserve(children.size());
    for (NodeId child : children) sizes.push_back(Size{width, context.measure(child, {width, std::nullopt}).height});
    return sizes;
}

}  // namespace vuro
