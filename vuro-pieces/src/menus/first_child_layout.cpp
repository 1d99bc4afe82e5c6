/*
 * Makes a container behave like its first child: it takes that child's size and gives it the whole
 * bounds. Further children may be present but receive an empty rectangle, and no baseline is
 * reported.
 */
#include "vuro/pieces/menus/first_child_layout.hpp"

namespace vuro::pieces {

Size FirstChildLayout::measure(LayoutContext& context, const std::vector<NodeId>& children,
                               ProposedSize proposal) const {
    // Without children there is nothing to ask, and `front` would not be valid.
    if (children.empty()) return {};
    return context.measure(children.front(), proposal);
}

void FirstChildLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i == 0) {
            // Measured again with the final size, which may differ from the proposal used in
            // `measure`.
            context.measure(children[i], {bounds.width, bounds.height});
            context.place(children[i], {0, 0, bounds.width, bounds.height});
        } else {
            context.place(children[i], {0, 0, 0, 0});
        }
    }
}

std::optional<double> FirstChildLayout::baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const {
    return std::nullopt;
}

}  // namespace vuro::pieces
