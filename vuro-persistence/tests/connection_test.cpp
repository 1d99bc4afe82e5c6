#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/sql_values.hpp"

namespace connection_test {
namespace {

using namespace persist_test;
using vp::DbErrorKind;
using vuro::SqlValue;

// Throws instead of asserting, because the ASSERT macros return from a void function and this one
// has a value to return; gtest reports the exception as a failure of the test.
std::unique_ptr<vp::ConnectionBackend> open_memory(vp::ConnectionOptions options = {}) {
    auto connection = vp::connection_open(std::move(options));
    if (!connection) throw std::runtime_error(connection.error().display());
    return std::move(*connection);
}

std::vector<std::vector<SqlValue>> all_rows(vp::ConnectionBackend& connection, std::string_view sql,
                                            std::vector<SqlValue> params = {}) {
    std::vector<std::vector<SqlValue>> rows;
    // The values are copied out inside the callback, so the result does not lean on the row once
    // the statement has moved on.
    auto ran = connection.query(
        sql, params, [&](const vp::SqlRow& row) { rows.emplace_back(row.values().begin(), row.values().end()); });
    if (!ran) throw std::runtime_error(ran.error().display());
    return rows;
}

// An empty result and a NULL cell both come back as null, so a test that expects null here cannot
// tell the two apart.
SqlValue single(vp::ConnectionBackend& connection, std::string_view sql) {
    auto rows = all_rows(connection, sql);
    return rows.empty() || rows[0].empty() ? SqlValue::null() : rows[0][0];
}

TEST(Connection, InMemoryOpenSetsForeignKeysAndTimeoutButNoWal) {
    vp::ConnectionOptions options;
    options.busy_timeout_ms = 5000;
    // WAL is asked for on purpose: a database in memory has no log file to switch to, so SQLite
    // keeps the journal mode "memory" and the open must still succeed.
    options.wal = true;
    options.foreign_keys = true;
    auto connection = open_memory(std::move(options));
    EXPECT_EQ(single(*connection, "PRAGMA foreign_keys"), SqlValue::integer(1));
    EXPECT_EQ(single(*connection, "PRAGMA busy_timeout"), SqlValue::integer(5000));
    EXPECT_EQ(single(*connection, "PRAGMA journal_mode"), SqlValue::text("memory"));
}

TEST(Connection, FileOpenSwitchesToWalAndRunsOnOpenLast) {
    TempDir dir;
    auto options = library_options(dir.file("library.db"));
    bool saw_wal = false;
    // The hook reads the journal mode at the moment it runs, so saw_wal turns true only if the
    // switch to WAL came first. It captures by reference and runs within connection_open, while
    // both locals are alive.
    options.on_open = vuro::SharedFn<void(vp::ConnectionBackend&)>(
        [&](vp::ConnectionBackend& c) { saw_wal = single(c, "PRAGMA journal_mode") == SqlValue::text("wal"); });
    auto connection = vp::connection_open(std::move(options));
    ASSERT_TRUE(connection);
    EXPECT_TRUE(saw_wal);
}

TEST(Connection, EncryptionKeyIsRefused) {
    vp::ConnectionOptions options;
    // A key makes the open fail as a whole rather than go on with a plain database; kind and text
    // are both compared.
    options.encryption_key = "secret";
    auto connection = vp::connection_open(std::move(options));
    ASSERT_FALSE(connection);
    EXPECT_EQ(connection.error(),
              (vp::DbError{DbErrorKind::Unsupported, "this build has no encryption — enable the `cipher` feature"}));
}

TEST(Connection, PathIsReadAsUriAndRefusesNulCharacters) {
    TempDir dir;
    const auto file = dir.file("a.db");
    {
        // The table has to exist beforehand, since mode=ro neither creates a file nor allows
        // CREATE TABLE. The block destroys the raw handle before the connection opens the same
        // file.
        RawDb raw(file);
        raw.exec("CREATE TABLE t(x)");
    }
    vp::ConnectionOptions options;
    // The query part counts only when the path is parsed as a URI. Taken as a plain file name it
    // would lead to some other file, and the insert would not fail with "readonly".
    options.path = "file:" + file.string() + "?mode=ro";
    auto connection = open_memory(std::move(options));
    auto written = connection->execute("INSERT INTO t VALUES (1)", {});
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("readonly"), std::string::npos) << written.error().message;

    vp::ConnectionOptions bad;
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone it would
    // end after "a" and be an ordinary path.
    bad.path = std::string("a\0b", 3);
    auto refused = vp::connection_open(std::move(bad));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, DbErrorKind::Driver);
}

