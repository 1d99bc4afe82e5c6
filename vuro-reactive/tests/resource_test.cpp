/*
 * Drives resources by hand to check which fetch may write its answer. A fake executor keeps the
 * spawned tasks, and each fetch stays pending until the test fills its reply, so the order of
 * query changes, replies and polls is fully under control. Both tests install the executor before
 * making a resource, since creation already spawns the first fetch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"

namespace resource_test {
namespace {

using namespace vuro;
using rx_test::on_fresh_thread;

using Reply = std::shared_ptr<std::optional<std::string>>;

// A spawner that keeps the tasks and polls them on demand.
struct FakeExecutor {
    std::vector<BoxFuture<void>> tasks;
    int cancels = 0;

    void install() {
        // The spawner and its cancel handles point at this object, so it must outlive their use.
        // Cancelling only counts: the task stays in the list and can still finish, as a late reply
        // would.
        reactive_set_spawner([this](BoxFuture<void> f) -> OnceFn<void()> {
            tasks.push_back(std::move(f));
            return [this] { cancels += 1; };
        });
    }
    void poll_all() {
        auto waker = Waker::noop();
        Context cx(waker);
        // A finished task is reset to null so later calls skip it. Polling must not spawn, because
        // growing the list would invalidate this loop.
        for (auto& task : tasks)
            if (task && task->poll(cx).is_ready()) task.reset();
    }
};

// A resource whose fetch for a query answers "<reply>:<query>" once its reply is given.
auto make_resource(Signal<std::string> query, std::vector<Reply>& replies) {
    // The tracked read makes the query an input of the resource, so a new query starts a new
    // fetch.
    return signal_resource_new([query] { return query.get(); },
                               [&replies](const std::string& q) {
                                   auto reply = std::make_shared<std::optional<std::string>>();
                                   replies.push_back(reply);
                                   // The waker is not kept, so filling a reply wakes nothing; the
                                   // test has to poll again.
                                   return poll_fn([reply, q](Context&) -> Poll<std::string> {
                                       if (!*reply) return Pending{};
                                       return **reply + ":" + q;
                                   });
                               });
}

TEST(Resources, OnlyTheNewestFetchWritesItsAnswer) {
    on_fresh_thread([] {
        FakeExecutor executor;
        executor.install();
        auto query = signal_new(std::string("a"));
        std::vector<Reply> replies;
        auto resource = make_resource(query, replies);
        EXPECT_EQ(resource.value.get(), std::nullopt);
        ASSERT_EQ(replies.size(), 1u);
        reactive_batch([&] { query.set("b"); });
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_EQ(executor.cancels, 1);  // the superseded fetch was given up
        *replies[1] = "second";
        *replies[0] = "first";
        executor.poll_all();
        EXPECT_EQ(resource.value.get(), "second:b");
        // The write does rerun the resource's input check, but version 0 is what the last fetch
        // used.
        reactive_batch([&] { resource.version.set(0); });  // same input and version: no fetch
        EXPECT_EQ(replies.size(), 2u);
        EXPECT_EQ(resource.value.get(), "second:b");
        reactive_batch([&] { resource.version.bump(); });  // a new version refetches
        EXPECT_EQ(replies.size(), 3u);
        // The old answer is cleared as soon as the refetch starts, not when its reply arrives.
        EXPECT_EQ(resource.value.get(), std::nullopt);
    });
}

TEST(Resources, DisposingTheOwnerGivesUpTheRunningFetch) {
    on_fresh_thread([] {
        FakeExecutor executor;
        executor.install();
        auto query = signal_new(std::string("q"));
        std::vector<Reply> replies;
        const OwnerKey owner = reactive_owner_new();
        auto resource = with_owner(owner, [&] { return make_resource(query, replies); });
        reactive_owner_dispose(owner);
        EXPECT_EQ(executor.cancels, 1);
        *replies[0] = "late";
        executor.poll_all();  // finds another generation: writes nothing
        // try_get adds its own optional around the value, so none here means a disposed signal,
        // not a missing answer.
        EXPECT_EQ(resource.value.try_get(), std::nullopt);
        reactive_batch([&] { query.set("r"); });
        EXPECT_EQ(replies.size(), 1u);
    });
}

}  // namespace
}  // namespace resource_test
