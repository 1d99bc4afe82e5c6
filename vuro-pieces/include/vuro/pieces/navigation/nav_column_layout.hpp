// The layout of a "vuro.nav" node. Pages that reported a size of their own
// keep it; every other child fills the node's height, and its width follows
// the display mode: in stack mode every child is as wide as the node, in the
// other modes the sidebar column and the content list column keep their
// widths and the pages take the rest (side by side only in split mode, the
// sidebar column at the right in right-to-left layout).
#pragma once

#include <memory>
#include <optional>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"

namespace vuro::pieces {

struct NavColumnState {
    PageSizes page_states;
    std::shared_ptr<RefCell<SidebarMode>> mode = std::make_shared<RefCell<SidebarMode>>(1);
    std::shared_ptr<RefCell<std::optional<NodeId>>> sidebar_column = std::make_shared<RefCell<std::optional<NodeId>>>();
    std::shared_ptr<RefCell<std::optional<NodeId>>> content_list = std::make_shared<RefCell<std::optional<NodeId>>>();
    std::shared_ptr<RefCell<bool>> gated = std::make_shared<RefCell<bool>>(true);
    double column_width = 300.0;
};

inline constexpr double kNavSidebarColumnWidth = 240.0;

class NavColumnLayout final : public ChildLayout {
public:
    explicit NavColumnLayout(NavColumnState state) : state_(std::move(state)) {}
    // The proposal, else 480 by 640.
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;

private:
    NavColumnState state_;
};

// The layout of stacks and containers: stack mode, no columns.
std::shared_ptr<NavColumnLayout> nav_split_layout_new(PageSizes page_states);

}  // namespace vuro::pieces
