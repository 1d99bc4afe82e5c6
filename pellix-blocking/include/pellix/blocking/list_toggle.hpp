// The on/off toggle of one row of the filter-list page follows the blocking
// level: after every change of the level preference it is set again to
// whether the level uses the list, also when that did not change.
#pragma once

#include <vuro/reactive/keys.hpp>
#include <vuro/reactive/signal.hpp>

#include "pellix/adblock/lib/source.hpp"

namespace pellix {

// A watch effect under the current owner. `toggle` was made with the list's
// state at that moment; the first run only records.
vuro::ReactiveKey adblock_list_toggle_follow(SourceId id, vuro::Signal<bool> toggle);

}  // namespace pellix
