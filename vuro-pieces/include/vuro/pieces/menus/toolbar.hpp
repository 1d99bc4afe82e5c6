// Toolbar items contributed by pieces while they build. There is no toolbar
// node: a contribution is a registration with the core's toolbar service
// that lives from the install until the reactive owner current at the install
// is disposed. Each item is converted into the core's record; live state
// (toggles, pickers, enabled getters, computed titles) is kept current by
// effects that push an update only when the value changed, and user events
// come back to the handlers registered here.
//
// Every action an item or its menu entries register belongs to the owner
// current during its conversion: a produced list is converted under a fresh
// owner per run, so the previous run's registrations go when it is replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro::pieces {

// A value the toolbar reads and writes but does not own: `read` inside
// effects (it subscribes), `read_now` when converting, `write` on user input.
template <class T>
struct ValueBinding {
    SharedFn<T()> read;
    SharedFn<T()> read_now;
    SharedFn<void(T)> write;
};
template <class T>
using SharedValueBinding = std::shared_ptr<const ValueBinding<T>>;

// One choice of a toolbar picker; the picker piece's options are PickerOption.
struct ToolbarPickerOption {
    PieceText label;
    ItemSymbol symbol;
};

struct NavItemControl {
    struct Plain {};
    struct Picker {
        std::vector<ToolbarPickerOption> options;
        SharedValueBinding<std::uint64_t> selection;
    };
    struct BoundToggle {
        SharedValueBinding<bool> binding;
    };
    // On while the getter says so; the item's action is what changes it.
    struct GetterToggle {
        FlagFn is_on;
    };
    struct Menu {
        PieceMenuItems items;
    };
    struct Label {};
    struct Separator {};
    std::variant<Plain, Picker, BoundToggle, GetterToggle, Menu, Label, Separator> value;
};

struct NavItem {
    std::string id;
    std::optional<PieceText> title;
    std::optional<PieceText> subtitle;  // the native item's second text; the title when none
    ItemSymbol symbol;
    NavItemControl control;
    std::optional<FlagFn> enabled_fn;  // wins over `enabled` when present
    bool enabled = true;
    std::optional<SharedFn<void()>> action;  // plain and menu items; after the change of toggles and pickers
    std::uint8_t flag = 0;
    ToolbarDisplay display = ToolbarDisplay::IconAndTitle;
    ToolbarPlacement placement = ToolbarPlacement::Automatic;
};

// A fixed list, or a producer re-run (under a fresh owner) whenever what it
// reads, or the locale, changes.
using ItemList = std::variant<std::vector<NavItem>, SharedFn<std::vector<NavItem>()>>;

// Installs one contribution for the owner node (default: the innermost
// toolbar scope's owner, else the build parent's host). Needs a current owner.
void piece_toolbar_install(std::optional<NodeId> owner, ItemList items);
// Enabled, no title, no action, default presentation.
NavItem piece_toolbar_item_new(std::string id, NavItemControl control);
// "vuro::sidebar_toggle": toggles the sidebar of the navigation view `nav`;
// its title is fixed when the item is made.
NavItem piece_sidebar_toggle_item_new(NodeId nav);

}  // namespace vuro::pieces
