/*
 * Attaches context menus to a piece, either from a fixed list or from a function called on each
 * request. Every menu is registered twice, as the node's own context menu and as a popover, with
 * both drawing on the same source. For function menus a shared cell holds the reactive owner of
 * the latest menu, which lives until the next request or the cleanup of the building scope.
 */
#include "vuro/pieces/menus/context_menu.hpp"

#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/menus/menu_popover.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace {

NodeId mount_first_child_node(NodeId parent) {
    return app_mount_layout_node(parent, std::make_shared<FirstChildLayout>(), {}, 0);
}

}  // namespace

NodeId wrapper_build(ContextMenuItemsModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId outer = mount_first_child_node(parent);
    const NodeId node = build_boxed(std::move(inner), outer);
    // Converted once and shared, so that both ways of opening the menu show the same items with
    // the same actions.
    auto items =
        std::make_shared<const std::vector<MenuItem>>(piece_menu_items_to_model_default(std::move(payload.items)));
    tree_set_context_menu(node, *items);
    piece_menu_popover_attach(node, [items](double, double) { return *items; });
    tree_copy_layout_flag(outer, node);
    // Callers get the content's node, not the wrapper around it.
    return node;
}

NodeId wrapper_build(ContextMenuFnModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId outer = mount_first_child_node(parent);
    const NodeId node = mod_context_menu_fn_build(std::move(inner), std::move(payload.function), outer);
    tree_copy_layout_flag(outer, node);
    return node;
}

// Builds a fresh menu under a new owner. What the function creates stays alive after the return,
// so the menu's actions can still run while it is open.
std::vector<MenuItem> context_menu_fn_call(const MenuOwnerCell& cell, const MenuFunction& function, double x,
                                           double y) {
    // The previous menu is disposed before the next is built, so two never live side by side. The
    // cell is emptied first and no borrow is held while cleanups run.
    std::optional<OwnerKey> previous = std::exchange(*cell->borrow_mut(), std::nullopt);
    if (previous) reactive_owner_dispose(*previous);
    const OwnerKey owner = reactive_owner_new();
    std::vector<MenuItem> items = with_owner(owner, [&] { return piece_menu_items_to_model_default(function(x, y)); });
    *cell->borrow_mut() = owner;
    return items;
}

NodeId mod_context_menu_fn_build(BoxedPiece content, MenuFunction function, NodeId parent) {
    const NodeId node = build_boxed(std::move(content), parent);
    auto cell = std::make_shared<RefCell<std::optional<OwnerKey>>>();
    // The menu owner is created without a parent being passed, so the last one is disposed here.
    on_cleanup(reactive_current_owner(), [cell] {
        std::optional<OwnerKey> last = std::exchange(*cell->borrow_mut(), std::nullopt);
        if (last) reactive_owner_dispose(*last);
    });
    // This path supplies no pointer position, so the function receives (0, 0); the popover below
    // passes the real coordinates.
    tree_set_context_menu_fn(node,
                             MenuBuilder([cell, function] { return context_menu_fn_call(cell, function, 0, 0); }));
    piece_menu_popover_attach(
        node, [cell, function](double x, double y) { return context_menu_fn_call(cell, function, x, y); });
    return node;
}

}  // namespace vuro::pieces
