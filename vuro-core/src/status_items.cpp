/*
 * Keeps the status icons and the two policies that decide whether they hold the application open
 * and whether it shows a presence. The state is per thread, so setters and readers must run on the
 * same one. Setters store values without touching the tree; the two sync functions carry them over
 * once a tree is installed.
 */
#include "vuro/core/status_items.hpp"

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/testing/probes.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {
namespace {

RefCell<StatusItemState>& status_state() {
    thread_local RefCell<StatusItemState> state;
    return state;
}

}  // namespace

StatusItemState app_status_items_snapshot() { return *status_state().borrow(); }

void app_status_items_set(std::vector<StatusIcon> items) { status_state().borrow_mut()->items = std::move(items); }

void app_status_set_policy(StatusKeepRunning policy) { status_state().borrow_mut()->policy = policy; }

void app_status_set_presence_mode(StatusPresence mode) { status_state().borrow_mut()->presence_mode = mode; }

// Automatic depends on the list: with no icons it gives false, with one it gives true.
bool app_status_items_keep_running() {
    const auto state = status_state().borrow();
    return state->policy == StatusKeepRunning::Always ||
           (state->policy == StatusKeepRunning::Automatic && !state->items.empty());
}

void app_status_items_sync() {
    if (app_status_items_keep_running() && tree_is_installed()) tree_set_status(1);
}

void app_status_sync_presence() {
    bool present = false;
    {
        auto state = status_state().borrow_mut();
        // Stays 2 on both early returns and becomes 1 only when presence applies. The borrow ends
        // with this block, before the tree is called.
        state->cached_presence = 2;
        if (state->presence_mode == StatusPresence::Never) return;
        if (state->presence_mode == StatusPresence::Automatic && state->items.empty()) return;
        present = true;
        state->cached_presence = 1;
    }
    if (present && tree_is_installed()) tree_set_status(1);
}

}  // namespace vuro
