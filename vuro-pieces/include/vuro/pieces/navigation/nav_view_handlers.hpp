// Handlers of the navigation views' nodes beyond the plain back and
// open-path handling (nav_scope.hpp): a sidebar that intercepts back
// requests while at most one page is shown, and the
// tap on a sidebar row cell, which publishes and selects the row as the
// navigation menu does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/navigation/back_actions.hpp"
#include "vuro/pieces/navigation/list_row.hpp"
#include "vuro/pieces/navigation/nav_menu.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// While `guard_raised` holds, a back request with 0 and at most one back
// action goes to the gate's back instead; otherwise the newest back action
// runs. The open-path event opens the path.
void nav_sidebar_events_install(NodeId nav_node, std::shared_ptr<RefCell<std::vector<BackAction>>> back_actions,
                                std::shared_ptr<RefCell<bool>> guard_raised, std::optional<Signal<SharedNavGate>> gate);

// A tap on a row cell publishes the row's id (the empty path for a row
// without one) with its title, and selects it.
template <class Id>
void nav_row_tap_install(NodeId cell, Signal<std::optional<ListRow<Id>>> row,
                         Signal<std::optional<std::string>> selection) {
    struct_handler_install(cell, [row, selection](const PieceEvent& event) {
        if (!event.is<PieceEvent::Tap>()) return;
        const std::optional<ListRow<Id>> shown = row.get();
        if (!shown) return;
        const std::string path = shown->id ? std::string(nav_id_text(*shown->id)) : std::string();
        app_nav_publish_path(path, shown->title);
        selection.set(shown->id ? nav_id_selection(*shown->id) : std::nullopt);
    });
}

}  // namespace vuro::pieces
