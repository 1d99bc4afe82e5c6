// The application's blocker: one per process, in a slot filled once and
// never emptied; an empty slot means content blocking is unavailable for the
// whole run. The blocker's changes are reported on the user-interface thread
// by a status refresh. Preference changes reach it only through the one
// watcher that `library_blocking_start` makes.
#pragma once

#include <optional>
#include <string_view>

#include "pellix/adblock/blocker/blocker.hpp"

namespace pellix {

// Fills the slot on the first call of this or `library_blocker`; a blocker
// opened in fixture mode keeps its files apart from the real lists.
void library_blocker_fill(bool fixture_mode);

// The slot, filled outside fixture mode at first use; concurrent callers wait.
const std::optional<Blocker>& library_blocker();

// Lets the application's blocker start its background job (see
// `BlockerJobHold`): the browser calls it when its first page's load has
// ended, or at start when the window opens on no page. Later calls, and
// calls before the slot is filled, do nothing.
void library_blocking_first_page_done();

// Raises this thread's blocking revision and logs the status of the
// application's blocker (none before the slot is filled or when it is empty).
// The blocker's listener queues it on the user-interface thread.
void adblock_status_refresh();

// Raises the requested generation, clears the kept lists and starts a
// settings task under the new generation.
void blocking_start_settings_task(const Blocker& blocker, BlockerSettings settings);

// Hands the blocking preferences to the application's blocker when they
// differ from the settings it runs with.
void blocking_apply_settings();

// The root set-up of blocking on the user-interface thread: the forced level
// in fixture mode, the slot, then the watcher of the blocking preferences
// under the current owner.
void library_blocking_start(bool fixture_mode);

// Tracked reads of the level preference: the catalog key of its label, and
// whether it is `word` exactly.
std::string_view library_current_level_label();
bool library_level_is_current(std::string_view word);

}  // namespace pellix
