/*
 * Pins down how the in-memory store of the history model is filled and trimmed. Three tests put
 * rows into the store through its binding, call trim_rows, then compare the keys left and the trim
 * threshold recorded for that store. The last two read rows from the database by key instead, and
 * check which SQL runs and what a failure leaves behind. Each test builds its own Library, which
 * carries the container, the history store and the list of traced statements.
 */
#include <gtest/gtest.h>

#include "library_fixture.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/row_cache.hpp"

namespace row_cache_test {
namespace {

using namespace persist_test;

vp::Row history_row(std::int64_t id) { return vuro::model_row_values(visit(static_cast<std::uint64_t>(id))); }

// The borrow ends with the return statement while the reference lives on, so callers use it within
// the same expression.
const vp::ModelBinding& history_binding(Library& lib) {
    return lib.container->bindings.borrow()->at(lib.history.store_id);
}

// Both ends are included, so 1 to 10 caches ten rows. ASSERT_TRUE needs a void function, and when
// it fails it leaves only this helper: the calling test goes on.
void cache_history(Library& lib, std::int64_t from, std::int64_t to) {
    std::vector<vp::Row> rows;
    for (std::int64_t id = from; id <= to; ++id) rows.push_back(history_row(id));
    ASSERT_TRUE(history_binding(lib).cache_rows(rows));
}

// A trim that stops at its threshold check records no entry, so look one up only after a trim that
// went through.
std::uint64_t threshold(Library& lib) { return lib.container->trim_thresholds.borrow()->at(lib.history.store_id); }

// A limit of 2048 allows a slack of 2048 / 8 = 256, so 2304 rows sit exactly at the threshold and
// stay. Row 2305 passes it, and the trim then removes 2305 - 2048 = 257 rows, not just the one
// above the threshold.
TEST(RowCache, AStoreGrowsByTheSlackThenTrimsBackToTheLimit) {
    Library lib;
    vp::set_row_cache_limit(*lib.container, 2048);
    cache_history(lib, 1, 2304);
    vp::trim_rows(*lib.container, lib.history.store_id, {}, false);
    EXPECT_EQ(vuro::store_len(lib.history), 2304u);
    cache_history(lib, 2305, 2305);
    vp::trim_rows(*lib.container, lib.history.store_id, {}, false);
    EXPECT_EQ(vuro::store_len(lib.history), 2048u);
    EXPECT_EQ(vuro::store_snapshot(lib.history).front(), 258u);  // the first 257 in store order went
    EXPECT_EQ(threshold(lib), 2048u + 256u);
}

TEST(RowCache, TrimmingKeepsPendingTrackedPinnedAndProtectedRecords) {
    Library lib;
    cache_history(lib, 1, 10);
    set_title(lib.history, 1, "pending");
    const vuro::RecordSlot shown = vuro::store_record_signal_slot({lib.history.store_slot, 2});
    vuro::store_slot_use_begin(shown);
    vuro::store_pin_record({lib.history.store_slot, 3});
    const vuro::RecordKey loaded[] = {4};
    // Set directly because set_row_cache_limit trims on its own, as its call further down shows.
    // The trim below passes true since ten rows would not pass the threshold check.
    lib.container->row_cache_limit = 1;
    vp::trim_rows(*lib.container, lib.history.store_id, loaded, true);
    EXPECT_EQ(vuro::store_snapshot(lib.history), (std::vector<vuro::RecordKey>{1, 2, 3, 4}));
    EXPECT_EQ(threshold(lib), 4u + 1u);  // max(L, left) + max(left / 8, no slack, 1)

    vuro::store_slot_use_end(shown);
    vuro::store_unpin_record({lib.history.store_slot, 3});
    // A limit of 0 becomes 1. With the slot use and the pin released and no protected keys passed,
    // only record 1 is still held, by its pending title.
    vp::set_row_cache_limit(*lib.container, 0);
    EXPECT_EQ(lib.container->row_cache_limit, 1u);
    // Three over the limit go; the pending one stays and fills it.
    EXPECT_EQ(vuro::store_snapshot(lib.history), std::vector<vuro::RecordKey>{1});
}

TEST(RowCache, AModelWaitingForARewriteIsNotTrimmed) {
    Library lib;
    cache_history(lib, 1, 10);
    lib.container->pending.borrow_mut()->rewrite_models.push_back(lib.history.store_id);
    lib.container->row_cache_limit = 2;
    vp::trim_rows(*lib.container, lib.history.store_id, {}, false);  // threshold 2 + 64 not passed
    EXPECT_FALSE(lib.container->trim_thresholds.borrow()->contains(lib.history.store_id));
    // With true the threshold check is skipped, yet the waiting rewrite keeps all ten rows. The
    // new threshold is 10 + max(10 / 8, 1) = 11.
    vp::trim_rows(*lib.container, lib.history.store_id, {}, true);
    EXPECT_EQ(vuro::store_len(lib.history), 10u);
    EXPECT_EQ(threshold(lib), 10u + 1u);
}

TEST(RowCache, LoadingReadsMissingKeysInChunksOf450) {
    Library lib;
    for (std::uint64_t id = 1; id <= 1000; ++id) insert(lib.history, visit(id));
    insert(lib.history, visit(1001));
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    // The flush has to come first: the load below can only find rows that reached the file before
    // the store was emptied.
    history_binding(lib).clear_store();
    cache_history(lib, 1000, 1000);  // held: costs nothing
    remove(lib.history, 1000);       // pending delete of a held row
    std::vector<vuro::RecordKey> keys;
    for (vuro::RecordKey key = 1; key <= 1001; ++key) keys.push_back(key);
    lib.traced.clear();
    // Of the 1001 keys, key 1000 is skipped for its pending delete, which leaves 1000 keys to read
    // as 450 + 450 + 100.
    ASSERT_TRUE(vp::load_rows(*lib.container, lib.history.store_id, keys));
    std::vector<std::size_t> chunk_sizes;
    for (const std::string& sql : lib.traced)
        chunk_sizes.push_back(static_cast<std::size_t>(std::ranges::count(sql, '?')));
    EXPECT_EQ(chunk_sizes, (std::vector<std::size_t>{450, 450, 100}));
    EXPECT_EQ(vuro::store_len(lib.history), 1000u);
    EXPECT_FALSE(vuro::store_position_of(lib.history, 1000));

    lib.traced.clear();
    // By now each key is either held or waiting for its delete, so the second load runs no SQL.
    ASSERT_TRUE(vp::load_rows(*lib.container, lib.history.store_id, keys));
    EXPECT_TRUE(lib.traced.empty());
}

TEST(RowCache, AFailingLoadLeavesTheStoreAsItWas) {
    Library lib;
    ASSERT_TRUE(vp::with_connection(*lib.container,
                                    [](vp::ConnectionBackend& c) { return c.execute_batch("DROP TABLE history"); }));
    const vuro::RecordKey keys[] = {1, 2};
    auto loaded = vp::load_rows(*lib.container, lib.history.store_id, keys);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind, vp::DbErrorKind::Driver);
    EXPECT_EQ(vuro::store_len(lib.history), 0u);
}

}  // namespace
}  // namespace row_cache_test
