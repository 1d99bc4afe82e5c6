/*
 * Edits in-memory stores through the Library fixture, flushes them to a database, and checks both
 * the SQL that was issued and the rows that result. Store edits collect in the container's pending
 * ChangeSet, with one net ChangeKind per record; a flush turns that set into grouped statements
 * run inside one transaction and returns them, or the error that stopped them. The fixture's trace
 * shows the SQL the connection received, which is how transaction boundaries are checked. Some
 * tests write the ChangeSet by hand to reach states that store edits do not produce. The last part
 * attaches an observer and checks what it is told about each commit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "library_fixture.hpp"
#include "vuro/model/store_mutation.hpp"
#include "vuro/persistence/transaction_writer.hpp"

namespace transaction_writer_test {
namespace {

using namespace persist_test;
using vp::ChangeKind;
using vp::DbErrorKind;
using vuro::SqlValue;
using vuro::testing::Bookmark;
using vuro::testing::HistoryEntry;

// Counts the question marks in the SQL text, so a test can check that the number of placeholders
// matches the number of bound parameters.
std::size_t placeholders(const vp::WriteStatement& statement) {
    return static_cast<std::size_t>(std::ranges::count(statement.sql, '?'));
}

TEST(ChangeRecorder, StoreEditsBecomePendingChanges) {
    Library lib;
    insert(lib.history, visit(1));
    set_title(lib.history, 1, "x");
    // An insert followed by field edits stays an upsert: the whole row will be written anyway, so
    // the field names add nothing.
    insert(lib.history, visit(2));
    set_title(lib.history, 2, "a");
    set_field(lib.history, 2, "visits", &HistoryEntry::visits, std::int64_t{4});
    set_title(lib.history, 2, "b");
    insert(lib.history, visit(3));
    remove(lib.history, 3);
    // Editing a record after its removal must not revive it; record 3 stays a delete.
    set_title(lib.history, 3, "gone");
    const vp::ChangeSet& pending = *lib.container->pending.borrow();
    const std::uint64_t s = lib.history.store_id;
    // Nine edits touch three records, and each record takes one place in the order, at its first
    // change.
    ASSERT_EQ(pending.order.size(), 3u);
    EXPECT_EQ(pending.ops.at({s, 1}), ChangeKind::upserted());
    EXPECT_EQ(pending.ops.at({s, 2}), ChangeKind::upserted());
    EXPECT_EQ(pending.ops.at({s, 3}), ChangeKind::deleted());
    EXPECT_EQ(pending.model_keys.at(s), (std::vector<vuro::RecordKey>{1, 2, 3}));
}

TEST(ChangeRecorder, FieldChangesListEachNameOnceAndFileRowsAreNotRecorded) {
    Library lib;
    // Rows that come from the database enter the store through the binding. They must not count as
    // pending changes, or each load would be written straight back.
    ASSERT_TRUE(lib.container->bindings.borrow()
                    ->at(lib.history.store_id)
                    .cache_rows(std::vector<vp::Row>{vp::Row{SqlValue::integer(5), SqlValue::text("u")}}));
    EXPECT_FALSE(lib.container->pending.borrow()->has_work());
    set_field(lib.history, 5, "url", &HistoryEntry::url, std::string("v"));
    set_title(lib.history, 5, "t");
    set_field(lib.history, 5, "url", &HistoryEntry::url, std::string("w"));
    // url was edited twice with title in between, yet it is listed once.
    EXPECT_EQ(lib.container->pending.borrow()->ops.at({lib.history.store_id, 5}),
              ChangeKind::updated({"url", "title"}));
    // Replacing the store's contents from rows reports a change but records nothing, so the order
    // still has its single entry from the edits above.
    const bool changed = lib.container->bindings.borrow()
                             ->at(lib.history.store_id)
                             .replace_from_rows(std::vector<vp::Row>{vp::Row{SqlValue::integer(6)}})
                             .value();
    EXPECT_TRUE(changed);
    EXPECT_EQ(lib.container->pending.borrow()->order.size(), 1u);
}

TEST(TransactionWriter, WritesRecordsAndAnswersTheStatements) {
    Library lib;
    insert(lib.history, visit(1));
    insert(lib.bookmarks, mark(9));
    auto written = lib.flush();
    ASSERT_TRUE(written) << written.error().display();
    // Two stores give two statements, since one INSERT covers one table.
    ASSERT_EQ(written->size(), 2u);
    // The key column is in the insert list but not in the SET list, because it is the conflict
    // target. Each remaining column is overwritten from excluded, so the same statement serves for
    // a new row and an existing one.
    EXPECT_EQ((*written)[0].sql,
              "INSERT INTO \"history\" (\"id\", \"url\", \"title\", \"visits\", \"typed\", \"last_visit\", "
              "\"first_visit\") VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(\"id\") DO UPDATE SET \"url\" = "
              "excluded.\"url\", \"title\" = excluded.\"title\", \"visits\" = excluded.\"visits\", \"typed\" = "
              "excluded.\"typed\", \"last_visit\" = excluded.\"last_visit\", \"first_visit\" = "
              "excluded.\"first_visit\"");
    EXPECT_EQ(lib.traced.front(), "BEGIN");
    EXPECT_EQ(lib.traced.back(), "COMMIT");
    EXPECT_EQ(lib.rows("SELECT * FROM bookmarks"),
              (std::vector<std::vector<SqlValue>>{{SqlValue::integer(9), SqlValue::text("https://b.test/9"),
                                                   SqlValue::text("b"), SqlValue::integer(0), SqlValue::integer(7)}}));

    set_title(lib.history, 1, "renamed");
    written = lib.flush();
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 1u);
    // An update touches just the edited column. The SET values are bound first and the key last,
    // matching the order of the placeholders.
    EXPECT_EQ((*written)[0], (vp::WriteStatement{"UPDATE \"history\" SET \"title\" = ? WHERE \"id\" = ?",
                                                 {SqlValue::text("renamed"), SqlValue::integer(1)}}));
    EXPECT_EQ(lib.rows("SELECT title FROM history"), (std::vector<std::vector<SqlValue>>{{SqlValue::text("renamed")}}));
}

TEST(TransactionWriter, NothingToWriteLeavesTheConnectionAlone) {
    Library lib;
    insert(lib.history, visit(1));
    // With no row left to read at flush time, the insert has nothing to write. The empty trace
    // below shows that not even a BEGIN is sent for such a flush.
    vuro::store_remove_keys(lib.history, std::vector<vuro::RecordKey>{1});  // vanished before the write
    auto written = lib.flush();
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->empty());
    EXPECT_TRUE(lib.traced.empty());
}

TEST(TransactionWriter, BatchesUpsertsAndDeletesWithinTheParameterLimit) {
    Library lib;
    for (std::uint64_t id = 1; id <= 1000; ++id) insert(lib.history, visit(id));
    auto written = lib.flush();
    ASSERT_TRUE(written);
    // A history row binds 7 parameters. At most 128 rows fit under 900 parameters (128 * 7 = 896,
    // while 129 * 7 = 903), so 1000 rows make seven statements of 128 and a last one of 104.
    ASSERT_EQ(written->size(), 8u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ((*written)[i].params.size(), 128u * 7);
    EXPECT_EQ((*written)[7].params.size(), 104u * 7);
    EXPECT_EQ(lib.count("history"), 1000);

    for (std::uint64_t id = 1001; id <= 2000; ++id) insert(lib.history, visit(id));
    ASSERT_TRUE(lib.flush());
    for (std::uint64_t id = 1; id <= 2000; ++id) remove(lib.history, id);
    // Recorded after 2000 deletes, yet this insert comes out as statement 0, because deletes are
    // placed last. The loop below therefore reads the deletes from index 1.
    insert(lib.bookmarks, mark(1));
    written = lib.flush();
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 4u);
    EXPECT_TRUE((*written)[0].sql.starts_with("INSERT INTO \"bookmarks\""));
    // A delete binds one parameter per key, so 2000 keys split into 900, 900 and 200.
    const std::size_t sizes[] = {900, 900, 200};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE((*written)[i + 1].sql.starts_with("DELETE FROM \"history\" WHERE \"id\" IN (?, ?"));
        EXPECT_EQ((*written)[i + 1].params.size(), sizes[i]);
        EXPECT_EQ(placeholders((*written)[i + 1]), sizes[i]);
    }
    EXPECT_EQ(lib.count("history"), 0);
}

TEST(TransactionWriter, EqualUpdatesShareOneStatement) {
    Library lib;
    for (std::uint64_t id = 1; id <= 1000; ++id) insert(lib.history, visit(id));
    ASSERT_TRUE(lib.flush());
    for (std::uint64_t id = 1; id <= 1000; ++id) {
        set_title(lib.history, id, "same");
        set_field(lib.history, id, "visits", &HistoryEntry::visits, std::int64_t{9});
        set_field(lib.history, id, "typed", &HistoryEntry::typed, std::int64_t{1});
    }
    auto written = lib.flush();
    ASSERT_TRUE(written);
    // Records with the same changed columns and the same new values share one UPDATE. The three
    // SET values count towards the 900 parameters, leaving room for 897 keys in the first
    // statement; the other 103 keys go into the second, which binds the three values again.
    ASSERT_EQ(written->size(), 2u);
    EXPECT_TRUE((*written)[0].sql.starts_with(
        "UPDATE \"history\" SET \"title\" = ?, \"visits\" = ?, \"typed\" = ? WHERE \"id\" IN (?"));
    EXPECT_EQ((*written)[0].params.size(), 900u);
    EXPECT_EQ((*written)[1].params.size(), 3u + 103u);
    EXPECT_EQ(lib.rows("SELECT count(*) FROM history WHERE title = 'same' AND visits = 9 AND typed = 1"),
              (std::vector<std::vector<SqlValue>>{{SqlValue::integer(1000)}}));

    // The same column with different values cannot share a statement. A group of one key uses the
    // plain equality form instead of IN.
    set_title(lib.history, 1, "one");
    set_title(lib.history, 2, "two");
    written = lib.flush();
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 2u);
    EXPECT_EQ((*written)[1].sql, "UPDATE \"history\" SET \"title\" = ? WHERE \"id\" = ?");
}

TEST(TransactionWriter, StatementOrderFollowsFirstChangesWithDeletesLast) {
    Library lib;
    insert(lib.bookmarks, mark(1));
    insert(lib.history, visit(3));
    ASSERT_TRUE(lib.flush());
    // The first changes run: bookmark 1 updated, history 2 inserted, history 3 deleted, bookmark 4
    // inserted. The output keeps that sequence except that the delete moves to the end.
    set_field(lib.bookmarks, 1, "title", &Bookmark::title, std::string("new"));
    insert(lib.history, visit(2));
    remove(lib.history, 3);
    insert(lib.bookmarks, mark(4));
    auto written = lib.flush();
    ASSERT_TRUE(written);
    std::vector<std::string> heads;
    // Cuts each INSERT before its column list. The other statements here contain no " (", so find
    // returns npos and substr keeps them whole.
    for (const auto& statement : *written) heads.push_back(statement.sql.substr(0, statement.sql.find(" (")));
    EXPECT_EQ(heads, (std::vector<std::string>{"UPDATE \"bookmarks\" SET \"title\" = ? WHERE \"id\" = ?",
                                               "INSERT INTO \"history\"", "INSERT INTO \"bookmarks\"",
                                               "DELETE FROM \"history\" WHERE \"id\" = ?"}));
}

TEST(TransactionWriter, FieldListsAndRewrites) {
    Library lib;
    insert(lib.history, visit(1));
    insert(lib.history, visit(2));
    ASSERT_TRUE(lib.flush());
    const std::uint64_t s = lib.history.store_id;
    {
        // The scope ends the mutable borrow before flush needs the pending set itself.
        auto pending = lib.container->pending.borrow_mut();
        pending->order = {{s, 1}, {s, 2}};
        pending->ops[{s, 1}] = ChangeKind::updated();
        pending->ops[{s, 2}] = ChangeKind::updated({"nonsense"});
    }
    auto written = lib.flush();
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 1u);
    EXPECT_TRUE((*written)[0].sql.starts_with("INSERT INTO \"history\""));
    // Seven parameters are one full history row, so just one of the two hand-made changes leads to
    // a write, and it is written as an upsert rather than an UPDATE.
    EXPECT_EQ((*written)[0].params.size(), 7u);

    remove(lib.history, 1);
    lib.container->pending.borrow_mut()->rewrite_models.push_back(s);
    written = lib.flush();
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 1u);  // record 2 rewritten; the delete of 1 is left to the rewrite
    // Both rows are still in the table: the flush issued no DELETE for record 1, although the
    // store no longer holds it. Code that marks a model for rewriting cannot count on this write
    // to drop removed rows.
    EXPECT_EQ(lib.count("history"), 2);
}

// A table with a REAL column, bound by hand: NaN never groups with NaN.
TEST(TransactionWriter, NaNUpdatesNeverShareAGroup) {
    Library lib;
    // Column r allows NULL, which matters here because SQLite stores a bound NaN as NULL.
    ASSERT_TRUE(vp::with_connection(*lib.container, [](vp::ConnectionBackend& c) {
        return c.execute_batch("CREATE TABLE m (id INTEGER PRIMARY KEY, r REAL); INSERT INTO m VALUES (1, 0), (2, 0);");
    }));
    vp::ModelBinding binding;
    binding.key_columns = {"id"};
    binding.columns = {"id", "r"};
    binding.field_names = {"id", "r"};
    binding.change_names = {"id", "r"};
    binding.keep_on_null = {false, false};
    binding.model_name = binding.table_name = "m";
    binding.key_condition = [](vuro::RecordKey key) { return vp::persist_key_condition("id", key); };
    // Returns the same NaN row value for both records, so the two updates differ in nothing but
    // their key.
    binding.row_of = [](vuro::RecordKey key) {
        return std::optional<vp::Row>(vp::Row{SqlValue::integer(static_cast<std::int64_t>(key)), SqlValue::real(NAN)});
    };
    // The id is arbitrary, but it must match the store id used in the ChangeSet below, since that
    // is how the writer finds the binding.
    lib.container->bindings.borrow_mut()->emplace(999999, binding);
    vp::ChangeSet changes;
    changes.order = {{999999, 1}, {999999, 2}};
    changes.ops[{999999, 1}] = ChangeKind::updated({"r"});
    changes.ops[{999999, 2}] = ChangeKind::updated({"r"});
    auto written = vp::persist_write_changes(*lib.container, std::move(changes));
    ASSERT_TRUE(written) << written.error().display();
    // Grouping compares values by equality, and NaN is not equal to itself, so two updates that
    // look identical stay separate statements.
    EXPECT_EQ(written->size(), 2u);
}

TEST(TransactionWriter, AFailingStatementRollsBackTheWholeTransaction) {
    Library lib;
    insert(lib.history, visit(1));
    ASSERT_TRUE(lib.flush());
    set_title(lib.history, 1, "changed");
    // The title update and this insert come earlier in the order than the clashing row, so both
    // have already run when the failure occurs. The checks below show that the rollback undoes
    // them.
    insert(lib.bookmarks, mark(5));
    HistoryEntry clash = visit(2);
    clash.url = "https://e.test/1";  // the UNIQUE url of record 1
    // The upsert's ON CONFLICT clause names just id, so a duplicate url under a new id still
    // raises a constraint error instead of updating a row.
    insert(lib.history, clash);
    auto written = lib.flush();
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, DbErrorKind::Driver);
    EXPECT_TRUE(written.error().message.starts_with("UNIQUE constraint failed: history.url in `INSERT INTO"));
    EXPECT_EQ(lib.traced.back(), "ROLLBACK");
    EXPECT_EQ(lib.rows("SELECT title FROM history"), (std::vector<std::vector<SqlValue>>{{SqlValue::text("t")}}));
    EXPECT_EQ(lib.count("bookmarks"), 0);
    EXPECT_FALSE(lib.container->pending.borrow()->has_work());  // consumed either way
}

TEST(TransactionWriter, InsideAnOuterTransactionTheCallerKeepsControl) {
    Library lib;
    HistoryEntry first = visit(1);
    HistoryEntry clash = visit(2);
    clash.url = first.url;
    insert(lib.history, first);
    insert(lib.history, clash);
    // Tells the writer that a transaction is already open. It must then send neither BEGIN nor
    // ROLLBACK, even on failure; it returns the error and leaves the decision to the caller.
    lib.container->outer_transaction = true;
    auto written = lib.flush();
    ASSERT_FALSE(written);
    EXPECT_EQ(std::ranges::count_if(lib.traced, [](const std::string& t) { return t == "BEGIN" || t == "ROLLBACK"; }),
              0);
}

// --- Observer ---------------------------------------------------------------

struct RecordingObserver : vp::TransactionObserver {
    // Gathers callback names across all flushes, so the test can check that begin and commit
    // alternate.
    std::vector<std::string> calls;
    std::vector<vp::ObservedChange> seen;
    vp::DbStatus on_begin(vp::ConnectionBackend&, bool) override {
        calls.push_back("begin");
        return {};
    }
    vp::DbResult<vp::ObserverResult> on_commit(vp::ConnectionBackend&, bool,
                                               std::span<const vp::ObservedChange> changes) override {
        calls.push_back("commit");
        // Copies the changes out of the span so the test can read them after the callback returns.
        // The assignment replaces the earlier contents, so seen describes the latest commit alone.
        seen.assign(changes.begin(), changes.end());
        return vp::ObserverResult(std::vector<std::string>{"extra"});
    }
};

TEST(TransactionObserver, SeesEachWrittenRecordOnce) {
    Library lib;
    auto observer = std::make_shared<RecordingObserver>();
    lib.container->observer.replace(observer);
    insert(lib.history, visit(1));
    set_title(lib.history, 1, "x");
    insert(lib.history, visit(2));
    ASSERT_TRUE(lib.flush());
    set_title(lib.history, 2, "y");
    remove(lib.history, 1);
    ASSERT_TRUE(lib.flush());
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"begin", "commit", "begin", "commit"}));
    // These are the changes of the second flush: the update of record 2, then the delete of record
    // 1.
    ASSERT_EQ(observer->seen.size(), 2u);
    EXPECT_EQ(observer->seen[0].key_params, std::vector<SqlValue>{SqlValue::integer(2)});
    EXPECT_EQ(observer->seen[0].kind, ChangeKind::updated({"title"}));
    EXPECT_EQ(observer->seen[1].kind, ChangeKind::deleted());
    // What on_commit returned is kept in the container, where it can be read after the flush.
    EXPECT_EQ(*lib.container->observer_result.borrow(),
              std::optional<vp::ObserverResult>(std::vector<std::string>{"extra"}));
}

TEST(TransactionObserver, MergesKindsPerRecord) {
    using K = ChangeKind;
    // The first argument is the kind so far and the second the later one. Field lists join without
    // repeating a name: {a} with {b, a} gives {a, b}.
    EXPECT_EQ(vp::persist_observed_kind_merge(K::updated({"a"}), K::updated({"b", "a"})), K::updated({"a", "b"}));
    EXPECT_EQ(vp::persist_observed_kind_merge(K::updated({"a"}), K::deleted()), K::deleted());
    EXPECT_EQ(vp::persist_observed_kind_merge(K::updated({"a"}), K::rewritten()), K::rewritten());
    // An upsert is not weakened by a later rewrite, whereas a plain update gives way to one.
    EXPECT_EQ(vp::persist_observed_kind_merge(K::upserted(), K::rewritten()), K::upserted());
    EXPECT_EQ(vp::persist_observed_kind_merge(K::deleted(), K::updated({"a"})), K::deleted());
    // An upsert is the one kind tested here that replaces a delete, as when a key is removed and
    // then written again. A later update leaves the delete in place.
    EXPECT_EQ(vp::persist_observed_kind_merge(K::deleted(), K::upserted()), K::upserted());
    EXPECT_EQ(vp::persist_observed_kind_merge(K::rewritten(), K::updated({"a"})), K::rewritten());
}

}  // namespace
}  // namespace transaction_writer_test
