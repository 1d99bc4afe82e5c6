// Bringing a container's memory back in line with what the file holds after
// a transaction changed rows the container did not write itself (the
// transaction observer's answer, relation upkeep), and after a rollback.
// Reloading re-reads every record the stores hold, 450 keys a statement, and
// applies the rows under the "database" label, so nothing becomes pending.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "vuro/persistence/db_error.hpp"

namespace vuro::persist {

class ModelContainer;

inline constexpr std::size_t kMaxKeysPerLoad = 450;
inline constexpr std::string_view kRefreshBeforeEdits = "refresh committed state before making further model edits";

// Consumes the observer's answer from the last commit and refreshes the
// tables it names; a failure comes back as CommittedRefreshFailed.
DbStatus persist_refresh_after_commit(ModelContainer& container);
// Reloads the tables (all when none are given), clears their relation caches,
// re-runs their live queries and reads the data version again. Refused with
// Deny while edits are pending.
DbStatus persist_refresh_committed(ModelContainer& container, std::optional<std::span<const std::string_view>> tables);
// Re-reads every record the named stores hold (all when none are given);
// answers whether any store changed.
DbResult<bool> persist_reload_tables(ModelContainer& container,
                                     std::optional<std::span<const std::string_view>> tables);

}  // namespace vuro::persist
