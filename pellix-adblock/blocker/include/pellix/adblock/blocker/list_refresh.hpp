// Bringing the stored texts of filter lists up to date: each due list is
// downloaded over https with a conditional GET, from its addresses in turn,
// checked, stored in the blocking folder, and its state recorded and saved.
// Lists are handled strictly one after another; engines are not compiled.
//
// A list that keeps failing backs off by its failure delay even while no text
// of it was ever stored, so a dead address is not asked again on every run.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <vuro/base/callables.hpp>

#include "pellix/adblock/blocker/blocker.hpp"

namespace pellix {

inline constexpr std::string_view kListAccept = "text/plain, */*;q=0.5";
inline constexpr std::uint64_t kDefaultRefreshSecs = 86'400;
inline constexpr std::uint64_t kMinRefreshSecs = 3'600;
inline constexpr std::uint64_t kMaxRefreshSecs = 1'209'600;
inline constexpr std::uint64_t kFirstFailureDelaySecs = 900;
inline constexpr std::uint64_t kMaxFailureDelaySecs = 43'200;

struct RefreshResult {
    std::vector<std::pair<SourceId, UpdateOutcome>> results;  // one per source, in order
    bool changed = false;                                     // some list text was written
};

using RefreshDone = vuro::OnceFn<void(RefreshResult)>;

// Refreshes the sources' lists (every one when `force`, else the due ones)
// and calls `done` once, on whichever thread finished the last step.
void adblock_refresh_lists(Blocker blocker, std::vector<Source> sources, bool force, RefreshDone done);

// A spread of 0 to delay / 10 seconds, fixed for a list, a time and a delay.
std::uint64_t adblock_refresh_jitter(std::string_view id, std::uint64_t now, std::uint64_t delay);

void adblock_state_mark_fetched(ListState& state, std::string_view id, std::uint64_t now, std::uint64_t period,
                                UpdateOutcome outcome);

// The wait after `failures` consecutive failures (at least one).
std::uint64_t adblock_failure_delay(std::uint32_t failures);

// Whether the list is due now: always when `force`; otherwise unless its
// next fetch lies ahead and it has a stored text or has failed before.
bool adblock_list_is_due(const ListState& state, bool has_file, bool force, std::uint64_t now);

}  // namespace pellix
