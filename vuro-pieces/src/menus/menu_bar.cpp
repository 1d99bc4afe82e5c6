/*
 * Installs the application menu bar from an effect, so that it is rebuilt when the locale or
 * something read by the source changes. Each run registers new actions and compares the resulting
 * bar with the installed one. If only the closures differ, the new actions take over the old ids
 * and the bar stays; otherwise it is installed again. A thread-local slot holds the owner of the
 * effect, so a new install or an uninstall can end it.
 */
#include "vuro/pieces/menus/menu_bar.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "vuro/base/thread_local.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace {

// Gives this slot a type of its own among the thread-local values.
struct MenuBarSlotTag {};
using MenuBarSlot = ThreadLocal<std::optional<OwnerKey>, MenuBarSlotTag>;

// The bar with the actions this effect registered set to 0, so two runs
// compare equal exactly when only their own closures differ.
void mask_registered(std::vector<MenuItem>& items, const std::vector<std::uint64_t>& registered) {
    for (MenuItem& item : items) {
        if (auto* command = std::get_if<MenuItem::Command>(&item.value)) {
            // Ids that were not registered in this run are left alone, so a change in one of them
            // still counts as a difference.
            if (std::ranges::find(registered, command->action) != registered.end()) command->action = 0;
        } else if (auto* submenu = std::get_if<MenuItem::Submenu>(&item.value)) {
            mask_registered(submenu->children, registered);
        }
    }
}

// What the last real install looked like; runs that only swap actions leave it untouched.
struct InstalledBar {
    std::vector<MenuItem> masked;
    std::vector<std::uint64_t> registered;  // in conversion order
};

void run_bar(const PieceMenuSource& source, std::optional<InstalledBar>& last) {
    (void)l10n_locale_signal().get();
    auto registered = std::make_shared<std::vector<std::uint64_t>>();
    const MenuActionRegistrar recording = [registered](MenuAction action) {
        const std::uint64_t id = app_menu_action_register(std::move(action));
        registered->push_back(id);
        return id;
    };
    std::vector<MenuItem> bar = piece_menu_items_to_model(piece_menu_source_items(source), recording);
    std::vector<MenuItem> masked = bar;
    mask_registered(masked, *registered);
    // The counts must match too, because the ids are paired by position below.
    if (last && last->masked == masked && last->registered.size() == registered->size()) {
        // If the installed bar uses ids 4 and 5 and this run registered 9 and 10, the pairs are 9
        // with 4 and 10 with 5. The bar on screen still carries 4 and 5, which is why `last` keeps
        // them.
        for (std::size_t i = 0; i < registered->size(); ++i)
            app_menu_action_rekey((*registered)[i], last->registered[i]);
        return;
    }
    // Untracked, so that signals read during the install do not rerun this effect.
    untrack([&] { app_menu_bar_install(std::move(bar)); });
    last = InstalledBar{std::move(masked), std::move(*registered)};
}

}  // namespace

void piece_menu_bar_install(PieceMenuSource source) {
    piece_menu_bar_uninstall();
    // A child of the root owner, so the bar outlives the scope that asked for it.
    const OwnerKey owner = reactive_owner_new_child(reactive_root_owner());
    MenuBarSlot::get() = owner;
    with_owner(owner, [&] {
        reactive_effect_new([source = std::move(source),
                             last = std::make_shared<std::optional<InstalledBar>>()] { run_bar(source, *last); },
                            0);
    });
}

void piece_menu_bar_uninstall() {
    // The slot is emptied before the disposal, and calling this with no bar installed does
    // nothing.
    if (auto previous = std::exchange(MenuBarSlot::get(), std::nullopt)) reactive_owner_dispose(*previous);
}

}  // namespace vuro::pieces
