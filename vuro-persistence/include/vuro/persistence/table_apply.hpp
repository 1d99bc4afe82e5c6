// Carrying out a table change inside the transaction the table sync began:
// create the table, change it in place (ALTER TABLE), or rebuild it by
// copying its rows into a fresh table that then takes the old one's name.
// Every path then creates the planned indexes, checks foreign keys after a
// rebuild, records the new fingerprint and commits; any failure rolls the
// whole transaction back, so the file stays as it was.
//
// A rebuild keeps other people's indexes and triggers where they still apply.
// Those it cannot bring back (an index on a column the model no longer
// declares, a trigger that fails to be created again) are reported in the
// log and in the container's `error_text` once the rebuild has committed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/table_sync.hpp"

namespace vuro::persist {

struct ApplyRequest {
    TableRef table;
    ModelContainer& container;
    const ModelDeclaration& model;
    bool rebuild = false;  // a rebuild of an existing table: run the foreign-key check
    std::string fingerprint;
    TableChange change;
};

// Applies the change; after a failure runs ROLLBACK (its own result ignored)
// and answers the apply's error.
DbStatus persist_apply_or_rollback(ApplyRequest request);
// Applies the change and commits; leaves the transaction open on failure.
DbStatus persist_apply_table_change(ApplyRequest& request);

// CREATE TABLE <quoted_name> (...) STRICT, or without STRICT when refused.
DbStatus persist_create_table(ModelContainer& container, const ModelDeclaration& model, std::string_view quoted_name);
DbStatus persist_commit(ModelContainer& container);
DbResult<std::vector<FkViolation>> persist_foreign_key_check(ConnectionBackend& connection);
// The same kind, message "rebuilding `table`: inner message".
DbError persist_rebuild_error(std::string_view table, DbError inner);

}  // namespace vuro::persist
