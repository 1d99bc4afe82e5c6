/*
 * Follows single writes from the change in the store to what listeners and subscribed slots get to
 * see. A whole-record write reports the record and then the collection, while a field write
 * reports one change whose path ends in the field id. Changes carry values only while recording is
 * switched on for the thread, a switch the bodies set without resetting, so they run through
 * on_fresh_thread. Subscriptions and references are set up before the write, and counts and
 * revision are compared after it. The final test stops inside a write and checks that the poisoned
 * lock halts later uses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support.hpp"

namespace store_mutation_test {
namespace {

using namespace vuro;
using model_test::entry;
using model_test::history_store;
using model_test::on_fresh_thread;
using model_test::record_changes;
using model_test::stop_text;
using model_test::WakeCounter;
using vuro::testing::Bookmark;
using vuro::testing::HistoryEntry;

// Computed at compile time from the names, and used below both in expected paths and as slot keys.
constexpr std::uint64_t kVisits = store_field_id("visits");
constexpr std::uint64_t kTitle = store_field_id("title");

TEST(StoreMutation, OneMutationReportsTheRecordThenTheCollectionAfterTheStoreChanged) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1)});
        // What a listener sees of the store when it is called.
        struct Seen {
            std::uint64_t len, revision;
        };
        // The listener holds references to this vector and to the store, so both must outlive
        // every write made below.
        std::vector<Seen> seen_state;
        auto seen = record_changes();
        // Reads the store from inside the notification, so it depends on the write having released
        // the store's lock before listeners are called.
        store_register_listener(store_next_listener_token(), [&](const ChangeRecord&) {
            seen_state.push_back({store_len(store), store_revision(store)});
        });

        store_insert(store, "create", ChangeKind::Insert, 2, entry(2));
        store_remove(store, "delete", ChangeKind::Remove, 1);

        ASSERT_EQ(seen->size(), 4u);
        const std::uint64_t id = store.store_id;
        const std::vector<std::vector<std::uint64_t>> paths{
            {id, 2}, {id, store_all_records_key}, {id, 1}, {id, store_all_records_key}};
        // Entries 0 and 1 belong to the insert, 2 and 3 to the removal.
        for (std::size_t i = 0; i < 4; ++i) {
            const ChangeRecord& r = (*seen)[i];
            EXPECT_EQ(r.path, paths[i]);
            EXPECT_EQ(r.label, i < 2 ? "create" : "delete");
            EXPECT_EQ(r.kind, i < 2 ? ChangeKind::Insert : ChangeKind::Remove);
            EXPECT_FALSE(r.value_a) << "tracking is off";
            EXPECT_FALSE(r.value_b);
            EXPECT_EQ(r.origin, std::nullopt);
        }
        ASSERT_EQ(seen_state.size(), 4u);
        // Indexes 0 and 2 are the record-level calls. The insert is already visible as length 2 at
        // revision 1, the removal as length 1 at revision 2, so each mutation counts once although
        // it reports twice.
        EXPECT_EQ(seen_state[0].len, 2u);
        EXPECT_EQ(seen_state[0].revision, 1u);
        EXPECT_EQ(seen_state[2].len, 1u);
        EXPECT_EQ(seen_state[2].revision, 2u);
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{2}));
    });
}

TEST(StoreMutation, WhileTrackingTheRecordLevelChangeCarriesItsValues) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2)});
        auto seen = record_changes();
        // Without this switch the changes below would arrive with empty values.
        store_tls_set_recording(true);

        store_insert(store, "create", ChangeKind::Insert, 3, entry(3, "new"));
        store_remove(store, "delete", ChangeKind::Remove, 1);
        store_insert(store, "create", ChangeKind::Insert, 2, entry(2, "again"));

        ASSERT_EQ(seen->size(), 6u);
        const ChangeRecord& insert = (*seen)[0];
        // For an insert, value_a is the position and value_b the new record. Two records were
        // there before, so the position is 2.
        EXPECT_EQ(*insert.value_a.get<std::uint64_t>(), 2u);
        EXPECT_EQ(insert.value_b.get<HistoryEntry>()->title, "new");
        EXPECT_FALSE((*seen)[1].value_a) << "collection-level records carry nothing";

        const ChangeRecord& remove = (*seen)[2];
        // A removal swaps the roles: value_a is the record that went and value_b the position it
        // had, which is what is needed to put it back.
        EXPECT_EQ(remove.value_a.get<HistoryEntry>()->id, 1u);
        EXPECT_EQ(*remove.value_b.get<std::uint64_t>(), 0u);

        // A second record with a present id: the index follows the new one, the scan finds the old one.
        const ChangeRecord& duplicate = (*seen)[4];
        // The list is 2,3,2 by now. The reported position is that of the first match, 0, while
        // store_position_of answers 2 from the index.
        EXPECT_EQ(*duplicate.value_a.get<std::uint64_t>(), 0u);
        EXPECT_EQ(duplicate.value_b.get<HistoryEntry>()->title, "again");
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{2, 3, 2}));
        EXPECT_EQ(store_position_of(store, 2), 2u);
    });
}

TEST(StoreMutation, RemovingAnAbsentKeyStillCountsAsAMutation) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1)});
        // A slot can be watched for a key that has no record yet.
        WakeCounter record_wakes({store.store_slot, 9});
        WakeCounter all_wakes({store.store_slot, store_all_records_key});
        auto seen = record_changes();
        store_tls_set_recording(true);

        store_remove(store, "delete", ChangeKind::Remove, 9);

        EXPECT_EQ(store_len(store), 1u);
        EXPECT_EQ(store_revision(store), 1u);
        ASSERT_EQ(seen->size(), 2u);
        EXPECT_EQ((*seen)[0].kind, ChangeKind::Remove);
        // Recording is on, but nothing was removed, so there is no record or position to carry.
        EXPECT_FALSE((*seen)[0].value_a);
        EXPECT_FALSE((*seen)[0].value_b);
        EXPECT_EQ(record_wakes.wakes(), 1);
        EXPECT_EQ(all_wakes.wakes(), 1);
    });
}

TEST(StoreMutation, AStepThatMarksTheIndexStaleLeavesItRebuilt) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2)});
        // The step edits the contents directly. Inserting at the front shifts every existing
        // position, so it sets index_stale and leaves the index to be rebuilt instead of
        // correcting each entry.
        store_mutate(store, "undo", ChangeKind::Insert, 3, [](StoreContents<HistoryEntry>& c) {
            c.records.insert(c.records.begin(), entry(3));
            c.records.push_back(entry(1));
            c.index_stale = true;
        });
        // The list is now 3,1,2,1. Key 3 is at 0 and key 2 at 2, and of the two records with key 1
        // the later one, at 3, owns the entry.
        EXPECT_EQ(store_position_of(store, 3), 0u);
        EXPECT_EQ(store_position_of(store, 2), 2u);
        EXPECT_EQ(store_position_of(store, 1), 3u) << "the last record with the key";
        // Looks at the flag itself: once it is down, lookups can use the index as it stands.
        EXPECT_FALSE(store.shared->lock.lock_ignoring_poison()->index_stale);
    });
}

TEST(FieldWrites, WriteAndReportEvenAnEqualValueButNeverAnAbsentRecord) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1, "t", 4)});
        auto seen = record_changes();
        store_tls_set_recording(true);
        // References name the record by store and key instead of holding it, so they can outlive
        // it, as the end of this test shows.
        const auto record = store_record_ref(store, 1);
        const auto visits = store_field_ref(record, "visits", &HistoryEntry::visits);
        WakeCounter field_wakes({record.slot, kVisits});

        // The stored value is 4 already; writes are not compared with it first, so this one is
        // still counted, reported and woken for.
        store_set_field(visits, std::int64_t{4});
        ASSERT_EQ(seen->size(), 1u);
        const ChangeRecord& r = seen->front();
        EXPECT_EQ(r.path, (std::vector<std::uint64_t>{store.store_id, 1, kVisits}));
        EXPECT_EQ(r.label, "visits");
        EXPECT_EQ(r.kind, ChangeKind::Update);
        EXPECT_EQ(*r.value_a.get<std::int64_t>(), 4);
        EXPECT_EQ(*r.value_b.get<std::int64_t>(), 4);
        EXPECT_EQ(store_revision(store), 1u);
        EXPECT_EQ(field_wakes.wakes(), 1);

        const auto title = store_field_ref(record, "title", &HistoryEntry::title);
        store_set_field(title, std::string("renamed"));
        // value_a is the value before the write and value_b the one after it.
        EXPECT_EQ(*seen->back().value_a.get<std::string>(), "t");
        EXPECT_EQ(store_get(record)->title, "renamed");

        // A stale reference: the record is gone.
        store_remove(store, "delete", ChangeKind::Remove, 1);
        const std::size_t before = seen->size();
        store_set_field(visits, std::int64_t{9});
        EXPECT_EQ(seen->size(), before);
        // Two field writes and the removal make three; the write through the stale reference adds
        // nothing.
        EXPECT_EQ(store_revision(store), 3u);
        EXPECT_EQ(field_wakes.wakes(), 1);
        EXPECT_EQ(store_get(record), std::nullopt);
    });
}

TEST(FieldWrites, SuppressedOrUnheardWritesBuildNoRecordButStillWake) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1)});
        const auto title = store_field_ref(store_record_ref(store, 1), "title", &HistoryEntry::title);
        // Watches the record's slot, not the field's, since a field write wakes both.
        WakeCounter record_wakes({store.store_slot, 1});

        store_set_field(title, std::string("no listener"));
        EXPECT_EQ(record_wakes.wakes(), 1);

        auto seen = record_changes();
        // Suppression keeps the change from listeners only. The write itself, the revision and the
        // wakes go on as usual.
        store_tls_set_suppressed(true);
        store_set_field(title, std::string("suppressed"));
        EXPECT_TRUE(seen->empty());
        EXPECT_EQ(record_wakes.wakes(), 2);
        EXPECT_EQ(store_revision(store), 2u);
    });
}

TEST(FieldWrites, AStaleTrackerFallsBackToTheRecordSlotThenToANewOne) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1)});
        auto record = store_record_ref(store, 1);
        auto field = store_field_ref(record, "title", &HistoryEntry::title);
        // Subscribes to the title below the record's real slot; both broken references must still
        // reach this counter.
        WakeCounter via_record_slot({record.slot, kTitle});

        // No slot matches this parent, so the write has to go by the record's slot held in the
        // same reference.
        field.tracker.parent = RecordSlot{999, 0};
        store_set_field(field, std::string("a"));
        EXPECT_EQ(via_record_slot.wakes(), 1);

        // Now the record's slot is stale too: the index is right but the generation is not. What
        // remains is to look the slot up by store slot and key.
        field.record.slot = RecordSlot{record.slot.index, 7};  // another generation
        store_set_field(field, std::string("b"));
        EXPECT_EQ(via_record_slot.wakes(), 2) << "the slot found for (store slot, key) is the record's";
    });
}

TEST(Poisoning, AStopInsideAWritePoisonsTheStoreForEveryLaterUse) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2)});
        auto seen = record_changes();
        // The panic is thrown while store_mutate holds the store's lock, which poisons it.
        EXPECT_EQ(stop_text([&] {
                      store_mutate(store, "create", ChangeKind::Insert, 3,
                                   [](StoreContents<HistoryEntry>&) { panic("write failed"); });
                  }),
                  "write failed");
        EXPECT_TRUE(seen->empty()) << "the stopped mutation reports nothing";
        // The stop came before the mutation was counted.
        EXPECT_EQ(store_revision(store), 0u);

        // Making references still works on a poisoned store; the stop comes when they are used.
        const auto record = store_record_ref(store, 1);
        // Each entry runs against the same poisoned store. Reads, writes and undo operations are
        // all here, and even calls that would change nothing, such as moving key 1 to an index,
        // must stop at the lock.
        const std::vector<std::function<void()>> uses{
            [&] { store_len(store); },
            [&] { store_snapshot(store); },
            [&] { store_rows(store); },
            [&] { store_row(store, 1); },
            [&] { store_position_of(store, 1); },
            [&] { store_get(record); },
            [&] { store_insert(store, "create", ChangeKind::Insert, 4, entry(4)); },
            [&] { store_remove(store, "delete", ChangeKind::Remove, 1); },
            [&] { store_set_field(store_field_ref(record, "visits", &HistoryEntry::visits), std::int64_t{1}); },
            [&] { store_put_all(store, {entry(5)}); },
            [&] { store_remove_keys(store, std::vector<RecordKey>{1}); },
            [&] { store_move(store, 1, 1); },
            [&] { store_undo_set_field(store, 1, "title", SharedValue::of(std::string("x"))); },
            [&] {
                // The snapshot {1, 2} is written out by hand, because store_snapshot would stop
                // first and the upsert would not be reached.
                BulkUpsert<HistoryEntry> args{{entry(1)}, {1, 2}, store, false, {1}};
                store_bulk_upsert("database", args);
            },
        };
        for (std::size_t i = 0; i < uses.size(); ++i) {
            EXPECT_EQ(stop_text(uses[i]), "store poisoned") << "use " << i;
        }
        EXPECT_TRUE(seen->empty());
        EXPECT_EQ(store_tls_origin(), std::nullopt) << "the upsert put the origin back";

        // Clearing proceeds; the store stays poisoned.
        store_clear(store);
        // The check has to ignore the poison as well, since the usual reads would stop.
        EXPECT_TRUE(store.shared->lock.lock_ignoring_poison()->records.empty());
        EXPECT_EQ(stop_text([&] { store_len(store); }), "store poisoned");
    });
}

}  // namespace
}  // namespace store_mutation_test
