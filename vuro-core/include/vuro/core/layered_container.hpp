// The layered container: a dimmed layer over the whole of its host with a
// centred panel above it that holds the content, as the tree's build step
// wraps sheets and dialogs. The panel keeps 20 pixels beside and 40 above
// and below it, never shrinks below 320 x 300 unless the space does, and
// never grows past 640 x 620 (1040 x 880 when large).
#pragma once

#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

// The panel's rectangle in a host of the available size.
Rect app_layered_panel_rect(bool large, double width, double height);

// Fills what is proposed; places the first child over all of it and the
// second as the panel.
class LayeredLayout final : public ChildLayout {
public:
    explicit LayeredLayout(bool large) : large_(large) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;

private:
    bool large_;
};

// Mounts host, scrim and panel under `parent`, builds the content into the
// panel once, and answers the host.
NodeId app_mount_layered_container(NodeId parent, OnceFn<void(NodeId)> content, bool large);

}  // namespace vuro
