/*
 * Runs live queries against a real container and checks how record writes reach their ids,
 * version, change steps and errors. A write marks a query stale when it touches something the
 * query reads. A flush or a read of the ids then runs it again, and the version rises when the ids
 * change. Other cases cover failed runs, the in-memory fallback for folded text, loading records
 * by id, and the end of a query's signals.
 */
#include <gtest/gtest.h>

#include "library_fixture.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/live_query.hpp"
#include "vuro/persistence/live_query_refresh.hpp"

namespace live_query_test {
namespace {

using namespace persist_test;
namespace f = vuro::persist::filter;
using vp::DbErrorKind;
using Keys = std::vector<vuro::RecordKey>;

vp::QuerySpec newest_first(std::optional<std::uint64_t> limit = std::nullopt) {
    return {limit, {}, {{"last_visit", false, false}}};
}

HistoryEntry visited_at(std::uint64_t id, std::int64_t when) {
    HistoryEntry entry = visit(id);
    entry.last_visit = when;
    return entry;
}

TEST(LiveQuery, FollowsWritesWithVersionBumpsAndIdSteps) {
    Library lib;
    insert(lib.history, visited_at(1, 10));
    insert(lib.history, visited_at(2, 20));
    auto query = vp::live_query<HistoryEntry>(*lib.container, newest_first());  // its creation flushes
    EXPECT_EQ(vp::live_query_ids(*lib.container, *query), (Keys{2, 1}));
    EXPECT_EQ(query->version.get_untracked(), 1u);

    // The insert by itself just marks the query stale. The flush writes the row and reruns the
    // query, so the state is read here without asking for the ids again.
    insert(lib.history, visited_at(3, 30));
    EXPECT_TRUE(query->stale);
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    EXPECT_FALSE(query->stale);
    EXPECT_EQ(query->state.borrow()->ids, (Keys{3, 2, 1}));
    EXPECT_EQ(query->version.get_untracked(), 2u);

    // The new time 40 puts record 1 ahead of record 3, which has 30. Both writes are picked up by
    // one rerun.
    set_field(lib.history, 1, "last_visit", &HistoryEntry::last_visit, std::int64_t{40});
    remove(lib.history, 2);
    EXPECT_EQ(vp::live_query_ids(*lib.container, *query), (Keys{1, 3}));
    using Steps = std::vector<vp::IdChange>;
    // Steps pile up across the three runs because nothing takes them in between. Applied in order
    // they give [2], [2, 1], [3, 2, 1], [3, 1] and, with record 3 moved from position 0 to 1, [1,
    // 3].
    const Steps expected = {vp::IdInsert{0, 2}, vp::IdInsert{1, 1}, vp::IdInsert{0, 3}, vp::IdRemove{1, 2},
                            vp::IdMove{0, 1, 3}};
    EXPECT_EQ(std::get<Steps>(*query->pending_changes.borrow()), expected);

    // The query orders by last_visit and has no filter, so a title edit is not something it
    // depends on.
    set_title(lib.history, 1, "a title the query does not read");
    EXPECT_FALSE(query->stale);
    const std::uint64_t version = query->version.get_untracked();
    vp::persist_refresh_all(*lib.container);
    EXPECT_EQ(query->version.get_untracked(), version);  // same ids: no bump
}

TEST(LiveQuery, WithoutAutoFlushTheFirstRunLacksPendingEditsUntilTheNextFlush) {
    Library lib;
    lib.container->auto_flush = false;
    insert(lib.history, visit(1));
    auto query = vp::live_query<HistoryEntry>(*lib.container, newest_first());
    // The insert is still pending, so the run finds no row. It sets refresh_after_flush, and that
    // is how the next flush knows to bring in record 1.
    EXPECT_EQ(vp::live_query_ids(*lib.container, *query), Keys{});
    EXPECT_TRUE(query->refresh_after_flush);
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    EXPECT_EQ(vp::live_query_ids(*lib.container, *query), Keys{1});
}

TEST(LiveQuery, AFailedRunKeepsTheIdsAndReportsTheError) {
    Library lib;
    insert(lib.history, visit(1));
    auto query = vp::sql_live_query<HistoryEntry>(*lib.container, "SELECT id FROM history", {}, {"history"});
    EXPECT_EQ(vp::live_query_ids(*lib.container, *query), Keys{1});
    // Dropping the table underneath the query makes its next run fail in the driver.
    ASSERT_TRUE(vp::with_connection(*lib.container,
                                    [](vp::ConnectionBackend& c) { return c.execute_batch("DROP TABLE history"); }));
    vp::live_query_refresh(*lib.container, *query);
    auto failed = vp::live_query_ids(*lib.container, *query);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DbErrorKind::Driver);
    // The same failure shows in two places, as the error returned for the query and as text on the
    // container.
    EXPECT_EQ(lib.container->error_text.get_untracked(), failed.error().display());
    // The last good ids stay in the state, so a reader of the state does not see the list empty
    // out on an error.
    EXPECT_EQ(query->state.borrow()->ids, Keys{1});
}

TEST(LiveQuery, WithoutFoldingTheFallbackDecidesRowsInMemoryUpToTheLimit) {
    Library lib;
    for (std::uint64_t id = 1; id <= 6; ++id) {
        HistoryEntry entry = visited_at(id, static_cast<std::int64_t>(id));
        entry.title = id == 4 ? "other" : "Straße " + std::to_string(id);
        insert(lib.history, entry);
    }
    lib.container->query_context_flag = false;  // the connection has no vuro_fold
    vp::QuerySpec spec = newest_first(3);
    spec = vp::query_spec_add_filter(std::move(spec),
                                     vp::FilterExpr{f::Text{vp::TextTest::ContainsFolded, "STRA", "title"}});
    spec = vp::query_spec_add_filter(std::move(spec),
                                     vp::FilterExpr{f::Text{vp::TextTest::StartsWithFolded, "straße", "title"}});
    auto query = vp::live_query<HistoryEntry>(*lib.container, std::move(spec));
    // Newest first, the rows come as 6, 5, 4, 3. Record 4 is titled "other" and fails both tests,
    // so the limit of 3 must count matches and not rows read. Cutting to three rows before
    // filtering would give just 6 and 5.
    EXPECT_EQ(vp::live_query_ids(*lib.container, *query), (Keys{6, 5, 3}));
}

TEST(LiveQuery, RecordsComeInIdOrderAndSkipRowsThatAreGone) {
    Library lib;
    for (std::uint64_t id = 1; id <= 3; ++id) insert(lib.history, visited_at(id, static_cast<std::int64_t>(id)));
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    // Emptying the store means the records below have to be loaded from the database.
    lib.container->bindings.borrow()->at(lib.history.store_id).clear_store();
    auto query = vp::live_query<HistoryEntry>(*lib.container, newest_first());
    auto records = vp::live_query_records<HistoryEntry>(*lib.container, *query);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (std::vector<HistoryEntry>{visited_at(3, 3), visited_at(2, 2), visited_at(1, 1)}));

