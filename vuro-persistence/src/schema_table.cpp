/*
 * Keeps the database's version and a fingerprint per table in _vuro_schema and moves the database
 * from version to version. The version sits in the row named _db, fingerprints in rows named after
 * their tables, and each upsert changes only its own column of an existing row. The table has to
 * exist before versions or fingerprints are read or written. A migration step and its new version
 * are committed in one transaction, so the stored version tells how far the steps have come.
 */
#include "vuro/persistence/schema_table.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vuro/base/expected.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/row_readers.hpp"

namespace vuro::persist {

namespace {

constexpr std::string_view kWriteVersion =
    "INSERT INTO _vuro_schema (table_name, fingerprint, version) VALUES ('_db', '', ?) ON CONFLICT(table_name) DO "
    "UPDATE SET version = excluded.version";

// BEGIN, `body`, the version row, COMMIT; ROLLBACK after a failure of any but BEGIN.
template <class Body>
DbStatus version_transaction(ConnectionBackend& connection, std::uint32_t version, Body&& body) {
    if (auto begun = connection.execute("BEGIN", {}); !begun) return propagate_error(begun);
    DbStatus result = std::forward<Body>(body)(connection);
    if (result) {
        const SqlValue params[] = {SqlValue::integer(version)};
        if (auto written = connection.execute(kWriteVersion, params); !written) {
            result = std::unexpected(std::move(written.error()));
        }
    }
    if (result) {
        if (auto committed = connection.execute("COMMIT", {}); !committed) {
            result = std::unexpected(std::move(committed.error()));
        }
    }
    // A COMMIT that fails, for instance on a deferred foreign key, leaves the transaction open, so
    // it is rolled back too. The result keeps the first error, whatever ROLLBACK returns.
    if (!result) (void)connection.execute("ROLLBACK", {});
    return result;
}

}  // namespace

DbStatus schema_table_create(ModelContainer& container) {
    auto created = with_connection(container, [](ConnectionBackend& c) { return c.execute(kSchemaTableCreate, {}); });
    if (!created) return propagate_error(created);
    return {};
}

// Returns 0 when there is no _db row yet. The cast undoes the signed form used by integer_or_zero,
// so versions above 2147483647 come back intact.
DbResult<std::uint32_t> schema_read_version(ModelContainer& container) {
    std::int32_t version = 0;
    auto read = with_connection(container, [&](ConnectionBackend& c) {
        return c.query("SELECT version FROM _vuro_schema WHERE table_name = '_db'", {},
                       [&](const SqlRow& row) { integer_or_zero(row, version); });
    });
    if (!read) return propagate_error(read);
    return static_cast<std::uint32_t>(version);
}

DbStatus schema_run_migrations(ModelContainer& container, std::vector<MigrationStep> steps) {
    std::uint32_t max_to = 0;
    for (const MigrationStep& step : steps) max_to = std::max(max_to, step.to_version);
    auto stored = schema_read_version(container);
    if (!stored) return propagate_error(stored);
    // With no steps max_to is 0, and a database of any version is accepted.
    if (max_to != 0 && *stored > max_to) {
        return db_fail(DbErrorKind::Schema,
                       fmt::format("database is at version {}, newer than this build's {} — refusing to open (an "
                                   "old app writing a new schema is how data rots)",
                                   *stored, max_to));
    }
    // Sorting lets the caller pass steps in any order. At version 2, the steps 1→2, 2→3 and 3→4
    // lead to one skip and two runs, ending at 4.
    std::ranges::stable_sort(steps, {}, &MigrationStep::from_version);
    std::uint32_t current = *stored;
    for (MigrationStep& step : steps) {
        if (step.from_version != current) {
            // A step that ends at or below the current version is already done. One that ends
            // above it but starts elsewhere is an error: 3→4 at version 2 would jump a gap.
            if (step.to_version <= current) continue;
            return db_fail(DbErrorKind::Schema,
                           fmt::format("migration stage {}→{} does not start at the database's version {}",
                                       step.from_version, step.to_version, current));
        }
        // The borrow lasts for one step, which has to work through the backend it is given. Steps
        // committed before a failure stay, and the next run resumes after them.
        auto connection = container.connection.borrow_mut();
        auto ran = version_transaction(**connection, step.to_version,
                                       [&](ConnectionBackend& backend) { return std::move(step.run)(backend); });
        if (!ran) return ran;
        current = step.to_version;
    }
    if (max_to == 0 || current == max_to) return {};
    auto connection = container.connection.borrow_mut();
    return version_transaction(**connection, max_to, [](ConnectionBackend&) { return DbStatus{}; });
}

DbStatus schema_write_fingerprint(ModelContainer& container, std::string_view table, std::string_view fingerprint) {
    const SqlValue params[] = {SqlValue::text(std::string(table)), SqlValue::text(std::string(fingerprint))};
    auto written = with_connection(container, [&](ConnectionBackend& c) {
        return c.execute(
            "INSERT INTO _vuro_schema (table_name, fingerprint, version) VALUES (?, ?, 0) ON CONFLICT(table_name) "
            "DO UPDATE SET fingerprint = excluded.fingerprint",
            params);
    });
    if (!written) return propagate_error(written);
    return {};
}

// Gives no value for a table without a row; a failed query is an error instead.
DbResult<std::optional<std::string>> schema_read_fingerprint(ModelContainer& container, std::string_view table) {
    std::optional<std::string> fingerprint;
    const SqlValue params[] = {SqlValue::text(std::string(table))};
    auto read = with_connection(container, [&](ConnectionBackend& c) {
        return c.query("SELECT fingerprint FROM _vuro_schema WHERE table_name = ?", params,
                       [&](const SqlRow& row) { optional_text(row, fingerprint); });
    });
    if (!read) return propagate_error(read);
    return fingerprint;
}

}  // namespace vuro::persist
