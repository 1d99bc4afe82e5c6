// How a container's live queries follow its writes: a record change only
// marks the queries it touches stale; the flush, the committed-state refresh
// and the cache recovery re-run them. Live queries themselves are not built
// yet (issue 40), so until then the container has none to mark or re-run and
// these entry points only drop the entries of queries that are gone.
#pragma once

#include <span>
#include <string_view>

#include "vuro/model/change_record.hpp"
#include "vuro/persistence/transaction_writer.hpp"

namespace vuro::persist {

class ModelContainer;

void persist_mark_stale(ModelContainer& container, const ChangeRecord& change);
void persist_refresh_all(ModelContainer& container);
void persist_refresh_tables(ModelContainer& container, std::span<const std::string_view> tables);
void persist_refresh_flushed(ModelContainer& container, std::span<const WriteStatement> statements);

}  // namespace vuro::persist
