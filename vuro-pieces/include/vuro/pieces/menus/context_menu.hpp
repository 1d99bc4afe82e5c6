// Context menus on any piece: a fixed list converted once at build, or a
// function asked at each request. Both wrap the piece in a layout node that
// gives all its space to the piece and answer the piece's own node, which
// carries the native menu and opens the drawn popover (menu_popover.hpp) on
// a context-menu request.
//
// A menu function runs under a fresh owner per request; the previous
// request's owner is disposed first, and the last one goes with the owner
// current at the build. Nothing runs for a build whose owner is gone, except
// a function asked after that: it runs under a fresh child of the owner
// current then.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/pieces/menus/first_child_layout.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

using MenuFunction = SharedFn<PieceMenuItems(double, double)>;
// The owner of the most recently built menu.
using MenuOwnerCell = std::shared_ptr<RefCell<std::optional<OwnerKey>>>;

struct ContextMenuItemsModifier {
    PieceMenuItems items;
};
struct ContextMenuFnModifier {
    MenuFunction function;
};

NodeId wrapper_build(ContextMenuItemsModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(ContextMenuFnModifier payload, BoxedPiece inner, NodeId parent);

// Builds `content` under `parent` (the wrapper's layout node), installs the
// function as its node's native menu and as the source of its popover;
// answers the content's node.
NodeId mod_context_menu_fn_build(BoxedPiece content, MenuFunction function, NodeId parent);
// One request: disposes the previous menu's owner, converts the function's
// items under a fresh child of the current owner and keeps that owner.
std::vector<MenuItem> context_menu_fn_call(const MenuOwnerCell& cell, const MenuFunction& function, double x, double y);

// A node's native menu read from a signal of entries when the menu opens.
inline MenuBuilder menu_items_reader(Signal<std::vector<MenuItem>> items) {
    return [items] { return items.get(); };
}

// A menu function from a callable taking the request point or nothing.
template <class F>
MenuFunction menu_function(F f) {
    if constexpr (std::is_invocable_v<F&, double, double>)
        return MenuFunction(std::move(f));
    else
        return MenuFunction([f = std::move(f)](double, double) mutable { return f(); });
}

}  // namespace vuro::pieces
