/*
 * Checks what opening a container does to a database file and to the current thread. The tests
 * open files or in-memory databases with the library schema, a smaller schema or none, and then
 * read the result back through a raw SQLite handle or the container itself. The migration tests go
 * through one helper that prepares a file at a chosen version, opens it with a list of stages and
 * reports which stages ran, the outcome and the version reached. The last tests cover the
 * fingerprint table and the planning of indexes on their own.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support.hpp"
#include "vuro/model/model_registry.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/schema_table.hpp"
#include "vuro/persistence/table_apply.hpp"

namespace schema_test {
namespace {

using namespace persist_test;
using vp::DbErrorKind;
using vuro::SqlValue;

TEST(LibrarySchema, FreshFileHoldsTheExactTablesIndexesAndFingerprints) {
    TempDir dir;
    const auto file = dir.file("library.db");
    {
        // The inner scope drops the container before the raw handle reads the file.
        auto container = open_library(file);
        ASSERT_TRUE(container) << container.error().display();
        EXPECT_TRUE((*container)->data_version.has_value());
        EXPECT_TRUE((*container)->poll_data_version);
    }
    RawDb raw(file);
    // Ordering by rowid gives the order of creation, so this also fixes the sequence: the schema
    // table first, then each model's table followed by its indexes. The automatic indexes behind
    // PRIMARY KEY and UNIQUE have no SQL text of their own and read as NULL.
    EXPECT_EQ(raw.rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"),
              (std::vector<std::string>{
                  "table|_vuro_schema|_vuro_schema|CREATE TABLE _vuro_schema (table_name TEXT PRIMARY KEY, "
                  "fingerprint TEXT NOT NULL, version INTEGER NOT NULL)",
                  "index|sqlite_autoindex__vuro_schema_1|_vuro_schema|NULL",
                  "table|history|history|CREATE TABLE \"history\" (\"id\" INTEGER PRIMARY KEY, \"url\" TEXT NOT "
                  "NULL UNIQUE, \"title\" TEXT NOT NULL, \"visits\" INTEGER NOT NULL, \"typed\" INTEGER NOT NULL, "
                  "\"last_visit\" INTEGER NOT NULL, \"first_visit\" INTEGER NOT NULL) STRICT",
                  "index|sqlite_autoindex_history_1|history|NULL",
                  "index|vuro_idx_history_last_visit|history|CREATE INDEX \"vuro_idx_history_last_visit\" ON "
                  "\"history\"(\"last_visit\")",
                  "table|bookmarks|bookmarks|CREATE TABLE \"bookmarks\" (\"id\" INTEGER PRIMARY KEY, \"url\" TEXT "
                  "NOT NULL, \"title\" TEXT NOT NULL, \"position\" INTEGER NOT NULL, \"added\" INTEGER NOT NULL) "
                  "STRICT",
                  "index|vuro_idx_bookmarks_url|bookmarks|CREATE INDEX \"vuro_idx_bookmarks_url\" ON "
                  "\"bookmarks\"(\"url\")",
                  "index|vuro_idx_bookmarks_position|bookmarks|CREATE INDEX \"vuro_idx_bookmarks_position\" ON "
                  "\"bookmarks\"(\"position\")",
              }));
    // The stored text is the model's declaration_constant in hexadecimal: 0x3dc2be5d67409070
    // becomes 3dc2be5d67409070. Changing a sample model's declaration changes this value. The 0 is
    // the version column.
    EXPECT_EQ(raw.rows("SELECT * FROM _vuro_schema ORDER BY rowid"),
              (std::vector<std::string>{"history|3dc2be5d67409070|0", "bookmarks|968010635285b6ac|0"}));
    // WAL mode is recorded in the file, so a connection that never asked for it sees it too.
    EXPECT_EQ(raw.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST(LibrarySchema, ReopeningTakesTheMatchPath) {
    TempDir dir;
    const auto file = dir.file("library.db");
    // The first open creates the tables and stores the fingerprints; its container is a temporary
    // and is gone before the second open.
    ASSERT_TRUE(open_library(file));
    std::vector<std::string> traced;
    auto options = library_options(file);
    // The callback refers to the local vector, so the vector has to outlive the container that
    // traces into it.
    options.trace = vuro::SharedFn<void(std::string_view)>([&](std::string_view t) { traced.emplace_back(t); });
    ASSERT_TRUE(vp::store_container_open(std::move(options), library_schema(), {}));
    for (const std::string& statement : traced) {
        EXPECT_EQ(statement.find("PRAGMA table_info"), std::string::npos) << statement;
        // Both searches must give the same result. A statement without CREATE yields npos twice;
        // the schema table's own statement yields the same position twice; another CREATE yields a
        // position against npos and fails.
        EXPECT_EQ(statement.find("CREATE"), statement.find("CREATE TABLE IF NOT EXISTS _vuro_schema")) << statement;
    }
}

// A data version tells a connection that another one has changed the file. A private in-memory
// database has no other connection, so nothing is read or polled.
TEST(LibrarySchema, InMemoryOpenHasNoDataVersion) {
    auto container = open_library(std::nullopt);
    ASSERT_TRUE(container);
    EXPECT_FALSE((*container)->poll_data_version);
    EXPECT_FALSE((*container)->data_version.has_value());
    EXPECT_TRUE((*container)->relations.borrow()->empty());
    EXPECT_EQ((*container)->bindings.borrow()->size(), 2u);
}

TEST(Container, StoreLookupAndUnknownModel) {
    vp::StoreSchema schema = vp::persist_schema_add_model<vuro::testing::HistoryEntry>({});
    auto container = vp::store_container_open(library_options(std::nullopt), std::move(schema), {});
    ASSERT_TRUE(container);
    const auto store = vp::persist_container_model_store<vuro::testing::HistoryEntry>(**container);
    const auto& bindings = *(*container)->bindings.borrow();
    ASSERT_TRUE(bindings.contains(store.store_id));
    EXPECT_EQ(bindings.at(store.store_id).table_name, "history");
    // Asking for a model outside the schema stops instead of returning an error, and the message
    // names the table, not the C++ type.
    EXPECT_EQ(stop_text([&] { vp::persist_container_model_store<vuro::testing::Bookmark>(**container); }),
              std::optional<std::string>("model `bookmarks` is not in this container's schema!"));
}

TEST(Container, SameModelTwiceOnlyEmptiesItsStore) {
    vp::StoreSchema schema = vp::persist_schema_add_model<vuro::testing::HistoryEntry>({});
    // Bindings are keyed by store id, so adding the same model again ends in one entry instead of
    // two.
    schema = vp::persist_schema_add_model<vuro::testing::HistoryEntry>(std::move(schema));
    auto container = vp::store_container_open(library_options(std::nullopt), std::move(schema), {});
    ASSERT_TRUE(container);
    EXPECT_EQ((*container)->bindings.borrow()->size(), 1u);
}

TEST(Container, DroppingTheLastHandleUnregistersItsListener) {
    // Listeners are registered per thread. A fresh thread starts with none, so containers opened
    // by other tests on the main thread cannot affect the checks.
    on_fresh_thread([] {
        EXPECT_FALSE(vuro::store_tls_has_listeners());
        {
            auto container = open_library(std::nullopt);
            ASSERT_TRUE(container);
            EXPECT_TRUE(vuro::store_tls_has_listeners());
        }
        EXPECT_FALSE(vuro::store_tls_has_listeners());
    });
}

// Models are synced in schema order, history before bookmarks, and each is kept on its own:
// history already has its fingerprint row when bookmarks is refused for its TEXT key. The failed
// open must also leave no listener behind on the thread.
TEST(Container, FailedSyncOfTheSecondModelLeavesTheFirstAndNoRegistration) {
    on_fresh_thread([] {
        TempDir dir;
        const auto file = dir.file("library.db");
        { RawDb(file).exec("CREATE TABLE bookmarks (id TEXT PRIMARY KEY, url TEXT)"); }
        auto container = open_library(file);
        ASSERT_FALSE(container);
        EXPECT_EQ(container.error().kind, DbErrorKind::Schema);
        EXPECT_FALSE(vuro::store_tls_has_listeners());
        RawDb raw(file);
        EXPECT_EQ(raw.rows("SELECT table_name FROM _vuro_schema"), std::vector<std::string>{"history"});
    });
}

// --- Migration stages ----------------------------------------------------------

struct MigrationRun {
    // Stages in the order they were started, as "from>to". A stage that fails is listed too.
    std::vector<std::string> ran;
    vp::DbStatus result;
    // The version stored after the attempt, whether it succeeded or not; 0 when the file has no
    // '_db' row.
    std::uint32_t version = 0;
};

// Builds a stage that notes its run in `ran` and inserts its target version into `marks`. The
// closure keeps a reference to `ran`, so that vector must outlive the step.
vp::MigrationStep stage(std::uint32_t from, std::uint32_t to, std::vector<std::string>& ran, bool fail = false) {
    return {[&ran, from, to, fail](vp::ConnectionBackend& connection) -> vp::DbStatus {
                ran.push_back(std::to_string(from) + ">" + std::to_string(to));
                const SqlValue params[] = {SqlValue::integer(to)};
                auto written = connection.execute("INSERT INTO marks VALUES (?)", params);
                if (!written) return std::unexpected(written.error());
                // Failing only after the insert gives the rollback something to undo: `ran` keeps
                // the entry while the row in `marks` disappears.
                if (fail) return vp::db_fail(DbErrorKind::Schema, "stage failed");
                return {};
            },
            from, to};
}

// Opens `file` with the given stages and no models. Without `stored` no '_db' row is written,
// which counts as version 0. `failing_to` picks the failing stage by its target version, and -1
// matches none.
MigrationRun migrate(const std::filesystem::path& file, std::optional<std::uint32_t> stored,
                     std::vector<std::pair<std::uint32_t, std::uint32_t>> stages, int failing_to = -1) {
    {
        // Creates the schema table by hand, since the version row has to be there before the
        // container opens the file.
        RawDb raw(file);
        raw.exec("CREATE TABLE IF NOT EXISTS marks (v INTEGER)");
        raw.exec(
            "CREATE TABLE IF NOT EXISTS _vuro_schema (table_name TEXT PRIMARY KEY, fingerprint TEXT NOT NULL, "
            "version INTEGER NOT NULL)");
        if (stored) raw.exec("INSERT INTO _vuro_schema VALUES ('_db', '', " + std::to_string(*stored) + ")");
    }
    MigrationRun run;
    std::vector<vp::MigrationStep> steps;
    // The steps refer to run.ran, so `run` is declared before them and before the container.
    for (auto [from, to] : stages) steps.push_back(stage(from, to, run.ran, static_cast<int>(to) == failing_to));
    auto container = vp::store_container_open(library_options(file), {}, std::move(steps));
    if (container) {
        run.result = {};
        run.version = vp::schema_read_version(**container).value();
    } else {
        run.result = std::unexpected(container.error());
        // A failed open gives no container to ask, so the version is read from the file.
        RawDb raw(file);
        auto rows = raw.rows("SELECT version FROM _vuro_schema WHERE table_name = '_db'");
        run.version = rows.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(rows[0]));
    }
    return run;
}

// With no stages the version stays 0 without a row saying so; the table exists but remains empty.
TEST(Migrations, EmptyListWritesNoVersionRow) {
    TempDir dir;
    const auto file = dir.file("m.db");
    const MigrationRun run = migrate(file, std::nullopt, {});
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.version, 0u);
    EXPECT_TRUE(RawDb(file).rows("SELECT * FROM _vuro_schema").empty());
}

TEST(Migrations, StagesRunFromTheStoredVersion) {
    TempDir dir;
    const auto file = dir.file("m.db");
    // Stored version 3 makes the stages ending at 1, 2 and 3 obsolete, so only 3 to 4 runs. The
    // list is out of order on purpose: the position of a stage in it must not matter.
    const MigrationRun run = migrate(file, 3, {{2, 3}, {3, 4}, {0, 1}, {1, 2}});
    ASSERT_TRUE(run.result) << run.result.error().display();
    EXPECT_EQ(run.ran, std::vector<std::string>{"3>4"});
    EXPECT_EQ(run.version, 4u);
}

TEST(Migrations, RefusalsAndFailures) {
    struct Case {
        std::optional<std::uint32_t> stored;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stages;
        // Target version of the stage that fails, or -1 for none.
        int failing_to;
        std::string message;
        std::vector<std::string> ran;
        std::uint32_t version_after;
        // Row count of `marks` as text, the form in which RawDb returns values. It counts the
        // stages whose writes were kept.
        std::string committed_marks;
    };
    // The first two cases are refused before a stage runs: one has a gap at the start, the other a
    // file at 5 against a highest target of 4. In the third, 0 to 1 is committed and 0 to 2 then
    // no longer fits version 1. In the fourth, both stages start but the second fails, so version
    // 1 and one mark remain. Each stage is thus committed by itself, and a later failure does not
    // undo the earlier ones.
    const std::vector<Case> cases = {
        {std::nullopt, {{1, 2}}, -1, "migration stage 1→2 does not start at the database's version 0", {}, 0, "0"},
        {5,
         {{3, 4}},
         -1,
         "database is at version 5, newer than this build's 4 — refusing to open (an old app writing a new schema is "
         "how data rots)",
         {},
         5,
         "0"},
        {std::nullopt,
         {{0, 1}, {0, 2}},
         -1,
         "migration stage 0→2 does not start at the database's version 1",
         {"0>1"},
         1,
         "1"},
        {std::nullopt, {{0, 1}, {1, 2}}, 2, "stage failed", {"0>1", "1>2"}, 1, "1"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir.file("m.db");
        const MigrationRun run = migrate(file, c.stored, c.stages, c.failing_to);
        ASSERT_FALSE(run.result) << c.message;
        EXPECT_EQ(run.result.error(), (vp::DbError{DbErrorKind::Schema, c.message}));
        EXPECT_EQ(run.ran, c.ran) << c.message;
        EXPECT_EQ(run.version, c.version_after) << c.message;
        // A failed stage's own writes are rolled back with it.
        EXPECT_EQ(RawDb(file).rows("SELECT count(*) FROM marks"), std::vector<std::string>{c.committed_marks})
            << c.message;
    }
}

TEST(SchemaTable, RewritingAFingerprintKeepsItsVersion) {
    auto container = vp::store_container_open(library_options(std::nullopt), {}, {});
    ASSERT_TRUE(container);
    ASSERT_TRUE(vp::schema_write_fingerprint(**container, "t", "0000000000000001"));
    // No call here sets a table's version, so it is put in by hand. A value other than 0 is needed
    // to tell a kept version from one reset by the second write.
    ASSERT_TRUE(vuro::persist::with_connection(**container, [](vp::ConnectionBackend& c) {
        return c.execute("UPDATE _vuro_schema SET version = 7 WHERE table_name = 't'", {});
    }));
    ASSERT_TRUE(vp::schema_write_fingerprint(**container, "t", "0000000000000002"));
    EXPECT_EQ(vp::schema_read_fingerprint(**container, "t").value(), std::optional<std::string>("0000000000000002"));
    std::vector<std::int64_t> versions;
    ASSERT_TRUE(vuro::persist::with_connection(**container, [&](vp::ConnectionBackend& c) {
        return c.query("SELECT version FROM _vuro_schema", {}, [&](const vp::SqlRow& row) {
            versions.push_back(vp::persist_value_integer(row.get(0)).value());
        });
    }));
    EXPECT_EQ(versions, std::vector<std::int64_t>{7});
    // A table without a row is a successful read with no value, not an error.
    EXPECT_EQ(vp::schema_read_fingerprint(**container, "missing").value(), std::nullopt);
}

TEST(IndexPlan, ColumnsOfRelationsJoinTheMarkedOnesInColumnOrder) {
    // The second field is the table that holds the relation and the third its column. Only `title`
    // adds an index to history: `id` is the key, and `url` belongs to bookmarks.
    const vp::RelationDescriptor relations[] = {
        {"parents(id)", "history", "id", "a", "parents", "id"},
        {"parents(id)", "history", "title", "b", "parents", "id"},
        {"parents(id)", "bookmarks", "url", "c", "parents", "id"},
    };
    // `title` precedes `last_visit` because the plan follows the declaration's column order, not
    // the order in which relations and marked columns are gathered.
    const std::vector<vp::PlannedIndex> plan =
        vp::persist_index_plan(vp::model_declaration<vuro::testing::HistoryEntry>(), relations, {});
    EXPECT_EQ(plan, (std::vector<vp::PlannedIndex>{{"vuro_idx_history_title", {"title"}, false},
                                                   {"vuro_idx_history_last_visit", {"last_visit"}, false}}))
        << "the key column adds nothing; another table's relation neither";
}

}  // namespace
}  // namespace schema_test
