// The application's menu bar, described as pieces describe menus and kept
// current: an effect converts the source again whenever what it reads (or
// the locale) changes, and hands the bar to the core only when its shape or
// its standard actions changed. An unchanged bar moves the new closures under
// the ids already installed, so re-runs never grow the action table.
//
// One bar per user-interface thread: installing again replaces the previous
// bar's effect. The effect belongs to no view (a child of the root owner).
#pragma once

#include "vuro/pieces/menus/piece_menu_item.hpp"

namespace vuro::pieces {

void piece_menu_bar_install(PieceMenuSource source);
// Stops keeping the bar current (the installed bar stays).
void piece_menu_bar_uninstall();

}  // namespace vuro::pieces
