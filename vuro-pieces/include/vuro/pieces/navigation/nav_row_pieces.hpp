// What a sidebar row stands for, as pieces: the view of its destination and
// its icon in the row's fixed frame.
//
// A destination's view is a navigation container over the row's item
// context. Where the sidebar shows one page at a time the container makes a
// nav node of its own; elsewhere it joins the sidebar's navigation, so its
// gate page lands on the sidebar's nav node. Which of the two is asked each
// time the view is built again.
#pragma once

#include "vuro/base/callables.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/navigation/nav_container.hpp"

namespace vuro::pieces {

// `standalone` answers true where the container needs a nav node of its own.
BoxedPiece nav_row_piece_new(NavItemContext item, SharedFn<bool()> standalone);
// The same over a copy of `item`, which the caller keeps.
BoxedPiece nav_row_piece_from_context(const NavItemContext& item, SharedFn<bool()> standalone);

}  // namespace vuro::pieces
