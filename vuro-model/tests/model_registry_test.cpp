/*
 * Exercises the thread's slot table, path notifications, listeners, capture list, recorder count
 * and origin scopes. Each test runs its body through `on_fresh_thread`, because the registry
 * belongs to a thread and the expected slot indexes and tokens hold only for a new one. Most
 * bodies build a small tree of store, record and field keys or register listeners, emit changes,
 * and compare what arrived.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace model_registry_test {
namespace {

using namespace vuro;
using model_test::on_fresh_thread;
using model_test::record_changes;
using model_test::stop_text;
using model_test::WakeCounter;

TEST(ModelRegistry, AFreshRegistryStartsQuiet) {
    on_fresh_thread([] {
        EXPECT_TRUE(store_record_slot_alive(RecordSlot::null()));
        EXPECT_FALSE(store_tls_has_listeners());
        EXPECT_FALSE(store_tls_tracking_active());
        EXPECT_FALSE(store_tls_suppressed());
        EXPECT_EQ(store_tls_origin(), std::nullopt);
        // Tokens start at 1 and each draw uses one up, even if no listener is registered with it.
        EXPECT_EQ(store_next_listener_token(), 1u);
        EXPECT_EQ(store_next_listener_token(), 2u);
    });
}

TEST(ModelRegistry, SlotsAreMadeOncePerKeyAndCountTheirChildren) {
    on_fresh_thread([] {
        const RecordSlot store = store_record_signal_slot({RecordSlot::null(), 9});
        // Index 0 belongs to the null handle, so the first slot made gets 1, at generation 0.
        EXPECT_EQ(store, (RecordSlot{1, 0}));
        // Neither children nor uses yet, so the slot exists without being in use.
        EXPECT_FALSE(store_record_slot_in_use({RecordSlot::null(), 9}));

        const RecordSlot record = store_record_signal_slot({store, 42});
        EXPECT_EQ(record, (RecordSlot{2, 0}));
        EXPECT_EQ(store_record_signal_slot({store, 42}), record);
        EXPECT_EQ(store_slot_entry(store)->child_count, 1u) << "asking twice counts the child once";
        // The record slot made above is the store's child, and that alone puts the store in use.
        EXPECT_TRUE(store_record_slot_in_use({RecordSlot::null(), 9}));
        EXPECT_FALSE(store_record_slot_in_use({store, 42})) << "a record without field slots";

        store_slot_use_begin(record);
        // A use counts like a child does; ending it brings the record back to not in use.
        EXPECT_TRUE(store_record_slot_in_use({store, 42}));
        store_slot_use_end(record);
        EXPECT_FALSE(store_record_slot_in_use({store, 42}));

        EXPECT_EQ(store_find_slot({store, 42}), record);
        EXPECT_EQ(store_find_slot({store, 43}), std::nullopt);
        EXPECT_EQ(store_find_slot({store, 43}), std::nullopt) << "lookups never create";
    });
}

TEST(ModelRegistry, StaleHandlesAreNotAliveAndEndAncestorWalks) {
    on_fresh_thread([] {
        const RecordSlot store = store_record_signal_slot({RecordSlot::null(), 1});
        const RecordSlot record = store_record_signal_slot({store, 2});
        const RecordSlot field = store_record_signal_slot({record, 3});

        const RecordSlot beyond{99, 0};
        // The right index with the wrong generation: the entry is there, but this handle does not
        // refer to it.
        const RecordSlot other_generation{record.index, 1};
        EXPECT_FALSE(store_record_slot_alive(beyond));
        EXPECT_FALSE(store_record_slot_alive(other_generation));
        EXPECT_EQ(store_slot_entry(other_generation), std::nullopt);

        std::vector<RecordSlotKey> keys;
        store_slot_ancestors(field, keys);
        // Nearest first: the field's own key leads, and the store's key under the null handle
        // comes last.
        EXPECT_EQ(keys, (std::vector<RecordSlotKey>{{record, 3}, {store, 2}, {RecordSlot::null(), 1}}));
        keys.clear();
        store_slot_ancestors(other_generation, keys);
        // The walk checks the handle before it adds a key, so a stale start adds nothing.
        EXPECT_TRUE(keys.empty());

        // A stale parent only misses the count.
        const RecordSlot orphan = store_record_signal_slot({beyond, 5});
        EXPECT_TRUE(store_record_slot_alive(orphan));
    });
}

TEST(ModelRegistry, NotifyingAPathBuildsOneUpdateRecordOnlyForSomeoneWhoSeesIt) {
    on_fresh_thread([] {
        const std::vector<std::uint64_t> path{7, 42, store_field_id("visits")};
        store_notify_slots_changed(path, "visits");  // nobody listens: nothing to see

        auto seen = record_changes();
        // The origin in force at the moment of the notification is written into the record.
        store_with_origin("worker-read", [&] { store_notify_slots_changed(path, "visits"); });
        // An empty path returns before a record is built, so the count below stays at 1.
        store_notify_slots_changed({}, "nothing");

        ASSERT_EQ(seen->size(), 1u);
        const ChangeRecord& r = seen->front();
        EXPECT_EQ(r.path, path);
        EXPECT_EQ(r.label, "visits");
        EXPECT_EQ(r.kind, ChangeKind::Update);
        // Path notifications carry no values; only `store_emit_change` fills these two.
        EXPECT_FALSE(r.value_a);
        EXPECT_FALSE(r.value_b);
        EXPECT_EQ(r.origin, "worker-read");
    });
}

TEST(ModelRegistry, NotificationsWakeTheChangedElementAndItsAncestors) {
    on_fresh_thread([] {
        const RecordSlot store = store_record_signal_slot({RecordSlot::null(), 7});
        const RecordSlot record = store_record_signal_slot({store, 42});
        WakeCounter store_wakes({RecordSlot::null(), 7});
        WakeCounter record_wakes({store, 42});
        // No slot is made for key 5. The wake goes by key, so a field can be watched without one.
        WakeCounter field_wakes({record, 5});
        WakeCounter sibling_wakes({store, 43});

        const std::uint64_t field_path[] = {7, 42, 5};
        store_notify_path(field_path, "f", ChangeKind::Update);
        EXPECT_EQ(field_wakes.wakes(), 1);
        EXPECT_EQ(record_wakes.wakes(), 1);
        EXPECT_EQ(store_wakes.wakes(), 1);
        // Record 43 shares the store but lies on no ancestor line of the change.
        EXPECT_EQ(sibling_wakes.wakes(), 0);

        // A record without a slot: the walk stops there, the store is still woken.
        const std::uint64_t unknown_record[] = {7, 99, 5};
        // 99 has no slot, so the notification lands on (store, 99). From there only the store is
        // an ancestor, which lifts its count to 2 and leaves record 42 at 1.
        store_notify_path(unknown_record, "f", ChangeKind::Update);
        EXPECT_EQ(store_wakes.wakes(), 2);
        EXPECT_EQ(record_wakes.wakes(), 1);
    });
}

TEST(ModelRegistry, ListenersAreCalledInRegistrationOrderWithTheListAsItWasAtDispatch) {
    on_fresh_thread([] {
        std::vector<std::string> calls;
        const std::uint64_t first = store_next_listener_token();
        store_register_listener(first, [&](const ChangeRecord& r) {
            calls.push_back("first:" + std::string(r.label));
            if (r.label == "a") {
                // Added while "a" is being dispatched from a copy of the list, so it first hears
                // "b", and last, since it was appended.
                store_register_listener(store_next_listener_token(), [&](const ChangeRecord& r2) {
                    calls.push_back("late:" + std::string(r2.label));
                });
            }
        });
        const std::uint64_t second = store_next_listener_token();
        store_register_listener(second,
                                [&](const ChangeRecord& r) { calls.push_back("second:" + std::string(r.label)); });
        // Registers a second callback under the same token; both stay in the list.
        store_register_listener(second,
                                [&](const ChangeRecord& r) { calls.push_back("second':" + std::string(r.label)); });

        const std::uint64_t path[] = {1, 2};
        store_notify_slots_changed(path, "a");
        store_notify_slots_changed(path, "b");
        store_tls_unregister_container(second);  // both entries of the token go
        store_tls_unregister_container(12345);   // never registered: no change
        store_notify_slots_changed(path, "c");

        // "a" reaches three listeners, "b" those three and then the late one, and "c" only the two
        // that the unregistering left, still in their old order.
        EXPECT_EQ(calls, (std::vector<std::string>{"first:a", "second:a", "second':a", "first:b", "second:b",
                                                   "second':b", "late:b", "first:c", "late:c"}));
    });
}

TEST(ModelRegistry, TheCaptureListKeepsWhatIsEmittedWhileOpen) {
    on_fresh_thread([] {
        const std::uint64_t path[] = {1, 2};
        store_capture_open();
        // No listener is registered: an open capture list alone is enough for the record to be
        // built.
        store_notify_slots_changed(path, "kept");
        const auto captured = store_capture_close();
        store_notify_slots_changed(path, "dropped");
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(captured[0].label, "kept");
        // Closing with no list open gives an empty vector, which also shows that "dropped" was
        // kept nowhere.
        EXPECT_TRUE(store_capture_close().empty());
    });
}

TEST(ModelRegistry, DetachingAnUndoHistoryRemovesItsListenerAndOneRecorder) {
    on_fresh_thread([] {
        std::optional<std::uint64_t> token;
        // There is no token and no recorder here, so this checks that the unsigned count does not
        // wrap below zero.
        store_detach_undo_history(token);  // at recorder count 0 it stays 0
        EXPECT_FALSE(store_tls_tracking_active());

        // Does by hand what `store_undo_history_new` does: one recorder and one listener under a
        // stored token.
        store_attach_undo_recorder();
        token = store_next_listener_token();
        store_register_listener(*token, [](const ChangeRecord&) {});
        EXPECT_TRUE(store_tls_tracking_active());
        EXPECT_TRUE(store_tls_has_listeners());

        store_detach_undo_history(token);
        // The detach clears the caller's token, so a later detach cannot remove a listener by it
        // again.
        EXPECT_EQ(token, std::nullopt);
        EXPECT_FALSE(store_tls_has_listeners());
        EXPECT_FALSE(store_tls_tracking_active());
    });
}

TEST(ModelRegistry, ScopedOriginsNestAndComeBackAfterAStop) {
    on_fresh_thread([] {
        store_with_origin("outer", [] {
            EXPECT_EQ(store_with_origin("inner", [] { return store_tls_origin(); }), "inner");
            // The panic leaves the inner scope early; the next line checks that "outer" is back
            // all the same.
            EXPECT_EQ(stop_text([] { store_with_origin("database", [] { panic("boom"); }); }), "boom");
            EXPECT_EQ(store_tls_origin(), "outer");
        });
        // The outermost scope puts back the unset origin it found, not an empty text.
        EXPECT_EQ(store_tls_origin(), std::nullopt);
    });
}

}  // namespace
}  // namespace model_registry_test