    // The store is emptied again before the row is deleted behind the container's back, so record
    // 2 can no longer come from memory.
    lib.container->bindings.borrow()->at(lib.history.store_id).clear_store();
    ASSERT_TRUE(vp::with_connection(
        *lib.container, [](vp::ConnectionBackend& c) { return c.execute_batch("DELETE FROM history WHERE id = 2"); }));
    records = vp::live_query_records<HistoryEntry>(*lib.container, *query);  // ids still [3, 2, 1]
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (std::vector<HistoryEntry>{visited_at(3, 3), visited_at(1, 1)}));
    auto one = vp::record_ref<HistoryEntry>(*lib.container, 1);
    ASSERT_TRUE(one && *one);
    EXPECT_EQ(vuro::store_get(**one), visited_at(1, 1));
    // A missing row is a success holding no value. The outer result is kept for failures.
    auto gone = vp::record_ref<HistoryEntry>(*lib.container, 2);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->has_value());
}

TEST(LiveQuery, ItsSignalsGoWithIt) {
    Library lib;
    // Declared outside the inner scope so that these handles outlive the query whose signals they
    // name.
    vuro::Signal<std::uint64_t> version;
    vuro::Signal<std::optional<vp::DbError>> error;
    {
        auto query = vp::live_query<HistoryEntry>(*lib.container, newest_first());
        version = query->version;
        error = query->error;
        // Creating the query does not count as a run; the version stays 0 until the ids are first
        // computed.
        EXPECT_EQ(version.try_get(), 0u);
    }
    // A handle left over from a destroyed query reads as empty instead of giving its last value.
    EXPECT_EQ(version.try_get(), std::nullopt);
    EXPECT_FALSE(error.try_get().has_value());
    insert(lib.history, visit(1));
    EXPECT_TRUE(vp::persist_container_flush(*lib.container));  // no query left to refresh
    EXPECT_TRUE(lib.container->live_queries.borrow()->empty());
}

}  // namespace
}  // namespace live_query_test
