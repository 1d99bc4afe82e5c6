// A model's record store holds only part of its table. Rows are loaded by key
// when readers ask for them (450 keys a statement, keys the store holds or
// that are pending deletes cost nothing), and after every load and flush the
// store is trimmed back toward `row_cache_limit`. Trimming never evicts a
// record with a pending write, one a reader tracks, one in the keep set, or
// one the current load brought in; a non-forced trim waits until the store
// has grown past its threshold (the limit plus a slack of an eighth of it,
// 64 to 4096 rows) so that a growing store is not trimmed on every load.
#pragma once

#include <cstdint>
#include <span>

#include "vuro/model/record_key.hpp"
#include "vuro/persistence/db_error.hpp"

namespace vuro::persist {

class ModelContainer;

// Loads the rows of the keys that the store lacks, then trims.
DbStatus load_rows(ModelContainer& container, std::uint64_t store_id, std::span<const RecordKey> keys);
// Trims the store toward the limit; `protected_keys` stay whatever happens.
void trim_rows(ModelContainer& container, std::uint64_t store_id, std::span<const RecordKey> protected_keys,
               bool force);
// Sets the limit (0 counts as 1) and trims every model at once.
void set_row_cache_limit(ModelContainer& container, std::uint64_t limit);

}  // namespace vuro::persist
