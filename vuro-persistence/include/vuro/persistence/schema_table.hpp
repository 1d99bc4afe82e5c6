// The bookkeeping table `_vuro_schema` inside every store database: one row
// per model table with the fingerprint of the declaration last applied to the
// file (version 0), and the row '_db' with the application's database version,
// which only committed migration stages move. The stages run at every open,
// right after the table is created and before any model table is synced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/db_error.hpp"

namespace vuro::persist {

class ModelContainer;

// One stage of the application's schema history; `run` is called at most
// once, inside the stage's own transaction.
struct MigrationStep {
    OnceFn<DbStatus(ConnectionBackend&)> run;
    std::uint32_t from_version = 0;
    std::uint32_t to_version = 0;
};

// An array, not a literal: every store's opening reads it, and the browser's
// release link keeps named constants with the others start-up reads.
inline constexpr char kSchemaTableCreate[] =
    "CREATE TABLE IF NOT EXISTS _vuro_schema (table_name TEXT PRIMARY KEY, fingerprint TEXT NOT NULL, version "
    "INTEGER NOT NULL)";

DbStatus schema_table_create(ModelContainer& container);
// Runs the stages the stored version still needs, each in its own
// transaction; refuses a file newer than the newest stage.
DbStatus schema_run_migrations(ModelContainer& container, std::vector<MigrationStep> steps);
// Inserts or updates the table's row; its version stays as it was.
DbStatus schema_write_fingerprint(ModelContainer& container, std::string_view table, std::string_view fingerprint);
// The stored fingerprint; none without a row or when it is not text.
DbResult<std::optional<std::string>> schema_read_fingerprint(ModelContainer& container, std::string_view table);
// The '_db' row's version (0 when absent or not an integer).
DbResult<std::uint32_t> schema_read_version(ModelContainer& container);

}  // namespace vuro::persist
