// The flush: the one place where a container's pending changes reach the
// file. It swaps the whole change set out, hands it to the transaction writer
// and then brings everything that depends on the file up to date: the row
// cache's trimming, the link cache, the tables that relation upkeep queued
// for reading again (at most 16 passes), `error_text`, the live queries and,
// outside a worker transaction, the after-commit refresh.
//
// A failed reload pass is reported, not swallowed: its text stays in
// `error_text` and the flush answers it (as CommittedRefreshFailed when the
// write itself is already committed).
//
// A failed write loses nothing: the taken set goes back into the container,
// merged with whatever was recorded while the writer ran, so the next flush
// writes both. A flush reached from inside a flush does nothing.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "vuro/persistence/change_set.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/transaction_writer.hpp"

namespace vuro::persist {

class ModelContainer;

inline constexpr std::size_t kMaxRefreshPasses = 16;

DbStatus persist_container_flush(ModelContainer& container);
// The flush itself; answers the statements the writer ran.
DbResult<std::vector<WriteStatement>> persist_flush_statements(ModelContainer& container);

// The pending change of one record, copied with its key.
std::optional<std::pair<RecordKey, ChangeKind>> persist_pending_change_of(const ChangeSet& changes,
                                                                          std::uint64_t store_id, RecordKey key);

// Merges `late` (recorded while a failed write ran) into `restored`, the set
// that write took: late upserts and deletes win, late field lists join.
void persist_changeset_merge_late(ChangeSet& restored, ChangeSet late);

}  // namespace vuro::persist
