/*
 * Tests the executor that runs futures as tasks on the main thread: spawning, polling by id,
 * cancelling and shutting down. Small hand-written futures count their polls and hold a shared
 * pointer, so a weak pointer tells whether a task still exists. No event loop runs here; the tests
 * call app_task_poll themselves where a wake would. The executor's state lives outside the fixture
 * and has to be reset after each test.
 */
#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "vuro/base/callables.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/testing/probes.hpp"
#include "vuro/reactive/spawn.hpp"

namespace vuro {
namespace main_tasks_test {
namespace {

// Pending until `done` is set; holds `held` while it lives.
struct Waiting {
    // Shared with the test, which flips it between polls to let the task finish.
    std::shared_ptr<bool> done;
    std::shared_ptr<int> held;
    // Points at the fixture's counter, because the future itself is moved into the executor and
    // cannot be asked later.
    int* polls;
    Poll<void> poll(Context&) {
        ++*polls;
        return *done ? Poll<void>::ready() : Poll<void>(Pending{});
    }
};

class MainTasksTest : public ::testing::Test {
protected:
    // Shutdown comes first: it releases leftover tasks while the poll counter they point to still
    // exists. It also closes the executor, so the flag is cleared afterwards, or the next test's
    // spawns would be refused with id 0.
    ~MainTasksTest() override {
        app_executor_shutdown();
        tree_core_state().executor_closed = false;
    }
    int polls = 0;
};

TEST_F(MainTasksTest, ASpawnPollsOnceAndKeepsOnlyWhatIsPending) {
    auto done = std::make_shared<bool>(true);
    const std::uint64_t first = app_spawn_local(Waiting{done, std::make_shared<int>(0), &polls});
    EXPECT_GT(first, 0u);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(app_pending_task_count(), 0u);  // finished inside the spawn

    *done = false;
    const std::uint64_t second = app_spawn_local(Waiting{done, std::make_shared<int>(0), &polls});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(app_pending_task_count(), 1u);
    app_task_poll(second);
    // One poll by the first spawn, one by the second and one by the explicit call.
    EXPECT_EQ(polls, 3);
    *done = true;
    app_task_poll(second);
    EXPECT_EQ(app_pending_task_count(), 0u);
    app_task_poll(second);  // gone: nothing happens
    EXPECT_EQ(polls, 4);
}

TEST_F(MainTasksTest, ShutdownReleasesTasksAndRefusesLaterOnes) {
    auto done = std::make_shared<bool>(false);
    Waiting pending{done, std::make_shared<int>(0), &polls};
    const std::weak_ptr<int> watch = pending.held;
    app_spawn_local(std::move(pending));
    EXPECT_FALSE(watch.expired());
    app_executor_shutdown();
    EXPECT_TRUE(watch.expired());

    const std::uint64_t next = tree_core_state().next_task_id;
    Waiting late{done, std::make_shared<int>(0), &polls};
    // Taken before the move, as the future is out of reach afterwards. A refused spawn destroys it
    // without a poll, so the count stays at 1, and it uses up no task id.
    const std::weak_ptr<int> late_watch = late.held;
    EXPECT_EQ(app_spawn_local(std::move(late)), 0u);
    EXPECT_TRUE(late_watch.expired());
    EXPECT_EQ(tree_core_state().next_task_id, next);
    EXPECT_EQ(polls, 1);
}

// Runs `step` (with the poll's number, from 1) on every poll; ready when it answers true.
struct Scripted {
    SharedFn<bool(int)> step;
    std::shared_ptr<int> held = std::make_shared<int>(0);
    int polls = 0;
    Poll<void> poll(Context&) { return step(++polls) ? Poll<void>::ready() : Poll<void>(Pending{}); }
};

TEST_F(MainTasksTest, AWakeDuringTheTasksOwnPollPollsItOnceMoreAtOnce) {
    std::uint64_t id = 0;
    std::vector<bool> finished_inside;
    // The first poll runs inside the spawn, before id is assigned, so the script starts using id
    // at poll 2. That poll wakes its own task, which cannot be entered again; the wake is
    // remembered and poll 3 follows within the same outer call.
    id = app_spawn_local(Scripted{[&](int poll) {
        if (poll > 1) finished_inside.push_back(app_task_is_finished(id));  // the id is known from then on
        if (poll == 2) app_task_poll(id);                                   // a nested loop runs the posted wake
        return poll == 3;
    }});
    EXPECT_FALSE(app_task_is_finished(id));
    app_task_poll(id);
    EXPECT_TRUE(app_task_is_finished(id));
    EXPECT_EQ(finished_inside, (std::vector<bool>{false, false}));
    EXPECT_TRUE(tree_core_state().repoll.borrow()->empty());
    EXPECT_TRUE(app_task_is_finished(0));  // never spawned
}

TEST_F(MainTasksTest, ATaskWhosePollFailsIsFinished) {
    std::uint64_t id = 0;
    int polls = 0;
    auto body = [&](int poll) -> bool {
        polls = poll;
        // The exception reaches whoever polled, and the task is removed on the way out, so it
        // counts as finished rather than pending.
        if (poll == 2) throw std::runtime_error("task failed");
        return false;
    };
    id = app_spawn_local(Scripted{body});
    EXPECT_THROW(app_task_poll(id), std::runtime_error);
    EXPECT_TRUE(app_task_is_finished(id));
    app_task_poll(id);  // a late wake finds nothing and queues nothing
    EXPECT_EQ(polls, 2);
    EXPECT_TRUE(tree_core_state().repoll.borrow()->empty());
    EXPECT_EQ(app_pending_task_count(), 0u);
}

TEST_F(MainTasksTest, CancellingReleasesTheTaskOnceNoPollHoldsIt) {
    Scripted idle{[](int) { return false; }};
    const std::weak_ptr<int> idle_watch = idle.held;
    const std::uint64_t idle_id = app_spawn_local(std::move(idle));
    app_task_cancel(idle_id);
    EXPECT_TRUE(idle_watch.expired());
    EXPECT_TRUE(app_task_is_finished(idle_id));

    std::uint64_t id = 0;
    std::weak_ptr<int> watch;
    bool alive_after_cancel = false;
    Scripted self_cancelling{[&](int poll) {
        if (poll == 2) {
            app_task_cancel(id);
            app_task_poll(id);  // a wake after the cancel is dropped
            alive_after_cancel = !watch.expired();
        }
        return false;
    }};
    // Must be set before the spawn moves the future away, since the script reads it in poll 2.
    watch = self_cancelling.held;
    id = app_spawn_local(std::move(self_cancelling));
    app_task_poll(id);
    // The cancel came from inside the poll, so the future had to survive until that poll returned.
    // Its pending answer does not put it back, and it is released right after.
    EXPECT_TRUE(alive_after_cancel);  // still running its poll
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(app_task_is_finished(id));
    app_task_cancel(id);  // finished: nothing happens
}

TEST_F(MainTasksTest, TheInstalledSpawnerRunsReactiveSpawnsAsCancellableMainTasks) {
    app_install_spawner();
    auto done = std::make_shared<bool>(false);
    Waiting pending{done, std::make_shared<int>(0), &polls};
    const std::weak_ptr<int> watch = pending.held;
    // The returned function cancels the task and can be called once. The spawn has already polled
    // the future one time, as a direct spawn does.
    OnceFn<void()> cancel = reactive_spawn(box_future(std::move(pending)));
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(app_pending_task_count(), 1u);
    cancel();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(app_pending_task_count(), 0u);
}

}  // namespace
}  // namespace main_tasks_test
}  // namespace vuro
