/*
 * Applies the edits that an undo history replays: moves, insertions, removals and field writes
 * from type-erased values. Each returns whether it applied, and a refusal leaves the revision
 * alone. What does apply is reported like any other edit, so it reaches listeners and the history
 * again. The last test joins the parts: it records a removal inside a group, takes the change from
 * the finished step and feeds its values to the handlers registered under the store's id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace store_undo_test {
namespace {

using namespace vuro;
using model_test::bookmark;
using model_test::entry;
using model_test::history_store;
using model_test::on_fresh_thread;
using model_test::record_changes;
using vuro::testing::Bookmark;
using vuro::testing::HistoryEntry;

// Keys 1, 2, 3 at positions 0, 1, 2. The move cases take a new store each, so their expected
// orders do not build on one another.
RecordStore<Bookmark> abc_bookmarks() {
    return store_new(store_contents_new<Bookmark>({bookmark(1), bookmark(2), bookmark(3)}));
}

TEST(StoreMove, TheTargetIsTheIndexTheRecordEndsAt) {
    on_fresh_thread([] {
        struct Case {
            RecordKey key;
            std::uint64_t target;
            bool moved;
            std::vector<RecordKey> order;
            std::uint64_t from;
        };
        // The target counts in the list without the moved record: taking 1 out leaves 2,3, and
        // inserting at 2 gives 2,3,1. With three records the highest target is 2, so 3 is refused.
        // `from` matters only where the move happens.
        const std::vector<Case> cases{
            {1, 2, true, {2, 3, 1}, 0},  {3, 0, true, {3, 1, 2}, 2}, {2, 1, false, {1, 2, 3}, 0},  // its own index
            {1, 3, false, {1, 2, 3}, 0},                                                           // beyond the end
            {9, 0, false, {1, 2, 3}, 0},                                                           // no such record
        };
        // The positions checked at the end of the loop are carried only while recording.
        store_tls_set_recording(true);
        for (const Case& c : cases) {
            const auto store = abc_bookmarks();
            auto seen = record_changes();
            EXPECT_EQ(store_move(store, c.key, c.target), c.moved) << c.key << "->" << c.target;
            EXPECT_EQ(store_snapshot(store), c.order);
            // A move shifts each record between the old and the new place, so the index is checked
            // for the whole list and not just for the moved key.
            for (std::uint64_t p = 0; p < c.order.size(); ++p) EXPECT_EQ(store_position_of(store, c.order[p]), p);
            if (!c.moved) {
                EXPECT_TRUE(seen->empty());
                EXPECT_EQ(store_revision(store), 0u);
                continue;
            }
            ASSERT_EQ(seen->size(), 2u);
            const ChangeRecord& r = seen->front();
            EXPECT_EQ(r.label, "move");
            EXPECT_EQ(r.kind, ChangeKind::Move);
            EXPECT_EQ(*r.value_a.get<std::uint64_t>(), c.from);
            EXPECT_EQ(*r.value_b.get<std::uint64_t>(), c.target);
            seen->clear();
        }
    });
}

TEST(UndoInsert, InsertsInsideTheListOrAppendsAndRefusesOtherRecordTypes) {
    on_fresh_thread([] {
        const auto store = abc_bookmarks();
        auto seen = record_changes();
        store_tls_set_recording(true);

        // The steps give 1,4,2,3, then 5 at the end because 4 equals the length, then 6 at the end
        // for want of a position, and last another 1 in front.
        EXPECT_TRUE(store_undo_insert(store, 4, SharedValue::of(bookmark(4)), 1));
        EXPECT_TRUE(store_undo_insert(store, 5, SharedValue::of(bookmark(5)), 4));  // == len: appends
        EXPECT_TRUE(store_undo_insert(store, 6, SharedValue::of(bookmark(6)), std::nullopt));
        EXPECT_TRUE(store_undo_insert(store, 1, SharedValue::of(bookmark(1, 9)), 0));  // duplicates are not checked
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{1, 1, 4, 2, 3, 5, 6}));
        EXPECT_EQ(store_position_of(store, 2), 3u);
        // Key 1 is now at 0 and 1. The index keeps the last occurrence, so the older record still
        // owns the key although the other was inserted later.
        EXPECT_EQ(store_position_of(store, 1), 1u);
        EXPECT_EQ(*(*seen)[0].value_a.get<std::uint64_t>(), 1u);
        EXPECT_EQ((*seen)[0].label, "undo");

        const std::uint64_t revision = store_revision(store);
        // The value holds a HistoryEntry and this is a store of Bookmarks, so it is refused before
        // anything is written. The empty value on the next line fares the same.
        EXPECT_FALSE(store_undo_insert(store, 7, SharedValue::of(entry(7)), 0));
        EXPECT_FALSE(store_undo_insert(store, 7, SharedValue(), 0));
        EXPECT_EQ(store_revision(store), revision);
        EXPECT_EQ(store_len(store), 7u);
    });
}

TEST(UndoRemove, AnAbsentKeyIsStillAMutation) {
    on_fresh_thread([] {
        const auto store = abc_bookmarks();
        auto seen = record_changes();
        // Returns true although nothing is removed and counts towards the revision, unlike a move
        // or a field write, which refuse an absent key.
        EXPECT_TRUE(store_undo_remove(store, 9));
        EXPECT_TRUE(store_undo_remove(store, 2));
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{1, 3}));
        EXPECT_EQ(store_revision(store), 2u);
        ASSERT_EQ(seen->size(), 4u);
        EXPECT_EQ((*seen)[0].label, "undo");
        EXPECT_EQ((*seen)[0].kind, ChangeKind::Remove);
    });
}

TEST(UndoSetField, WritesOnlyAKnownFieldWithAValueOfExactlyItsType) {
    on_fresh_thread([] {
        struct Case {
            RecordKey key;
            std::string_view name;
            SharedValue value;
            bool written;
        };
        // Types must match exactly, with no conversion: visits is an int64, so an unsigned 8 is
        // refused although the number would fit.
        const std::vector<Case> cases{
            {1, "title", SharedValue::of(std::string("T")), true},
            {1, "visits", SharedValue::of(std::int64_t{8}), true},
            {1, "colour", SharedValue::of(std::string("red")), false},
            {1, "title", SharedValue::of(std::int64_t{1}), false},
            {1, "visits", SharedValue::of(std::uint64_t{8}), false},
            {9, "title", SharedValue::of(std::string("T")), false},
        };
        const auto store = history_store({entry(1)});
        auto seen = record_changes();
        std::uint64_t revision = 0;
        for (const Case& c : cases) {
            EXPECT_EQ(store_undo_set_field(store, c.key, c.name, c.value), c.written) << c.name;
            // Tracks the expected revision, so that a refused write that still counted would be
            // caught at its own case.
            revision += c.written ? 1 : 0;
            EXPECT_EQ(store_revision(store), revision);
        }
        const auto stored = store_get(store_record_ref(store, 1));
        EXPECT_EQ(stored->title, "T");
        EXPECT_EQ(stored->visits, 8);
        // Two of the six cases write, and a field write reports one change, not a pair.
        ASSERT_EQ(seen->size(), 2u);
        // The label is the field's name, as for a direct write, and not "undo".
        EXPECT_EQ((*seen)[0].label, "title");
        EXPECT_EQ((*seen)[0].path, (std::vector<std::uint64_t>{store.store_id, 1, store_field_id("title")}));
        EXPECT_FALSE((*seen)[0].value_a);
    });
}

TEST(UndoSetField, WritingTheIdLeavesTheIndexUnderTheOldKey) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2)});
        EXPECT_TRUE(store_undo_set_field(store, 1, "id", SharedValue::of(std::uint64_t{7})));
        // Positions come from the index, which a field write does not touch, while the snapshot
        // reads the ids in the records. That is why the two give different keys for the same
        // record.
        EXPECT_EQ(store_position_of(store, 1), 0u);
        EXPECT_EQ(store_position_of(store, 7), std::nullopt);
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{7, 2}));
    });
}

TEST(UndoHandlers, RegisteredHandlersReplayARecordedRemoval) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1), entry(2, "middle"), entry(3)});
        auto history = store_undo_history_new(10, [](std::string_view l) { return std::string(l); });
        store_register_undo(*history, store);
        store_register_undo(*history, store);  // replaces the first registration
        // Handlers are kept per store id, so registering the same store twice still leaves one
        // entry.
        EXPECT_EQ(history->handlers.borrow()->size(), 1u);

        {
            // Recording is not switched on by hand here; the removal made within the group carries
            // its record and position all the same.
            UndoGroup group = store_undo_group_begin(history, "edit");
            store_remove(store, "delete", ChangeKind::Remove, 2);
            store_undo_group_end(group);
        }
        // The front change is the record-level one, which holds the values. Both this and the
        // handlers are copied, so no borrow of the history stays open while the handlers run and
        // add to its pending list.
        const ChangeRecord removal = history->undo_steps.borrow()->back().changes.front();
        const UndoHandlers handlers = history->handlers.borrow()->at(removal.path[0]);

        // The removal supplies all the arguments: path[1] is key 2, value_a the removed record and
        // value_b its old position, 1.
        EXPECT_TRUE(handlers.insert(removal.path[1], removal.value_a, *removal.value_b.get<std::uint64_t>()));
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{1, 2, 3}));
        EXPECT_EQ(store_get(store_record_ref(store, 2))->title, "middle");
        // From 1,2,3 the move gives 2,1,3, the title is written in place, and removing 3 leaves
        // 2,1.
        EXPECT_TRUE(handlers.move(2, 0));
        EXPECT_TRUE(handlers.set_field(2, "title", SharedValue::of(std::string("first"))));
        EXPECT_TRUE(handlers.remove(3));
        EXPECT_EQ(store_snapshot(store), (std::vector<RecordKey>{2, 1}));

        // The replays are reported like first-hand edits and reach the history too.
        const auto pending = history->pending.borrow();
        // The views point into the pending records, so `pending` must stay borrowed while they are
        // compared.
        std::vector<std::string_view> replay_labels;
        for (const auto& r : *pending) replay_labels.push_back(r.label);
        // Insert, move and remove each leave a pair and the field write a single entry: 2 + 2 + 1
        // + 2 = 7.
        EXPECT_EQ(replay_labels,
                  (std::vector<std::string_view>{"undo", "undo", "move", "move", "title", "undo", "undo"}));
    });
}

}  // namespace
}  // namespace store_undo_test
