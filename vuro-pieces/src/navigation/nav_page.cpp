/*
 * Sends updates to the nav node, creates page nodes under it and keeps the pending count that a
 * navigation context shares.
 */
#include "vuro/pieces/navigation/nav_page.hpp"

#include <memory>
#include <utility>

#include "vuro/core/layout.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro::pieces {

void nav_node_send(NodeId nav_node, NavNodeUpdate update) {
    tree_update_prop(nav_node, AnyBox(std::move(update)));
    tree_settle();
}

NodeId nav_page_node_create(NodeId nav_node, NavPageProps props, PageSizes sizes) {
    const NodeId page = app_mount_piece_node(nav_node, "vuro.nav_page", AnyBox(std::move(props)),
                                             std::make_shared<PassThroughLayout>(), LayoutParams{}, 0);
    install_page_resize(page, std::move(sizes));
    return page;
}

// The nav node hears only of a change between zero and nonzero: raising 0 to 1 sends true, 1 to 2
// sends nothing. Lowering a zero count leaves it at zero.
void nav_pending_count_adjust(const NavContext& context, bool raise) {
    bool was = false;
    bool now = false;
    {
        auto count = context.pending_count->borrow_mut();
        was = *count != 0;
        if (raise)
            *count += 1;
        else if (*count > 0)
            *count -= 1;
        now = *count != 0;
    }
    // Sent after the borrow has ended, because sending also settles the tree.
    if (was != now) nav_node_send(context.nav_node, {NavNodeUpdate::PendingFlag{now}});
}

}  // namespace vuro::pieces
