// Filters of record ids against a container's unflushed writes. Each keeps
// the order of its input; none of them fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vuro/persistence/change_set.hpp"
#include "vuro/persistence/connection.hpp"

namespace vuro::persist {

// The ids whose rows must still be read: not held in memory and not pending deletion.
std::vector<RecordKey> persist_ids_to_load(std::span<const RecordKey> ids, FnRef<bool(RecordKey)> held,
                                           const ChangeSet& pending, std::uint64_t store_id);

// The children of `parent` that exist only as unflushed inserts; changed and
// deleted children are the file's business. Reuses the input's storage.
std::vector<RecordKey> query_pending_inserted_children(std::vector<std::pair<RecordKey, ChangeKind>> pending,
                                                       FnRef<std::optional<RecordKey>(RecordKey)> parent_of,
                                                       RecordKey parent);

// The ids neither known nor pending in any way.
std::vector<RecordKey> persist_ids_new_and_clean(std::span<const RecordKey> ids,
                                                 const std::unordered_set<RecordKey>& known, const ChangeSet& pending,
                                                 std::uint64_t store_id);

}  // namespace vuro::persist
