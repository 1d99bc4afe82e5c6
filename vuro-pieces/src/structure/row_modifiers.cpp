/*
 * Builds a row's piece and gives its node a context menu and a menu popover, both fed by the same
 * entries function. That function is called when a menu is asked for, not here, so the items
 * reflect the state at that moment.
 */
#include "vuro/pieces/structure/row_modifiers.hpp"

#include "vuro/core/context_menu.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/menus/first_child_layout.hpp"
#include "vuro/pieces/menus/menu_popover.hpp"

namespace vuro::pieces::detail {

NodeId row_menu_attach(BoxedPiece inner, NodeId parent, SharedFn<std::vector<MenuItem>()> entries) {
    const NodeId outer = app_mount_layout_node(parent, std::make_shared<FirstChildLayout>(), {}, 0);
    const NodeId node = build_boxed(std::move(inner), outer);
    tree_set_context_menu_fn(node, MenuBuilder([entries] { return entries(); }));
    piece_menu_popover_attach(node, [entries](double, double) { return entries(); });
    tree_copy_layout_flag(outer, node);
    // The built node is returned, not the container around it.
    return node;
}

}  // namespace vuro::pieces::detail
