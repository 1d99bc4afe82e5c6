/*
 * Shows a menu as a popover drawn inside a cover window. Attaching it to a node creates the
 * signals and the cell that a menu request works with, and an effect opens or closes the cover as
 * `presented` changes. The cover holds a full-size backdrop that closes the menu on a tap, and
 * above it a panel of rows placed near the requested point. Submenus are not opened separately but
 * listed in place, indented below their titles.
 */
#include "vuro/pieces/menus/menu_popover.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vuro/base/text.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

// Base for the ids of rows without an id of their own; a running number is added to it for each
// command.
const ElementIdDeclaration kMenuItemId{"vuro_menu_item", "vuro-pieces", "0.7.8", {}, 0, true};

namespace {

constexpr double kRowPadding = 5;
constexpr double kIndentStep = 12;
constexpr double kSubmenuOpacity = 0.55;
constexpr double kDisabledOpacity = 0.45;
constexpr double kSeparatorPadding = 4;
constexpr double kPanelPadding = 5;
constexpr double kPanelRadius = 8;
constexpr Color kClear{0, 0, 0, 0};
// Both prefixes are two characters long, so that checked and unchecked titles begin at about the
// same place.
constexpr const char* kUnchecked = "\u2002\u2002";
constexpr const char* kChecked = "\u2713\u2002";

LabelPiece row_label(std::string text) {
    LabelPiece label;
    label.text = std::move(text);
    label.wrap = true;
    return label;
}

// A command without a checked state gets no prefix at all, unlike one that is unchecked.
std::string command_text(const MenuItem::Command& command) {
    if (!command.checked) return command.title;
    return (*command.checked ? kChecked : kUnchecked) + command.title;
}

}  // namespace

// Takes the whole proposed area, so that the backdrop covers it; an open dimension counts as 0.
Size MenuPopoverLayout::measure(LayoutContext&, const std::vector<NodeId>&, ProposedSize proposal) const {
    return {proposal.width.value_or(0), proposal.height.value_or(0)};
}

// Relies on the order of children: the first is the backdrop, the second the panel.
void MenuPopoverLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    if (!children.empty()) {
        context.measure(children[0], {bounds.width, bounds.height});
        context.place(children[0], {0, 0, bounds.width, bounds.height});
    }
    if (children.size() < 2) return;
    // The width is fixed and the height left open, so the panel is as tall as its rows need.
    const Size panel = context.measure(children[1], {kMenuRowWidth, std::nullopt});
    double x = x_;
    double y = y_;
    // Bounds of 1 or less leave no usable area, so the requested point is then kept as it is.
    if (bounds.width > 1 && bounds.height > 1) {
        // Moves the panel back inside the bounds: with a width of 400, a panel of 240 and x = 350,
        // x becomes 160. If the panel is wider than the bounds the difference is negative and x
        // becomes 0, keeping the left edge visible.
        x = std::max(std::min(x, bounds.width - panel.width), 0.0);
        y = std::max(std::min(y, bounds.height - panel.height), 0.0);
    }
    context.place(children[1], {x, y, panel.width, panel.height});
}

std::optional<double> MenuPopoverLayout::baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const {
    return std::nullopt;
}

NodeId nav_menu_cover_content(const SharedMenuCell& cell, const OpenPopup& presented, NodeId parent) {
    // A copy: choosing a row runs program code, which may ask for a new menu.
    const MenuCell state = *cell->borrow();
    BoxedPieces rows;
    // Starts at 0 for each opened menu, so the same items get the same generated ids every time.
    std::uint64_t counter = 0;
    piece_menu_rows_render(state.items, 0, counter, presented, rows);
    auto panel = decorate(VerticalStack<BoxedPieces>{std::move(rows), 0, StackAlignment::Center})
                     .padding(kPanelPadding, 0, kPanelPadding, 0)
                     .background_fn([] { return piece_menu_panel_background(); })
                     .corner_radius(kPanelRadius);
    auto backdrop = decorate(SpacerPiece{}).background(kClear).wrap_with(TapCloseModifier{presented});
    // The layer has to fill the window, as the backdrop and the clamping both work with its
    // bounds.
    LayoutParams fill;
    fill.expands_horizontally = 1;
    fill.expands_vertically = 1;
    const NodeId layer =
        app_mount_layout_node(parent, std::make_shared<MenuPopoverLayout>(state.second_x, state.second_y), fill, 0);
    // The backdrop must be built before the panel, since MenuPopoverLayout tells them apart by
    // position.
    std::move(backdrop).build(layer);
    std::move(panel).build(layer);
    return layer;
}

