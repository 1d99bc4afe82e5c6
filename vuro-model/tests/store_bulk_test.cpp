/*
 * Changes many records at once, either by reconciling a store with a fresh reading or by plain
 * batch writes. The reconcile helper passes the batch, its keys and a snapshot of the store to
 * store_bulk_upsert, which appends unknown keys, rewrites differing records and removes snapshot
 * keys the batch lacks. These changes reach listeners one by one, whereas the batch writes report
 * nothing and move the revision at most once per call. Results are read back from the store, the
 * list `seen` and the wake counters.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "support.hpp"

namespace store_bulk_test {
namespace {

using namespace vuro;
using model_test::entry;
using model_test::history_store;
using model_test::on_fresh_thread;
using model_test::record_changes;
using model_test::WakeCounter;
using vuro::testing::Bookmark;
using vuro::testing::HistoryEntry;

// Reconciles `store` with `batch` the way the persistence layer does.
bool reconcile(const RecordStore<HistoryEntry>& store, std::vector<HistoryEntry> batch) {
    // Collect the keys before the batch is moved into `args`; afterwards `batch` no longer holds
    // the records.
    std::unordered_set<RecordKey> keys;
    for (const auto& r : batch) keys.insert(r.id);
    // `args` is passed as a named object because the upsert answers through its `changed` member,
    // which starts as false.
    BulkUpsert<HistoryEntry> args{std::move(batch), store_snapshot(store), store, false, std::move(keys)};
    store_bulk_upsert("database", args);
    return args.changed;
}

// Label and kind of each record, e.g. "external/1".
std::vector<std::string> summary(const std::vector<ChangeRecord>& records) {
    // In the expected strings below, 0 stands for an update, 1 for an insert and 2 for a removal.
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(std::string(r.label) + "/" + std::to_string(int(r.kind)));
    return out;
}

TEST(BulkUpsert, AnUnchangedReadingChangesNothing) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2)});
        auto seen = record_changes();
        // The batch lists the same records in the other order. Matching goes by key, so order
        // alone is no change.
        EXPECT_FALSE(reconcile(store, {entry(2), entry(1)}));
        EXPECT_TRUE(seen->empty());
        EXPECT_EQ(store_revision(store), 0u);
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{1, 2}));
    });
}

TEST(BulkUpsert, NewRecordsAreAppendedInBatchOrderEachWithAnInsertPair) {
    on_fresh_thread([] {
        const auto store = history_store();
        auto seen = record_changes();
        EXPECT_TRUE(reconcile(store, {entry(3), entry(1), entry(2)}));
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{3, 1, 2}));
        // Each insert is a mutation of its own: three records give revision 3 and three pairs of
        // change records.
        EXPECT_EQ(store_revision(store), 3u);
        ASSERT_EQ(seen->size(), 6u);
        const std::vector<RecordKey> order{3, 1, 2};
        for (std::size_t i = 0; i < 6; ++i) {
            const ChangeRecord& r = (*seen)[i];
            EXPECT_EQ(r.label, "external");
            EXPECT_EQ(r.kind, ChangeKind::Insert);
            EXPECT_EQ(r.origin, "database");
            // Even entries name the record, odd ones the whole collection: i = 2 carries order[1],
            // which is key 1, and i = 3 the collection key.
            EXPECT_EQ(r.path[1], i % 2 == 0 ? order[i / 2] : store_all_records_key);
        }
        // The "database" origin lasts only for the upsert; later edits on this thread must not
        // inherit it.
        EXPECT_EQ(store_tls_origin(), std::nullopt);
    });
}

TEST(BulkUpsert, AnEmptyReadingRemovesEverySnapshotKeyInSnapshotOrder) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2), entry(3)});
        auto seen = record_changes();
        // An empty batch means that no record exists any more, not that there is nothing to do.
        EXPECT_TRUE(reconcile(store, {}));
        EXPECT_EQ(store_len(store), 0u);
        ASSERT_EQ(seen->size(), 6u);
        EXPECT_EQ((*seen)[0].path[1], 1u);
        EXPECT_EQ((*seen)[2].path[1], 2u);
        EXPECT_EQ((*seen)[4].path[1], 3u);
        EXPECT_EQ(summary(*seen), std::vector<std::string>(6, "external/2"));
    });
}

TEST(BulkUpsert, AChangedRecordIsRewrittenInPlaceWithOneUpdatePerChangedField) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2, "old", 1), entry(3)});
        // Field slots hang below the record's slot, so that slot is needed before the counters can
        // subscribe.
        const RecordSlot record = store_record_signal_slot({store.store_slot, 2});
        WakeCounter title_wakes({record, store_field_id("title")});
        WakeCounter visits_wakes({record, store_field_id("visits")});
        WakeCounter url_wakes({record, store_field_id("url")});
        auto seen = record_changes();

        EXPECT_TRUE(reconcile(store, {entry(1), entry(2, "new", 5), entry(3)}));

        // Two fields differ but the record is written once, so the revision moves by one while two
        // changes are reported.
        EXPECT_EQ(store_revision(store), 1u);
        EXPECT_EQ(store_position_of(store, 2), 1u);
        EXPECT_EQ(store_row(store, 2), model_row_values(entry(2, "new", 5)));
        ASSERT_EQ(seen->size(), 2u) << "no record- or collection-level change";
        EXPECT_EQ(summary(*seen), (std::vector<std::string>{"title/0", "visits/0"}));
        EXPECT_EQ((*seen)[0].path, (std::vector<std::uint64_t>{store.store_id, 2, store_field_id("title")}));
        EXPECT_EQ((*seen)[1].path, (std::vector<std::uint64_t>{store.store_id, 2, store_field_id("visits")}));
        EXPECT_FALSE((*seen)[0].value_a);
        EXPECT_EQ(title_wakes.wakes(), 1);
        EXPECT_EQ(visits_wakes.wakes(), 1);
        EXPECT_EQ(url_wakes.wakes(), 0);
    });
}

TEST(BulkUpsert, TheStoreKeepsItsOrderNotTheBatchOrder) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2), entry(3)});
        auto seen = record_changes();
        // Keys 2 and 3 are unchanged and keep their places, 4 is appended, then 1 is removed:
        // 1,2,3 becomes 1,2,3,4 and finally 2,3,4.
        EXPECT_TRUE(reconcile(store, {entry(4), entry(3), entry(2)}));
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{2, 3, 4}));
        EXPECT_EQ(summary(*seen), (std::vector<std::string>{"external/1", "external/1", "external/2", "external/2"}))
            << "each change is reported right after its own write: inserts first, then removals";
    });
}

TEST(BatchWrites, PutAllReplacesInPlaceAppendsTheRestAndStaysSilent) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1, "a"), entry(2, "b")});
        auto seen = record_changes();
        // Key 2 is replaced at position 1 and key 3 goes to the end; both count as one step of the
        // revision.
        store_put_all(store, {entry(2, "B"), entry(3, "c")});
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{1, 2, 3}));
        EXPECT_EQ(store_row(store, 2), model_row_values(entry(2, "B")));
        EXPECT_EQ(store_revision(store), 1u);
        store_put_all(store, {});
        EXPECT_EQ(store_revision(store), 2u) << "an empty batch still counts";
        EXPECT_TRUE(seen->empty());
    });
}

TEST(BatchWrites, RemoveKeysCountsWhatWentAndMovesTheRevisionOnlyThen) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2), entry(3), entry(4)});
        auto seen = record_changes();
        EXPECT_EQ(store_remove_keys(store, std::vector<RecordKey>{}), 0u);
        EXPECT_EQ(store_remove_keys(store, std::vector<RecordKey>{8, 9}), 0u);
        EXPECT_EQ(store_revision(store), 0u);

        // 3 and the first 1 are removed, the repeated 1 and the absent 9 find nothing, so the
        // count is 2. Key 4 then moves from position 3 to 1.
        EXPECT_EQ(store_remove_keys(store, std::vector<RecordKey>{3, 1, 1, 9}), 2u);
        EXPECT_EQ(store_revision(store), 1u);
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{2, 4}));
        EXPECT_EQ(store_position_of(store, 4), 1u);
        EXPECT_TRUE(seen->empty());
    });
}

TEST(BatchWrites, ClearEmptiesWithoutMovingTheRevision) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2)});
        auto seen = record_changes();
        store_clear(store);
        EXPECT_EQ(store_len(store), 0u);
        EXPECT_EQ(store_position_of(store, 1), std::nullopt);
        // The revision alone therefore does not show that a store was emptied.
        EXPECT_EQ(store_revision(store), 0u);
        EXPECT_TRUE(seen->empty());
    });
}

}  // namespace
}  // namespace store_bulk_test
