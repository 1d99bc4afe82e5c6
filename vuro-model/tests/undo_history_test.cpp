/*
 * Checks how an undo history turns record-store writes into undo steps. A history attaches itself
 * to the current thread's store tracking, so store_insert and store_remove reach it without being
 * given it. Changes wait in `pending` until a group closes its outermost level, which makes them a
 * step, empties the redo list and updates the signals. Each test runs its body on a fresh thread,
 * because that tracking is per thread and would otherwise carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace undo_history_test {
namespace {

using namespace vuro;
using model_test::entry;
using model_test::history_store;
using model_test::on_fresh_thread;

// The formatter puts "Undo " before the label, so a test can tell a step's own label ("edit") from
// the text the signal shows ("Undo edit").
Rc<UndoHistory> new_history(std::uint64_t limit, std::optional<SelectionHooks> hooks = std::nullopt) {
    return store_undo_history_new(
        limit, [](std::string_view label) { return "Undo " + std::string(label); }, std::move(hooks));
}

// Returns views into the steps' labels, not copies, so a result has to be compared before the list
// changes.
std::vector<std::string_view> labels(const std::deque<UndoStep>& steps) {
    std::vector<std::string_view> out;
    for (const auto& s : steps) out.push_back(s.label);
    return out;
}

// Runs `body` inside one outermost group labelled `label`.
template <class F>
void in_group(const Rc<UndoHistory>& history, std::string_view label, F&& body) {
    UndoGroup group = store_undo_group_begin(history, label);
    body();
    // The group's destructor still runs after this explicit end and must not close another level,
    // or a nested call would end the outer group early.
    store_undo_group_end(group);
}

TEST(UndoHistory, ChangesCollectIntoStepsNamedByTheOutermostGroup) {
    on_fresh_thread([] {
        const auto store = history_store();
        auto history = new_history(10);
        EXPECT_TRUE(store_tls_tracking_active());

        store_insert(store, "create", ChangeKind::Insert, 1, entry(1));  // no group open: stays pending
        // A single insert is recorded as two changes.
        EXPECT_EQ(history->pending.borrow()->size(), 2u);
        EXPECT_TRUE(history->undo_steps.borrow()->empty());

        in_group(history, "edit", [&] {
            in_group(history, "inner", [&] { store_insert(store, "create", ChangeKind::Insert, 2, entry(2)); });
            store_remove(store, "delete", ChangeKind::Remove, 1);
        });

        // The insert made before the group becomes a step of its own, named by its operation,
        // instead of joining "edit". The inner group's label is dropped: its insert (two changes)
        // and the outer remove (two more) make the four changes of one step.
        EXPECT_EQ(labels(*history->undo_steps.borrow()), (std::vector<std::string_view>{"create", "edit"}));
        EXPECT_EQ(history->undo_steps.borrow()->back().changes.size(), 4u);
        EXPECT_TRUE(history->pending.borrow()->empty());
        EXPECT_EQ(history->group_depth, 0u);
        EXPECT_EQ(history->group_label, std::nullopt);
        EXPECT_TRUE(history->can_undo.get_untracked());
        EXPECT_EQ(history->undo_label.get_untracked(), "Undo edit");
        EXPECT_FALSE(history->can_redo.get_untracked());
        EXPECT_EQ(history->redo_label.get_untracked(), "");
    });
}

TEST(UndoHistory, AGroupWithoutChangesMakesNoStepAndCapturesNoSelection) {
    on_fresh_thread([] {
        int captures = 0;
        auto history = new_history(10, SelectionHooks{[&] {
                                                          captures += 1;
                                                          return SharedValue::of(std::string("sel"));
                                                      },
                                                      {},
                                                      {}});
        history->redo_steps.borrow_mut()->push_back(UndoStep{{}, "create", {}});
        // The step above went straight into the list, so the signals are brought in line by hand;
        // can_redo has to start out true for the checks below to mean anything.
        store_undo_refresh_signals(*history);

        // Opening and closing a group without a write must not cost the user the redo list.
        in_group(history, "edit", [] {});
        EXPECT_TRUE(history->undo_steps.borrow()->empty());
        EXPECT_EQ(history->redo_steps.borrow()->size(), 1u);
        EXPECT_TRUE(history->can_redo.get_untracked());
        EXPECT_EQ(captures, 0);

        const auto store = history_store();
        in_group(history, "edit", [&] { store_insert(store, "create", ChangeKind::Insert, 1, entry(1)); });
        EXPECT_EQ(captures, 1);
        EXPECT_EQ(*history->undo_steps.borrow()->back().selection.get<std::string>(), "sel");
        EXPECT_TRUE(history->redo_steps.borrow()->empty()) << "a new step empties the redo list";
        EXPECT_FALSE(history->can_redo.get_untracked());
    });
}

TEST(UndoHistory, TheLimitDropsExactlyTheOldestSteps) {
    on_fresh_thread([] {
        const auto store = history_store();
        struct Case {
            std::uint64_t limit;
            std::vector<std::string_view> kept;
        };
        // Three steps are made per case: limit 2 drops "a", limit 5 keeps all three, and limit 0
        // keeps none but still empties the redo list.
        for (const Case& c : {Case{2, {"b", "c"}}, Case{5, {"a", "b", "c"}}, Case{0, {}}}) {
            auto history = new_history(c.limit);
            history->redo_steps.borrow_mut()->push_back(UndoStep{{}, "redo", {}});
            for (std::string_view label : {"a", "b", "c"}) {
                // The store is empty, yet each remove has to count as a change, since limit 5
                // expects a step from each group.
                in_group(history, label, [&] { store_remove(store, "delete", ChangeKind::Remove, 1); });
            }
            EXPECT_EQ(labels(*history->undo_steps.borrow()), c.kept) << "limit " << c.limit;
            EXPECT_EQ(history->can_undo.get_untracked(), !c.kept.empty());
            EXPECT_TRUE(history->redo_steps.borrow()->empty());
        }
    });
}

TEST(UndoHistory, RestoringTheSnapshotOfAFailedWriteLeavesNoTrace) {
    on_fresh_thread([] {
        const auto store = history_store({entry(1)});
        auto history = new_history(10);
        in_group(history, "edit", [&] { store_remove(store, "delete", ChangeKind::Remove, 1); });
        history->redo_steps.borrow_mut()->push_back(UndoStep{{}, "create", {}});
        store_undo_refresh_signals(*history);
        store_insert(store, "create", ChangeKind::Insert, 5, entry(5));  // pending before the job

        int undo_label_runs = 0;
        // Reads the label with a tracked get(), so the effect runs again only when the signal
        // notifies.
        reactive_effect_new(
            [&] {
                history->undo_label.get();
                undo_label_runs += 1;
            },
            0);

        const UndoSnapshot snapshot = store_undo_snapshot(*history);
        in_group(history, "edit", [&] { store_insert(store, "create", ChangeKind::Insert, 2, entry(2)); });
        // The steps are now "edit", then "create" from the insert that was pending, then the new
        // "edit".
        ASSERT_EQ(history->undo_steps.borrow()->size(), 3u);
        EXPECT_FALSE(history->can_redo.get_untracked());
        // Runs the effect for the job's own label changes first, so that the count taken next
        // isolates the restore.
        reactive_flush_now();
        const int runs_before_restore = undo_label_runs;

        store_undo_restore(*history, snapshot);
        reactive_flush_now();

        EXPECT_EQ(labels(*history->undo_steps.borrow()), (std::vector<std::string_view>{"edit"}));
        EXPECT_EQ(history->redo_steps.borrow()->size(), 1u);
        // An assertion that ends the body on failure, because front() below needs a non-empty
        // list.
        ASSERT_EQ(history->pending.borrow()->size(), 2u);
        EXPECT_EQ(history->pending.borrow()->front().path[1], 5u);
        EXPECT_TRUE(history->pending.borrow()->front().value_b.same_as(snapshot.pending.front().value_b))
            << "snapshots share the captured values";
        EXPECT_TRUE(history->can_redo.get_untracked());
        // The last step is "edit" both before and after the restore, so the text stays "Undo
        // edit".
        EXPECT_EQ(undo_label_runs, runs_before_restore) << "the undo label text did not change: nobody is notified";
    });
}

TEST(UndoHistory, ADroppedGroupStillClosesItsLevel) {
    on_fresh_thread([] {
        const auto store = history_store();
        auto history = new_history(10);
        {
            // Never passed to store_undo_group_end: leaving the block destroys it, and that alone
            // must make the step.
            UndoGroup group = store_undo_group_begin(history, "edit");
            store_insert(store, "create", ChangeKind::Insert, 1, entry(1));
        }
        EXPECT_EQ(labels(*history->undo_steps.borrow()), (std::vector<std::string_view>{"edit"}));
        EXPECT_EQ(history->group_depth, 0u);
    });
}

TEST(UndoHistory, ReleasingTheLastReferenceDetachesTheHistory) {
    on_fresh_thread([] {
        auto history = new_history(10);
        Weak<UndoHistory> weak = history;
        EXPECT_TRUE(store_tls_has_listeners());
        // Drops the only strong reference; with no other listener on this thread, both thread-wide
        // flags must turn false.
        history.reset();
        EXPECT_TRUE(weak.expired()) << "the registry holds the history only weakly";
        EXPECT_FALSE(store_tls_has_listeners());
        EXPECT_FALSE(store_tls_tracking_active());
    });
}

}  // namespace
}  // namespace undo_history_test
