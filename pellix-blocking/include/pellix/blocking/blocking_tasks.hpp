// The browser's three blocking tasks. Each is started on the user-interface
// thread, lets the blocker do its downloads and compiles on other threads,
// and finishes back on the user-interface thread through the main poster,
// where it writes the preferences, the log and the blocking signals. None
// answers anything; a task never holds a lock while it waits.
#pragma once

#include <cstdint>
#include <string>

#include "pellix/adblock/blocker/blocker.hpp"

namespace pellix {

// Refreshes every list in use, due or not; logs the report and raises the
// revision, also when another pass was already running.
void adblock_app_update_task(Blocker blocker);

// Prepares `settings` and applies them when every list they need is stored
// and every level compiled; otherwise keeps the settings in force, writes
// them back to the preferences and names the lists that could not be used.
// A task whose generation is no longer the requested one ends silently.
void adblock_app_settings_task(BlockerSettings settings, Blocker blocker, std::uint64_t generation);

// Downloads the list at `address` once; on success records it among the
// custom lists and switches it on. The outcome goes to the add-list status.
void adblock_app_custom_list_task(std::string address, Blocker blocker);

}  // namespace pellix
