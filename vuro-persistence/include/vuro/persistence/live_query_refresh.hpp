// How a container's live queries follow its writes: a record change only
// marks the queries it touches stale (no SQL); the flush, the committed-state
// refresh and the cache recovery re-run them at once. Every entry point also
// drops the container's entries of queries that are gone.
#pragma once

#include <span>
#include <string_view>

#include "vuro/model/change_record.hpp"
#include "vuro/persistence/transaction_writer.hpp"

namespace vuro::persist {

class ModelContainer;

// Marks the live queries a record change may have changed.
void persist_mark_stale(ModelContainer& container, const ChangeRecord& change);
void persist_refresh_all(ModelContainer& container);
void persist_refresh_tables(ModelContainer& container, std::span<const std::string_view> tables);
// After a flush: re-runs flagged queries, and SQL-defined ones whose watched
// tables the statements wrote.
void persist_refresh_flushed(ModelContainer& container, std::span<const WriteStatement> statements);

}  // namespace vuro::persist
