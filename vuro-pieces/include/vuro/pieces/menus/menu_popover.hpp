// Menus the pieces draw themselves: a popover opened by a node's
// context-menu request at the request point, over the whole window, with a
// backdrop that dismisses it; and the rows that render converted entries
// (submenus shown expanded, indented below their title).
//
// Choosing an enabled command closes the popover, then runs the command.
// A request whose menu is empty opens nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vuro/core/element_id.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/pieces/basic/menu_handlers.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/spec/color.hpp"

namespace vuro::pieces {

inline constexpr double kMenuRowWidth = 220;

// Rows without an id of their own: `vuro_menu_item` keyed by the command's
// number, counted from 0 across the whole menu in display order.
extern const ElementIdDeclaration kMenuItemId;

// The layer: the backdrop (first child) over the whole node, the panel
// (second child) at the point, kept inside the node when it fits.
class MenuPopoverLayout final : public LayoutAlgorithm {
public:
    MenuPopoverLayout(double x, double y) : x_(x), y_(y) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    double x_;
    double y_;
};

// Wires a popover to `target`: its context-menu requests ask `source` for
// the menu (with the request's first point) and open it at the second point.
// Everything belongs to the current owner.
void piece_menu_popover_attach(NodeId target, MenuItemsAt source);

// The popover's content under `parent` (the window cover's root): the menu
// the cell holds, at the point it was asked for.
NodeId nav_menu_cover_content(const SharedMenuCell& cell, const OpenPopup& presented, NodeId parent);

// Appends one piece per displayed row; `counter` numbers the command rows.
void piece_menu_rows_render(const std::vector<MenuItem>& entries, double indent, std::uint64_t& counter,
                            OpenPopup dismiss, BoxedPieces& out);

// The panel's background for the current appearance, read tracked.
Color piece_menu_panel_background();

}  // namespace vuro::pieces
