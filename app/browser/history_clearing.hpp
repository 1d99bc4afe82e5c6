// Clearing history: the prompt that asks for a period (the last hour,
// today, today and yesterday, or everything), and the deletion it starts on
// the library worker. Clearing everything also empties the closed-tab
// stack, which would otherwise still list the pages.
#pragma once

#include <cstdint>

#include "browser/browser_state.hpp"
#include "pellix/model/history.hpp"
#include "vuro/base/futures.hpp"

namespace pellix {

void view_clear_history_since(const Browser& browser, HistoryClearPeriod period);
vuro::Task<void> browser_clear_history_task(Browser browser);

}  // namespace pellix
