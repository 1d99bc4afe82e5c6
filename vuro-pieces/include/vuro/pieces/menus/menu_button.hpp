// A button with a menu: the native button shows the menu, and a
// context-menu request on it opens the drawn popover. The entries are
// converted afresh each time the menu opens, under a new owner; the previous
// opening's owner (and the actions it registered) is disposed first. A
// disabled menu button has an empty menu.
#pragma once

#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"

namespace vuro::pieces {

struct MenuButtonPiece {
    ButtonPiece button;
    PieceMenuSource menu;
    PieceFlag enabled = true;

    NodeId build(NodeId parent) &&;
};

// Answers the button's node; a layout wrapper around it carries the popover.
NodeId piece_menu_button_render(MenuButtonPiece piece, NodeId parent);

}  // namespace vuro::pieces
