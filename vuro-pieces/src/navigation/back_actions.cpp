/*
 * Makes back actions that clear a selection or ask a gate to go back, and runs the newest action
 * of a list.
 */
#include "vuro/pieces/navigation/back_actions.hpp"

#include <utility>

namespace vuro::pieces {

BackAction back_action_clear_selection(Signal<std::optional<std::string>> selection) {
    return BackAction([selection](std::uint8_t) {
        // The page may outlive its sidebar's signal; such a back does nothing.
        if (selection.try_get().has_value()) selection.set(std::nullopt);
    });
}

BackAction back_action_gate(Signal<SharedNavGate> gate) {
    return BackAction([gate](std::uint8_t) {
        if (const SharedNavGate held = gate.get_untracked()) held->gate_back(0);
    });
}

bool nav_back_run(const RefCell<std::vector<BackAction>>& actions, std::uint8_t flag) {
    // The action is copied out and the borrow ends before it runs, so it may change the list
    // itself.
    std::optional<BackAction> newest;
    {
        const auto list = actions.borrow();
        if (list->empty()) return false;
        newest = list->back();
    }
    (*newest)(flag);
    return true;
}

}  // namespace vuro::pieces
