/*
 * Renders a button that opens a menu, by wrapping it in a first-child layout and giving it one
 * item source for both the menu provider and the popover. The source runs at each request, checks
 * the enabled flag and builds the items under a fresh owner. That owner is kept in a shared slot,
 * so the next menu or the cleanup of the button can dispose it.
 */
#include "vuro/pieces/menus/menu_button.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "vuro/core/context_menu.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/menus/context_menu.hpp"
#include "vuro/pieces/menus/menu_popover.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace {

// Adapts a source that expects a position to the provider interface, which has none; the button's
// source ignores the coordinates anyway.
class SourceMenuProvider final : public MenuProvider {
public:
    explicit SourceMenuProvider(MenuItemsAt source) : source_(std::move(source)) {}
    std::vector<MenuItem> menu_items() override { return source_(0, 0); }

private:
    MenuItemsAt source_;
};

}  // namespace

NodeId MenuButtonPiece::build(NodeId parent) && { return piece_menu_button_render(std::move(*this), parent); }

NodeId piece_menu_button_render(MenuButtonPiece piece, NodeId parent) {
    const NodeId wrapper = app_mount_layout_node(parent, std::make_shared<FirstChildLayout>(), {}, 0);
    const NodeId button = piece_button_render(std::move(piece.button), wrapper);
    // Captured now because the source runs later, when another owner may be current.
    const OwnerKey build_owner = reactive_current_owner();
    auto menu_owner = std::make_shared<std::optional<OwnerKey>>();
    on_cleanup(build_owner, [menu_owner] {
        if (auto last = std::exchange(*menu_owner, std::nullopt)) reactive_owner_dispose(*last);
    });
    const MenuItemsAt source = [menu = std::move(piece.menu), enabled = std::move(piece.enabled), menu_owner,
                                build_owner](double, double) -> std::vector<MenuItem> {
        // Checked at each request, so a change of the flag takes effect without a rebuild. This
        // return leaves the last menu's owner in place.
        if (!piece_flag_read_untracked(enabled)) return {};
        // Ends the earlier menu before the next one is built, so actions of old menus do not pile
        // up.
        if (auto previous = std::exchange(*menu_owner, std::nullopt)) reactive_owner_dispose(*previous);
        const OwnerKey owner = reactive_owner_new_child(build_owner);
        *menu_owner = owner;
        return with_owner(owner, [&] { return piece_menu_items_to_model_default(piece_menu_source_items(menu)); });
    };
    // Copies of `source` share `menu_owner`, so opening the menu through one route ends what the
    // other route built.
    with_tree([&](TreeHost& tree) { tree.set_menu_provider(button, std::make_shared<SourceMenuProvider>(source)); });
    piece_menu_popover_attach(button, source);
    tree_copy_layout_flag(wrapper, button);
    return button;
}

}  // namespace vuro::pieces