Color piece_menu_panel_background() { return app_is_dark() ? Color{0.22, 0.22, 0.24, 1} : Color{0.97, 0.97, 0.97, 1}; }

// Appends the rows to `out` depth first. The counter is passed by reference through the recursion,
// so numbers stay unique across submenus: a command, a submenu holding one command and another
// command get 0, 1 and 2.
void piece_menu_rows_render(const std::vector<MenuItem>& entries, double indent, std::uint64_t& counter,
                            OpenPopup dismiss, BoxedPieces& out) {
    // Top-level rows get 12 on each side, rows one submenu down 24.
    const double side = indent + kIndentStep;
    for (const MenuItem& entry : entries) {
        if (const auto* submenu = std::get_if<MenuItem::Submenu>(&entry.value)) {
            // The title is only a dimmed heading: it has no tap action and uses up no number.
            out.push_back(box_piece(decorate(row_label(submenu->title))
                                        .padding(kRowPadding, side, kRowPadding, side)
                                        .fixed_width(kMenuRowWidth)
                                        .opacity(kSubmenuOpacity)));
            piece_menu_rows_render(submenu->children, indent + kIndentStep, counter, dismiss, out);
        } else if (std::holds_alternative<MenuItem::Separator>(entry.value)) {
            out.push_back(box_piece(decorate(DividerPiece{}).padding(kSeparatorPadding, 0, kSeparatorPadding, 0)));
        } else {
            const auto& command = std::get<MenuItem::Command>(entry.value);
            // Counted for every command, even one that is disabled or has its own id, so enabling
            // a row does not renumber those after it.
            const std::uint64_t n = counter++;
            ElementId id = command.element_id ? ElementId{*command.element_id, nullptr}
                                              : tree_element_id_keyed_u64(kMenuItemId, n);
            auto row = decorate(row_label(command_text(command)))
                           .padding(kRowPadding, side, kRowPadding, side)
                           .fixed_width(kMenuRowWidth);
            // Action 0 stands for no action, so such a row is dimmed and cannot be tapped, just
            // like a disabled one.
            if (command.enabled && command.action != 0) {
                out.push_back(box_piece(std::move(row)
                                            .background(kClear)
                                            .wrap_with(TapMenuRowModifier{dismiss, command.action})
                                            .wrap_with(ElementIdWrapModifier{std::move(id.text)})));
            } else {
                out.push_back(box_piece(
                    std::move(row).opacity(kDisabledOpacity).wrap_with(ElementIdWrapModifier{std::move(id.text)})));
            }
        }
    }
}

void piece_menu_popover_attach(NodeId target, MenuItemsAt source) {
    const Signal<bool> opened = signal_new(false);
    const OpenPopup presented = signal_new(std::optional<std::string>());
    auto cell = std::make_shared<RefCell<MenuCell>>();
    install_context_menu_request(target, std::move(source), cell, opened, presented);
    // Windows are opened later from the effect, so the owner current at attach time is captured
    // for them.
    const OwnerKey owner = reactive_current_owner();
    // Remembers the open cover between runs of the effect, so that the next run can close it.
    auto cover = std::make_shared<std::optional<NodeId>>();
    reactive_effect_new(
        [presented, cell, cover, owner] {
            // The effect's one tracked read; the rest runs untracked, so that nothing read while
            // opening or closing a window triggers it again.
            const bool shown = presented.get().has_value();
            untrack([&] {
                if (cover->has_value()) {
                    // Done on every run, so a new request while a menu is showing closes the old
                    // cover before another opens.
                    app_window_request_close(**cover);
                    cover->reset();
                }
                if (!shown) return;
                *cover = app_window_open_cover(std::nullopt, 0, owner, WindowContentBuilder([cell, presented] {
                                                   return WindowMount([cell, presented](NodeId root) {
                                                       nav_menu_cover_content(cell, presented, root);
                                                   });
                                               }));
            });
        },
        0);
}

}  // namespace vuro::pieces
