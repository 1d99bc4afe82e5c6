/*
 * Reads stores in the ways callers do and compares what record types supply as columns, row values
 * and keys. Store tests build their contents, wrap them with store_new or history_store, then ask
 * for length, order, position and rows. Positions come from an index beside the record list, so
 * several tests check that the two agree. The remaining tests need no store and pin table layouts,
 * field ids and the comparison of row values.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "support.hpp"

namespace record_store_test {
namespace {

using namespace vuro;
using model_test::entry;
using model_test::history_store;
using model_test::on_fresh_thread;
using vuro::testing::Bookmark;
using vuro::testing::HistoryEntry;

TEST(RecordStore, AnEmptyStoreReadsAsEmpty) {
    on_fresh_thread([] {
        const auto store = history_store();
        EXPECT_EQ(store_len(store), 0u);
        EXPECT_TRUE(store_snapshot(store).empty());
        EXPECT_TRUE(store_rows(store).empty());
        EXPECT_EQ(store_position_of(store, 0), std::nullopt);
        EXPECT_EQ(store_row(store, 1), std::nullopt);
        EXPECT_EQ(store_revision(store), 0u);
    });
}

TEST(RecordStore, StoresOfBothTypesDrawIdsFromOneCounterAndGetAStoreSlot) {
    on_fresh_thread([] {
        const auto first = history_store();
        const auto second = store_new(store_contents_new<Bookmark>({}));
        EXPECT_NE(first.store_id, 0u);
        // Holds only while nothing else draws an id between the two lines above.
        EXPECT_EQ(second.store_id, first.store_id + 1);
        // A store's slot is filed under a null parent with the store id as its key, so the id
        // alone is enough to find it again.
        EXPECT_EQ(store_find_slot({RecordSlot::null(), second.store_id}), second.store_slot);
        EXPECT_TRUE(store_slot_entry(second.store_slot)->is_store);
        EXPECT_EQ(first, RecordStore<HistoryEntry>(first)) << "copies denote the same store";
    });
}

TEST(RecordStore, ReadsFollowInsertionOrderAndTheLastDuplicateOwnsTheKey) {
    on_fresh_thread([] {
        // Key 5 sits at positions 0 and 2. Both records stay in the list, but the index keeps the
        // later one, so lookups by key give "c" while the first listed row is "a".
        const auto store = history_store({entry(5, "a"), entry(3, "b"), entry(5, "c")});
        EXPECT_EQ(store_len(store), 3u);
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{5, 3, 5}));
        EXPECT_EQ(store_position_of(store, 5), 2u);
        EXPECT_EQ(store_position_of(store, 3), 1u);

        const auto rows = store_rows(store);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].first, 5u);
        EXPECT_EQ(rows[0].second, model_row_values(entry(5, "a")));
        EXPECT_EQ(store_row(store, 5), model_row_values(entry(5, "c")));
    });
}

TEST(RecordStore, RemoveByKeyClosesUpAndRemapsEveryRemainingKey) {
    on_fresh_thread([] {
        // Works on bare contents, before a store and its lock exist around them.
        auto contents = store_contents_new<HistoryEntry>({entry(1), entry(2), entry(3), entry(4)});
        EXPECT_EQ(store_remove_by_key(contents, 9), std::nullopt);
        EXPECT_EQ(contents.records.size(), 4u);

        const auto removed = store_remove_by_key(contents, 2);
        ASSERT_TRUE(removed.has_value());
        EXPECT_EQ(removed->id, 2u);
        ASSERT_EQ(contents.records.size(), 3u);
        EXPECT_EQ(contents.id_index.size(), 3u);
        // Taking out position 1 moves key 3 from 2 to 1 and key 4 from 3 to 2. Without that
        // remapping a lookup would land on the neighbouring record or past the end.
        EXPECT_EQ(contents.id_index.at(1), 0u);
        EXPECT_EQ(contents.id_index.at(3), 1u);
        EXPECT_EQ(contents.id_index.at(4), 2u);
        // The entries were corrected within the call itself, so no rebuild is left pending.
        EXPECT_FALSE(contents.index_stale);

        // The contents move into the store here; checks on `contents` have to come before this
        // line.
        const auto store = store_new(std::move(contents));
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{1, 3, 4}));
    });
}

TEST(RecordStore, ReadsFromOtherThreadsSeeTheSameRecords) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2)});
        std::uint64_t len = 0;
        // join() makes the other thread's write to `len` visible before it is compared.
        std::thread([&] { len = store_len(store); }).join();
        EXPECT_EQ(len, 2u);
    });
}

TEST(LibraryRecords, HistoryEntriesKeepTheirTableAndColumns) {
    using T = ModelTraits<HistoryEntry>;
    EXPECT_EQ(T::table, "history");
    // Compared element by element, so the order of the columns counts as well as their content.
    const std::vector<FieldDescriptor> expected{
        {"id", "id", 0, 1, 0, 0},
        {"url", "url", 2, 1, 1, 0},
        {"title", "title", 2, 1, 0, 0},
        {"visits", "visits", 0, 1, 0, 0},
        {"typed", "typed", 0, 1, 0, 0},
        {"last_visit", "last_visit", 0, 1, 0, 1},
        {"first_visit", "first_visit", 0, 1, 0, 0},
    };
    EXPECT_EQ(std::vector<FieldDescriptor>(T::fields.begin(), T::fields.end()), expected);

    const HistoryEntry e{7, "https://a.test/", "A", 3, 1, 2000, 1000};
    // Seven values for seven descriptors, in the same order: position i of a row belongs to column
    // i of the table above.
    EXPECT_EQ(model_row_values(e),
              (std::vector<SqlValue>{SqlValue::integer(7), SqlValue::text("https://a.test/"), SqlValue::text("A"),
                                     SqlValue::integer(3), SqlValue::integer(1), SqlValue::integer(2000),
                                     SqlValue::integer(1000)}));
    // An integer id serves as the record key as it is, without interning.
    EXPECT_EQ(model_record_key(e), 7u);
    // The id is computed from the name alone. Field ids appear in change paths and as slot keys,
    // so the literal catches any change to that computation.
    EXPECT_EQ(store_field_id("visits"), 0x41b28a3c592e98bdull);
}

TEST(LibraryRecords, BookmarksKeepTheirTableAndColumns) {
    using T = ModelTraits<Bookmark>;
    EXPECT_EQ(T::table, "bookmarks");
    const std::vector<FieldDescriptor> expected{
        {"id", "id", 0, 1, 0, 0},       {"url", "url", 2, 1, 0, 1},
        {"title", "title", 2, 1, 0, 0}, {"position", "position", 0, 1, 0, 1},
        {"added", "added", 0, 1, 0, 0},
    };
    EXPECT_EQ(std::vector<FieldDescriptor>(T::fields.begin(), T::fields.end()), expected);

    // The title is empty on purpose: it must come out as an empty text value, not as Null.
    const Bookmark b{9, "https://b.test/", "", 4, 5};
    EXPECT_EQ(model_row_values(b),
              (std::vector<SqlValue>{SqlValue::integer(9), SqlValue::text("https://b.test/"), SqlValue::text(""),
                                     SqlValue::integer(4), SqlValue::integer(5)}));
    EXPECT_EQ(store_field_id("position"), 0xad36d326fca1d74aull);
}

TEST(SqlValues, RowValuesDifferByKindAndValue) {
    // Reals follow the usual floating-point comparison: 0.0 equals -0.0, while NaN is unequal even
    // to itself, so a NaN column counts as different at each comparison.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        SqlValue a, b;
        bool differ;
    };
    const std::vector<Case> cases{
        {SqlValue::null(), SqlValue::null(), false},
        {SqlValue::integer(1), SqlValue::real(1.0), true},
        {SqlValue::real(0.0), SqlValue::real(-0.0), false},
        {SqlValue::real(nan), SqlValue::real(nan), true},
        {SqlValue::text("ab"), SqlValue::blob({'a', 'b'}), true},
        {SqlValue::text("ab"), SqlValue::text("ab"), false},
        {SqlValue::integer(2), SqlValue::integer(3), true},
    };
    for (const Case& c : cases) {
        // One-column rows, so index 0 below picks the value under test on both sides.
        const std::vector<SqlValue> left{c.a};
        const std::vector<SqlValue> right{c.b};
        EXPECT_EQ(row_values_differ(left, right, 0), c.differ) << int(c.a.kind()) << " vs " << int(c.b.kind());
    }
    const std::vector<SqlValue> one_null{SqlValue::null()};
    EXPECT_FALSE(row_values_differ(one_null, {}, 0)) << "past the end reads as Null";
    // A missing column equals Null but not integer 0, so a shorter row still differs from one that
    // stores a zero.
    EXPECT_TRUE(row_values_differ(std::vector<SqlValue>{SqlValue::integer(0)}, {}, 0));
}

}  // namespace
}  // namespace record_store_test
