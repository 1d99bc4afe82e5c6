/*
 * Installs the event handler of the sidebar's nav node. A path event opens the path, and a dismiss
 * request goes either to the gate or to the newest back action.
 */
#include "vuro/pieces/navigation/nav_view_handlers.hpp"

#include <utility>

namespace vuro::pieces {

void nav_sidebar_events_install(NodeId nav_node, std::shared_ptr<RefCell<std::vector<BackAction>>> back_actions,
                                std::shared_ptr<RefCell<bool>> guard_raised,
                                std::optional<Signal<SharedNavGate>> gate) {
    struct_handler_install(nav_node, [back_actions = std::move(back_actions), guard_raised = std::move(guard_raised),
                                      gate = std::move(gate)](const PieceEvent& event) {
        if (const auto* open = event.get<PieceEvent::OpenPath>()) {
            const std::string path = open->path;
            app_nav_open_path(path);
            return;
        }
        const auto* back = event.get<PieceEvent::DismissRequest>();
        if (back == nullptr) return;
        // The gate gets the request only for flag 0, with the guard raised and at most one back
        // action left. With two actions on the list the normal back step runs first.
        const bool intercept =
            back->flag == 0 && *guard_raised->borrow() && back_actions->borrow()->size() <= 1 && gate;
        if (intercept) {
            if (const SharedNavGate held = gate->get_untracked()) held->gate_back(0);
            return;
        }
        nav_back_run(*back_actions, back->flag);
    });
}

}  // namespace vuro::pieces
