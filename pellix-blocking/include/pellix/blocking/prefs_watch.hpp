// The one watcher of the three blocking preferences (level, custom lists,
// per-site levels). Preference changes made anywhere reach the blocker only
// through it: when the settings they describe differ from those the blocker
// runs with, it hands them on to be staged and applied.
#pragma once

#include <vuro/base/callables.hpp>
#include <vuro/reactive/keys.hpp>

#include "pellix/adblock/blocker/blocker.hpp"

namespace pellix {

using BlockingSettingsChanged = vuro::SharedFn<void(BlockerSettings)>;

// An effect under the current owner. Its first run only records the three
// texts; later runs compare and call `changed`. Equal settings start nothing.
vuro::ReactiveKey adblock_blocking_prefs_watch(Blocker blocker, BlockingSettingsChanged changed);

}  // namespace pellix
