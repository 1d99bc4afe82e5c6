/*
 * Follows store edits on their way to the database: they gather in the container's pending set, a
 * flush writes them in one transaction, and tables queued in link_updates are reloaded after the
 * commit. The tests look at both ends, reading rows back by SQL and checking the pending set, the
 * error text and the traced statements. A failed write leaves the edits pending, whereas a failed
 * reload leaves them committed, and several tests turn on that difference.
 */
#include <gtest/gtest.h>

#include "library_fixture.hpp"
#include "vuro/persistence/committed_refresh.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/live_query.hpp"

namespace flush_test {
namespace {

using namespace persist_test;
using vp::ChangeKind;
using vp::DbErrorKind;

// The ids come sorted, so tests can compare them with a plain list whatever the order of writing.
// The table name is pasted into the SQL, and std::get throws if an id is not an integer.
std::vector<std::int64_t> ids_in(Library& lib, std::string_view table) {
    std::vector<std::int64_t> ids;
    for (const auto& row : lib.rows("SELECT id FROM " + std::string(table) + " ORDER BY id")) {
        ids.push_back(std::get<std::int64_t>(row[0].value));
    }
    return ids;
}

std::optional<std::string> error_text(const Library& lib) { return lib.container->error_text.get_untracked(); }

TEST(Flush, WritesPendingChangesSoTheFileHoldsExactlyTheCommittedRows) {
    Library lib;
    insert(lib.history, visit(1));
    insert(lib.history, visit(2));
    insert(lib.history, visit(3));
    insert(lib.bookmarks, mark(9));
    // This first flush empties the pending set, so the next one sees only the edit of 2 and the
    // removal of 3 and has no reason to touch visit 1 or the bookmark.
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    set_title(lib.history, 2, "renamed");
    remove(lib.history, 3);
    auto statements = vp::persist_flush_statements(*lib.container);
    ASSERT_TRUE(statements) << statements.error().display();
    EXPECT_EQ(statements->size(), 2u);  // one UPDATE, one DELETE
    EXPECT_EQ(ids_in(lib, "history"), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(ids_in(lib, "bookmarks"), (std::vector<std::int64_t>{9}));
    EXPECT_EQ(lib.rows("SELECT title FROM history WHERE id = 2")[0][0], SqlValue::text("renamed"));
    EXPECT_FALSE(lib.container->pending.borrow()->has_work());

    lib.traced.clear();
    auto nothing = vp::persist_flush_statements(*lib.container);
    ASSERT_TRUE(nothing);
    // With nothing pending the flush succeeds without running any SQL, not even an empty
    // transaction.
    EXPECT_TRUE(nothing->empty());
    EXPECT_TRUE(lib.traced.empty());
}

TEST(Flush, FileChangesStayOutOfThePendingSetAndTurnEndsFlushOnlyWhatIsPending) {
    Library lib;
    // The query has to exist before the insert, as it is there to be marked stale by it.
    auto query = vp::live_query<HistoryEntry>(*lib.container, {});
    const vuro::Weak<vp::ModelContainer> weak = lib.container;
    // An edit made under kDatabaseLabel counts as already stored: it makes the query stale but
    // does not become pending. Nothing here puts visit 5 into the table, which is why the last
    // check finds 6 alone.
    vuro::store_with_origin(vp::kDatabaseLabel, [&] { insert(lib.history, visit(5)); });
    EXPECT_FALSE(lib.container->pending.borrow()->has_work());
    EXPECT_TRUE(query->stale);

    lib.traced.clear();
    vp::persist_container_turn_end_flush(weak);
    EXPECT_TRUE(lib.traced.empty());
    insert(lib.history, visit(6));
    ASSERT_TRUE(lib.container->pending.borrow()->has_work());
    vp::persist_container_turn_end_flush(weak);
    EXPECT_FALSE(lib.container->pending.borrow()->has_work());
    EXPECT_EQ(ids_in(lib, "history"), (std::vector<std::int64_t>{6}));  // 5 came from the file
}

TEST(Flush, AFailingStatementRollsBackTheWholeTransactionAndKeepsTheChanges) {
    Library lib;
    insert(lib.history, visit(1));
    // Visit 1 must be committed first, so that its url is in the table for the later insert to
    // clash with.
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    insert(lib.history, visit(2));
    HistoryEntry clash = visit(3);
    clash.url = visit(1).url;  // url is unique
    insert(lib.history, clash);
    auto failed = vp::persist_container_flush(*lib.container);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DbErrorKind::Driver);
    EXPECT_EQ(ids_in(lib, "history"), (std::vector<std::int64_t>{1}));  // 2 went back with 3
    EXPECT_EQ(error_text(lib), failed.error().display());
    // Both inserts are pending again, the good one as well as the clashing one, because the
    // rollback undid both.
    EXPECT_EQ(lib.container->pending.borrow()->order.size(), 2u);

    // Changing the url in the store is enough to recover: the next flush writes 2 and 3 together
    // and a success clears the error text.
    set_field(lib.history, 3, "url", &HistoryEntry::url, std::string("https://e.test/three"));
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    EXPECT_EQ(ids_in(lib, "history"), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(error_text(lib), std::nullopt);
}

TEST(Flush, LateChangesMergeIntoTheRestoredSet) {
    const std::uint64_t s = 7;
    const auto set_of = [&](std::vector<std::pair<vuro::RecordKey, ChangeKind>> ops) {
        return change_set_of(s, std::move(ops));
    };
    // Here restored holds the older changes of a failed flush and late the newer ones. Two updates
    // join their fields, so {url} and {title, url} give {url, title} with the older ones first. A
    // delete wins from either side, and an upsert stays an upsert when an update follows. Key 5,
    // known only to late, is taken over and goes to the end of the key list.
    vp::ChangeSet restored = set_of({{1, ChangeKind::updated({"url"})},
                                     {2, ChangeKind::updated({"url"})},
                                     {3, ChangeKind::deleted()},
                                     {4, ChangeKind::upserted()}});
    restored.record_labels[{s, 1}] = {"edit"};
    vp::ChangeSet late = set_of({{1, ChangeKind::updated({"title", "url"})},
                                 {2, ChangeKind::deleted()},
                                 {3, ChangeKind::updated({"title"})},
                                 {4, ChangeKind::updated({"title"})},
                                 {5, ChangeKind::updated({"title"})}});
    late.record_labels[{s, 1}] = {"edit", "worker-read"};
    late.rewrite_models = {s};
    vp::persist_changeset_merge_late(restored, std::move(late));
    EXPECT_EQ(restored.ops.at({s, 1}), ChangeKind::updated({"url", "title"}));
    EXPECT_EQ(restored.ops.at({s, 2}), ChangeKind::deleted());
    EXPECT_EQ(restored.ops.at({s, 3}), ChangeKind::deleted());
    EXPECT_EQ(restored.ops.at({s, 4}), ChangeKind::upserted());
    EXPECT_EQ(restored.ops.at({s, 5}), ChangeKind::updated({"title"}));
    EXPECT_EQ(restored.model_keys.at(s), (std::vector<vuro::RecordKey>{1, 2, 3, 4, 5}));
    // Labels join without repeats, so "edit" from both sides appears once.
    EXPECT_EQ(restored.record_labels.at({s, 1}), (vp::ChangeLabels{"edit", "worker-read"}));
    EXPECT_EQ(restored.rewrite_models, std::vector<std::uint64_t>{s});

    // A key listed in order must have its entry in ops. This set breaks that rule, and the merge
    // stops with a message instead of skipping the key.
    vp::ChangeSet broken;
    broken.order.push_back({s, 9});
    EXPECT_EQ(stop_text([&] { vp::persist_changeset_merge_late(restored, std::move(broken)); }),
              "no entry found for key");
}

TEST(Flush, AFlushInsideAFlushAndAnOwedRefreshWithEditsDoNothing) {
    Library lib;
    insert(lib.history, visit(1));
    // Setting the flag by hand makes the container look as if a flush were running. The inner call
    // then answers success with no statements and leaves the edits to wait.
    lib.container->flushing = true;
    auto inner = vp::persist_flush_statements(*lib.container);
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->empty());
    EXPECT_TRUE(lib.container->pending.borrow()->has_work());
    // The flag has to go back first, so that the refusal below is owed to refresh_flag alone.
    lib.container->flushing = false;

    // While a refresh is owed, pending edits are refused with Deny and not written, and they stay
    // pending.
    lib.container->refresh_flag = true;
    auto denied = vp::persist_container_flush(*lib.container);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error(), (vp::DbError{DbErrorKind::Deny, std::string(vp::kRefreshBeforeEdits)}));
    EXPECT_TRUE(lib.container->pending.borrow()->has_work());
}

TEST(Flush, AFailedReloadPassIsReportedAfterTheWriteCommitted) {
    Library lib;
    ASSERT_TRUE(lib.container->bindings.borrow()
                    ->at(lib.history.store_id)
                    .cache_rows(std::vector<vp::Row>{vp::Row{SqlValue::integer(5), SqlValue::text("u")}}));
    // Dropping the table makes the reload of history fail while the bookmark's write can still
    // succeed.
    ASSERT_TRUE(vp::with_connection(*lib.container,
                                    [](vp::ConnectionBackend& c) { return c.execute_batch("DROP TABLE history"); }));
    insert(lib.bookmarks, mark(1));
    lib.container->link_updates.borrow_mut()->push_back("history");
    auto flushed = vp::persist_container_flush(*lib.container);
    ASSERT_FALSE(flushed);
    // This kind tells the caller that the write itself is in the database, so the same edits need
    // not be written again; a Driver error from the write means that they were rolled back.
    EXPECT_EQ(flushed.error().kind, DbErrorKind::CommittedRefreshFailed);
    EXPECT_TRUE(flushed.error().message.starts_with("Driver: no such table")) << flushed.error().message;
    EXPECT_EQ(error_text(lib), flushed.error().message);  // the reload's own display
    EXPECT_EQ(ids_in(lib, "bookmarks"), (std::vector<std::int64_t>{1}));
}

TEST(Flush, RefreshPassesStopAfterSixteen) {
    Library lib;
    insert(lib.bookmarks, mark(5));
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    // Every reload of "bookmarks" queues it again, as relation upkeep might.
    lib.container->link_updates.borrow_mut()->push_back("bookmarks");
    insert(lib.history, visit(1));
    std::size_t passes = 0;
    {
        vp::ModelBinding& binding = lib.container->bindings.borrow_mut()->at(lib.bookmarks.store_id);
        // The wrapper replaces the binding's own function, so it keeps a copy of that function to
        // call. Because it queues the table again on each pass, the queue would never run dry by
        // itself.
        auto replace = binding.replace_from_rows;
        binding.replace_from_rows = [&, replace](std::span<const vp::Row> rows) {
            ++passes;
            lib.container->link_updates.borrow_mut()->push_back("bookmarks");
            return replace(rows);
        };
    }
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    EXPECT_EQ(passes, vp::kMaxRefreshPasses);
    // Reaching the limit is no error: the flush succeeds, and the request made by the last pass
    // stays queued.
    EXPECT_EQ(*lib.container->link_updates.borrow(), std::vector<std::string_view>{"bookmarks"});
}

}  // namespace
}  // namespace flush_test