TEST(Connection, ExecuteFailuresNameTheirSql) {
    auto connection = open_memory();
    ASSERT_TRUE(connection->execute("CREATE TABLE t(a, b UNIQUE);", {}));
    const SqlValue one[] = {SqlValue::integer(1)};
    struct Case {
        std::string sql;
        std::vector<SqlValue> params;
        std::string message;
    };
    // The expected text is the cause, then " in " and the SQL in backquotes. The cases cover a
    // statement that returns rows, a second statement, one value for two placeholders, a missing
    // table, and a COMMIT that fails when it runs.
    const std::vector<Case> cases = {
        {"SELECT 1", {}, "Execute returned results - did you mean to call query? in `SELECT 1`"},
        {"INSERT INTO t VALUES (1, 1); INSERT INTO t VALUES (2, 2)",
         {},
         "Multiple statements provided in `INSERT INTO t VALUES (1, 1); INSERT INTO t VALUES (2, 2)`"},
        {"INSERT INTO t VALUES (?, ?)",
         {SqlValue::integer(1)},
         "Wrong number of parameters passed to query. Got 1, needed 2 in `INSERT INTO t VALUES (?, ?)`"},
        {"INSERT INTO nowhere VALUES (1)", {}, "no such table: nowhere in `INSERT INTO nowhere VALUES (1)`"},
        {"COMMIT", {}, "cannot commit - no transaction is active in `COMMIT`"},
    };
    for (const Case& c : cases) {
        auto result = connection->execute(c.sql, c.params);
        ASSERT_FALSE(result) << c.sql;
        EXPECT_EQ(result.error(), (vp::DbError{DbErrorKind::Driver, c.message})) << c.sql;
    }
    // A failed statement leaves the connection usable; a constraint failure names the SQL too.
    ASSERT_TRUE(connection->execute("INSERT INTO t VALUES (1, 1) ;  -- done\n", {}));
    // The bound 1 meets the b = 1 just stored, while a = 2 is new, so the message names t.b.
    auto duplicate = connection->execute("INSERT INTO t VALUES (2, ?)", one);
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().message, "UNIQUE constraint failed: t.b in `INSERT INTO t VALUES (2, ?)`");
    EXPECT_EQ(connection->commit().error().message, "cannot commit - no transaction is active in `COMMIT`");
}

TEST(Connection, ExecuteAnswersChangedRowCount) {
    auto connection = open_memory();
    ASSERT_TRUE(connection->execute("CREATE TABLE t(a)", {}));
    // A batch takes several statements and passes over the rows of a SELECT, both of which execute
    // refuses.
    ASSERT_TRUE(connection->execute_batch("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2); SELECT * FROM t;"));
    EXPECT_EQ(connection->execute("UPDATE t SET a = a + 1", {}).value(), 2u);
    // An error in a batch ends with "in batch" instead of quoting the SQL.
    EXPECT_EQ(connection->execute_batch("INSERT INTO nowhere VALUES (1)").error().message,
              "no such table: nowhere in batch");
}

TEST(Connection, QueriesReadEveryStorageClass) {
    auto connection = open_memory();
    ASSERT_TRUE(connection->execute("CREATE TABLE t(v)", {}));
    // Column v has no declared type, so SQLite converts nothing and each value must come back in
    // the class it was bound with.
    const std::vector<SqlValue> values = {SqlValue::null(),        SqlValue::integer(-7),     SqlValue::real(1.5),
                                          SqlValue::text("héllo"), SqlValue::blob({1, 2, 3}), SqlValue::blob({})};
    for (const SqlValue& value : values) {
        const SqlValue params[] = {value};
        ASSERT_TRUE(connection->execute("INSERT INTO t VALUES (?)", params));
    }
    std::vector<SqlValue> read;
    for (auto& row : all_rows(*connection, "SELECT v FROM t ORDER BY rowid")) read.push_back(row[0]);
    EXPECT_EQ(read, values);
    // Row 6 is the empty blob. SQLite stores NULL when a blob is bound through a null pointer, so
    // typeof asks the database itself which of the two was kept.
    EXPECT_EQ(single(*connection, "SELECT typeof(v) FROM t WHERE rowid = 6"), SqlValue::text("blob"));

    // Invalid bytes read as U+FFFD wherever they lie in a text, also past
    // a run of ASCII read eight bytes at a time.
    const std::pair<std::string_view, std::string_view> stored[] = {
        {"X'61FF62'",
         "a\xEF\xBF\xBD"
         "b"},
        {"X'303132333435363738393A3B3C3D3E3F40FF'", "0123456789:;<=>?@\xEF\xBF\xBD"},
        {"X'3031323334353637FF383930'",
         "01234567\xEF\xBF\xBD"
         "890"},
        {"X'30313233343536373839C3A93A'", "0123456789\xC3\xA9:"},
        {"X'303132333435363738393A'", "0123456789:"}};
    // The cast from a hex blob gets invalid bytes into a text value. In
    // X'3031323334353637FF383930' the FF follows exactly eight ASCII bytes and becomes one U+FFFD,
    // with "890" kept after it; the valid pair C3 A9 behind ten digits stays as it is. The
    // expected literals are split after \xBD because a hex escape would swallow the digits or the
    // "b" that follow.
    for (const auto& [bytes, text] : stored) {
        ASSERT_TRUE(connection->execute(fmt::format("INSERT INTO t VALUES (CAST({} AS TEXT))", bytes), {}));
        EXPECT_EQ(single(*connection, "SELECT v FROM t ORDER BY rowid DESC LIMIT 1"), SqlValue::text(std::string(text)))
            << bytes;
    }
}

