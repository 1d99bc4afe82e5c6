/*
 * Owns the CoreThreadState behind a ThreadLocal and offers it as a reference or as a pointer that
 * may be null. The other functions are short reads and writes of its fields, apart from
 * tree_install, which swaps the tree and then brings navigation and appearance in line with it.
 */
#include "vuro/core/core_thread_state.hpp"

#include <utility>

#include "vuro/base/thread_local.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/window_registry.hpp"

namespace vuro {

namespace {
struct CoreStateTag {};
using CoreState = ThreadLocal<CoreThreadState, CoreStateTag>;
}  // namespace

CoreThreadState* tree_core_state_get() { return CoreState::try_get(); }

// Gives null instead of calling get() once the state is not Alive, which suits cleanup code that
// may run late, such as forget_search_field.
CoreThreadState* tree_core_state_ptr() { return CoreState::state() == LocalState::Alive ? &CoreState::get() : nullptr; }

CoreThreadState& tree_core_state() { return CoreState::get(); }

bool tree_is_installed() {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr) return false;
    // A mutable borrow means somebody is working on the slot right now, so try_borrow could not
    // look inside; that case counts as installed.
    if (state->tree.is_mutably_borrowed()) return true;
    auto slot = state->tree.try_borrow();
    return slot && **slot != nullptr;
}

void tree_install(std::unique_ptr<TreeHost> tree) {
    // Noted before the move below, which leaves tree null in every case.
    const bool installing = tree != nullptr;
    {
        auto slot = tree_core_state().tree.borrow_mut();
        slot->reset();  // the old tree goes before the new one becomes visible
        *slot = std::move(tree);
    }
    // Installing null just removes the tree. The block above has closed the borrow, so the calls
    // below can reach the new tree.
    if (!installing) return;
    app_nav_reset();
    // The appearance state follows the platform of the new tree; reading the
    // palette makes its signal, with the tree's colours, if it is missing.
    app_sync_system_dark_mode();
    app_theme_color(0);
}

void tree_set_event_observer(std::optional<EventObserver> observer) {
    tree_core_state().event_observer.replace(observer ? std::move(*observer) : EventObserver());
}

void tree_request_turn() { tree_core_state().turn_requested = true; }

std::optional<NodeId> tree_focused_node() {
    const NodeId focused = tree_core_state().focused_node;
    if (focused.is_none()) return std::nullopt;
    return focused;
}

std::uint64_t tree_turn_count() { return tree_core_state().turn_count; }

std::optional<AnimationSpec> app_current_animation() { return tree_core_state().current_animation; }

namespace detail {
std::optional<AnimationSpec> exchange_current_animation(std::optional<AnimationSpec> animation) {
    // The previous animation goes back to the caller, who can restore it with a second exchange.
    return std::exchange(tree_core_state().current_animation, animation);
}
}  // namespace detail

}  // namespace vuro
