#include <memory>

#include <gtest/gtest.h>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/main_tasks.hpp"

namespace vuro {
namespace {

// Pending until `done` is set; holds `held` while it lives.
struct Waiting {
    std::shared_ptr<bool> done;
    std::shared_ptr<int> held;
    int* polls;
    Poll<void> poll(Context&) {
        ++*polls;
        return *done ? Poll<void>::ready() : Poll<void>(Pending{});
    }
};

class MainTasksTest : public ::testing::Test {
protected:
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
    const std::weak_ptr<int> late_watch = late.held;
    EXPECT_EQ(app_spawn_local(std::move(late)), 0u);
    EXPECT_TRUE(late_watch.expired());
    EXPECT_EQ(tree_core_state().next_task_id, next);
    EXPECT_EQ(polls, 1);
}

}  // namespace
}  // namespace vuro
