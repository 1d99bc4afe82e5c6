// The live texts of the filter-list page: the blocker's overall status, the
// second line of one list's row, and the line under the add-list field. All
// read the blocking signals with tracking, so a view re-runs them when the
// blocking tasks report. A missing blocker (blocking unavailable for the
// run) reads as "unavailable" or "not downloaded", never as an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pellix/adblock/blocker/blocker.hpp"
#include "pellix/adblock/lib/source.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

std::string library_blocking_status_text(const std::optional<Blocker>& blocker);
// Purpose, download host and state, joined by " · "; empty parts are left out.
std::string library_filter_list_subtitle(const Source& source, const std::optional<Blocker>& blocker);
std::string library_add_list_status_text();
// False while a list is being checked, else whether the trimmed address is not empty.
bool library_add_list_enabled(const vuro::Signal<std::string>& address);

// The state part of a list's subtitle, for the list's state (none when the
// blocker has no state for it) at `now` in seconds.
std::string filter_list_state_text(const std::optional<std::uint64_t>& fetched_at, bool failed, bool stored, bool known,
                                   std::uint64_t now);

}  // namespace pellix