TEST(Connection, QueryWithoutRowsStillNamesColumnsWhenUncached) {
    auto connection = open_memory();
    ASSERT_TRUE(connection->execute("CREATE TABLE t(a, b)", {}));
    int calls = 0;
    // A query without rows succeeds and never calls back.
    ASSERT_TRUE(connection->query("SELECT a FROM t", {}, [&](const vp::SqlRow&) { ++calls; }));
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(connection->execute("INSERT INTO t VALUES (1, 'x')", {}));
    std::vector<std::string> names;
    ASSERT_TRUE(connection->query_uncached("SELECT a, b AS second FROM t", {},
                                           [&](std::span<const std::string> columns, const vp::SqlRow& row) {
                                               names.assign(columns.begin(), columns.end());
                                               EXPECT_EQ(row.get(1), SqlValue::text("x"));
                                               // The row has two columns, so index 5 lies past its
                                               // end and reads as null instead of failing.
                                               EXPECT_EQ(row.get(5), SqlValue::null());
                                           }));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "second"}));
}

TEST(Connection, ReusesCachedStatementsAcrossManyTexts) {
    auto connection = open_memory();
    ASSERT_TRUE(connection->execute("CREATE TABLE t(a)", {}));
    // The trailing comment makes twenty texts that differ but do the same, and each comes round
    // three times with its value bound anew. 3 rounds of 20 give 60 rows, provided a repeated text
    // really runs again.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            const SqlValue params[] = {SqlValue::integer(i)};
            ASSERT_TRUE(connection->execute("INSERT INTO t VALUES (?) -- " + std::to_string(i), params));
        }
    }
    EXPECT_EQ(single(*connection, "SELECT count(*) FROM t"), SqlValue::integer(60));
}

TEST(Connection, FoldLowerCasesTextWithFullMappingAndNullsTheRest) {
    auto connection = open_memory();
    // This is lower-casing, not case folding: ß stays ß instead of becoming ss. The last Σ turns
    // into the final form ς, so its place in the word matters.
    EXPECT_EQ(single(*connection, "SELECT vuro_fold('ÄBC Straße ΟΔΟΣ')"), SqlValue::text("äbc straße οδος"));
    // One character becomes two, i and the combining dot U+0307 (bytes CC 87), so the result need
    // not have the length of the input.
    EXPECT_EQ(single(*connection, "SELECT vuro_fold('İ')"), SqlValue::text("i\xCC\x87"));
    // Numbers and blobs give NULL and are not turned into text first, even when the blob's byte
    // would read as "A".
    EXPECT_EQ(single(*connection, "SELECT vuro_fold(12)"), SqlValue::null());
    EXPECT_EQ(single(*connection, "SELECT vuro_fold(X'41')"), SqlValue::null());
    EXPECT_EQ(single(*connection, "SELECT instr(vuro_fold('Hello World'), 'world')"), SqlValue::integer(7));
}

TEST(Connection, TraceReportsStatementTextsWithoutBoundValues) {
    std::vector<std::string> traced;
    vp::ConnectionOptions options;
    options.foreign_keys = true;
    // The callback holds a reference to traced, which is declared before the connection and
    // therefore outlives it.
    options.trace = vuro::SharedFn<void(std::string_view)>([&](std::string_view text) { traced.emplace_back(text); });
    auto connection = open_memory(std::move(options));
    ASSERT_TRUE(connection->execute_batch(
        "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
        "CREATE TABLE child(id INTEGER PRIMARY KEY, p INTEGER REFERENCES parent(id) ON DELETE CASCADE);"
        "CREATE TABLE log(x);"
        "CREATE TRIGGER note AFTER INSERT ON parent BEGIN INSERT INTO log VALUES (new.id); END;"));
    // Drops the texts of the setup, so that the comparison below starts with the first insert.
    traced.clear();
    // A number that occurs nowhere in the SQL, so finding it in a trace can only mean that a bound
    // value was written out.
    const SqlValue secret[] = {SqlValue::integer(987654)};
    ASSERT_TRUE(connection->execute("INSERT INTO parent VALUES (?)", secret));
    ASSERT_TRUE(connection->execute("INSERT INTO child VALUES (1, ?)", secret));
    ASSERT_TRUE(connection->execute("DELETE FROM parent WHERE id = ?", secret));
    for (const std::string& text : traced) EXPECT_EQ(text.find("987654"), std::string::npos) << text;
    // Statements appear with their placeholders. Work that SQLite does inside a statement shows as
    // lines starting with "--": the trigger's name, the insert in its body, and the cascade that
    // deletes the child. The cascade line depends on foreign_keys being on.
    EXPECT_EQ(traced, (std::vector<std::string>{"INSERT INTO parent VALUES (?)", "-- TRIGGER note",
                                                "-- INSERT INTO log VALUES (new.id)", "INSERT INTO child VALUES (1, ?)",
                                                "DELETE FROM parent WHERE id = ?", "-- foreign-key action"}));
}

}  // namespace
}  // namespace connection_test
