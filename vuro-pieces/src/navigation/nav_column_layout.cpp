#include "vuro/pieces/navigation/nav_column_layout.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace vuro::pieces {

Size NavColumnLayout::measure(LayoutContext&, const std::vector<NodeId>&, ProposedSize proposal) const {
    return {proposal.width.value_or(480.0), proposal.height.value_or(640.0)};
}

void NavColumnLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    std::vector<std::pair<NodeId, Rect>> offers;
    {
        const auto sizes = state_.page_states->borrow();
        const SidebarMode mode = *state_.mode->borrow();
        const std::optional<NodeId> sidebar = *state_.sidebar_column->borrow();
        const std::optional<NodeId> list = *state_.content_list->borrow();
        const double list_allowance = list && *state_.gated->borrow() ? state_.column_width : 0.0;
        // Side by side in split mode: the sidebar column, the list, then the
        // pages past a one-point divider, from the right in right-to-left
        // layout. The native view is a plain container that mirrors nothing.
        const bool split = mode == 0;
        const double page_x = split ? kNavSidebarColumnWidth + list_allowance + 1.0 : 0.0;
        for (const NodeId child : children) {
            const double x = !split || child == sidebar ? 0.0 : child == list ? kNavSidebarColumnWidth : page_x;
            if (const auto it = sizes->find(child); it != sizes->end()) {
                offers.emplace_back(child, Rect{x, 0, it->second.width, it->second.height});
                continue;
            }
            double width = bounds.width;
            if (mode != 1) {
                if (child == sidebar)
                    width = kNavSidebarColumnWidth;
                else if (child == list)
                    width = state_.column_width;
                else if (split)
                    width = std::max(bounds.width - page_x, 0.0);
            }
            offers.emplace_back(child, Rect{x, 0, width, bounds.height});
        }
    }
    // Placing may reach the page sizes again through a page's handler.
    for (const auto& [child, frame] : offers) context.place(child, frame);
}

std::shared_ptr<NavColumnLayout> nav_split_layout_new(PageSizes page_states) {
    NavColumnState state;
    state.page_states = std::move(page_states);
    return std::make_shared<NavColumnLayout>(std::move(state));
}

}  // namespace vuro::pieces
