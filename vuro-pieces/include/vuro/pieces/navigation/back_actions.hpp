// What a navigation's back event does: it runs the newest of the back
// actions that its pages pushed. A plain page's action clears the selection
// (the selection effect then switches to no destination); a page behind a
// gate hands the back request to the gate instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vuro/base/ref_cell.hpp"
#include "vuro/pieces/navigation/nav_context.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// An application's hold on a navigation at a gate page.
class NavGate {
public:
    virtual ~NavGate() = default;
    virtual bool gate_active() = 0;
    virtual bool gate_open() = 0;
    virtual void gate_back(std::uint8_t flag) = 0;
};
using SharedNavGate = std::shared_ptr<NavGate>;

// Both ignore the flag they are called with.
BackAction back_action_clear_selection(Signal<std::optional<std::string>> selection);
BackAction back_action_gate(Signal<SharedNavGate> gate);

// Runs the newest action, outside the borrow; false when there is none.
bool nav_back_run(const RefCell<std::vector<BackAction>>& actions, std::uint8_t flag);

}  // namespace vuro::pieces
