/*
 * Shows content in a centred panel above a dimmed backdrop that fills the host.
 * app_mount_layered_container mounts the backdrop first and the panel second, and LayeredLayout
 * depends on that order: the first child gets the whole bounds, the second the rectangle from
 * app_layered_panel_rect.
 */
#include "vuro/core/layered_container.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "vuro/core/container_props.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {
namespace {

constexpr Color kScrim{0, 0, 0, 0.32};
constexpr double kPanelRadius = 12.0;
constexpr auto kScrimStyle = static_cast<ContainerStyle>(2);

// The larger, then the smaller operand where one is NaN gives the other.
double clamp_axis(double available, double margin, double minimum, double maximum) {
    // std::fmax and std::fmin pass over a NaN, so an unknown available size ends up as the
    // minimum.
    return std::fmin(maximum, std::fmax(minimum, available - margin));
}

}  // namespace

// The margin is the total for both sides: at width 1000 the large panel is 960 wide at x 20, the
// small one is capped at 640 at x 180.
Rect app_layered_panel_rect(bool large, double width, double height) {
    const double max_width = large ? 1040 : 640;
    const double max_height = large ? 880 : 620;
    double panel_width = clamp_axis(width, 40, 320, max_width);
    double panel_height = clamp_axis(height, 80, 300, max_height);
    // The minimum gives way to a smaller host: at width 300 the clamp yields 320, which is cut to
    // 300 at x 0.
    if (!std::isnan(width)) panel_width = std::min(panel_width, width);
    if (!std::isnan(height)) panel_height = std::min(panel_height, height);
    return {std::floor((width - panel_width) * 0.5), std::floor((height - panel_height) * 0.5), panel_width,
            panel_height};
}

Size LayeredLayout::measure(LayoutContext&, const std::vector<NodeId>&, ProposedSize proposal) const {
    // Takes the proposed size without asking the children; an axis left open becomes 0.
    return {proposal.width.value_or(0), proposal.height.value_or(0)};
}

void LayeredLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    if (children.empty()) return;
    context.measure(children[0], {bounds.width, bounds.height});
    // Children are placed relative to the host, so the origin is 0, 0 and not that of bounds.
    context.place(children[0], {0, 0, bounds.width, bounds.height});
    if (children.size() < 2) return;
    const Rect panel = app_layered_panel_rect(large_, bounds.width, bounds.height);
    context.measure(children[1], {panel.width, panel.height});
    context.place(children[1], panel);
}

NodeId app_mount_layered_container(NodeId parent, OnceFn<void(NodeId)> content, bool large) {
    const NodeId host = app_mount_piece_node(parent, "vuro.container", AnyBox(ContainerProps{}),
                                             std::make_shared<LayeredLayout>(large), {}, 0);
    app_mount_piece_node(host, "vuro.container",
                         AnyBox(ContainerProps{.has_background = 1, .background = kScrim, .style = kScrimStyle}),
                         std::make_shared<FillLayout>(), {}, 0);
    const NodeId panel = app_mount_piece_node(
        host, "vuro.container",
        AnyBox(ContainerProps{.corner_radius = kPanelRadius, .corner_set = 1, .style = ContainerStyle::PageBackground}),
        std::make_shared<FillLayout>(), {}, 0);
    // Runs once, after both layers are mounted, and fills the panel; the caller gets the host,
    // which holds both.
    std::move(content)(panel);
    return host;
}

}  // namespace vuro
