// Starting the application's blocker: one per process, made at first use with
// the settings of the blocking preferences, told to report its changes, and
// with its background job running. In fixture mode it keeps its files apart
// from the real lists. When it cannot be made, blocking is unavailable for
// the whole run.
#pragma once

#include <optional>
#include <string_view>

#include "pellix/adblock/blocker/blocker.hpp"

namespace pellix {

inline constexpr std::string_view kBlockingLogTarget = "vuroapp::adblock";

// Makes a blocker: its folder is "adblock" in the cache folder, or
// "adblock-fixtures" in fixture mode. On failure logs a warning and answers
// none.
std::optional<Blocker> library_blocker_open(bool fixture_mode, BlockerListener listener);

// Stores a level forced through PELLIX_BLOCKING ("off", "light", "strong" or
// "aggressive", exactly) in fixture mode; anything else is ignored.
void library_blocking_env_override(bool fixture_mode);

}  // namespace pellix
