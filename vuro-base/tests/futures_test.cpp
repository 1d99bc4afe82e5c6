#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "vuro/base/futures.hpp"

namespace futures_test {
namespace {

using vuro::Context;
using vuro::Pending;
using vuro::Poll;
using vuro::Task;
using vuro::Waker;

// Counts the operations of a raw waker whose data word is a plain number.
struct RawCounts {
    int clones = 0, wakes = 0, wakes_by_ref = 0, drops = 0;
    std::uintptr_t last_woken = 0;
};
RawCounts g_raw;
const vuro::WakerVTable kCountingVTable{
    [](const void* d) -> const void* {
        ++g_raw.clones;
        return d;
    },
    [](const void* d) {
        ++g_raw.wakes;
        g_raw.last_woken = reinterpret_cast<std::uintptr_t>(d);
    },
    [](const void* d) {
        ++g_raw.wakes_by_ref;
        g_raw.last_woken = reinterpret_cast<std::uintptr_t>(d);
    },
    [](const void*) { ++g_raw.drops; },
};
Waker raw_waker(std::uintptr_t id) { return Waker::from_raw(reinterpret_cast<const void*>(id), &kCountingVTable); }

TEST(Waker, RawOperationsBalanceAndWakeConsumes) {
    g_raw = {};
    {
        Waker a = raw_waker(7);
        Waker b = a;  // clone
        EXPECT_TRUE(a.will_wake(b));
        EXPECT_FALSE(a.will_wake(raw_waker(8)));
        b.wake_by_ref();
        EXPECT_EQ(g_raw.last_woken, 7u);
        std::move(b).wake();  // consumes: no drop for b afterwards
        b.wake_by_ref();      // a consumed waker wakes nothing
        Waker c = std::move(a);
        a.wake_by_ref();  // nor does a moved-from one
    }
    EXPECT_EQ(g_raw.clones, 1);
    EXPECT_EQ(g_raw.wakes, 1);
    EXPECT_EQ(g_raw.wakes_by_ref, 1);
    // Three wakers were made (a, b, and the one for id 8); b was consumed by
    // its wake, so two drops remain: the id-8 waker and c.
    EXPECT_EQ(g_raw.drops, 2);
}

struct Flag {
    std::atomic<int> wakes{0};
    void wake() { wakes += 1; }
};

TEST(Waker, SharedTargetLivesUntilTheLastClone) {
    auto flag = std::make_shared<Flag>();
    {
        Waker copy = Waker::noop();
        {
            Waker w = Waker::from_shared(flag);
            copy = w;
            EXPECT_TRUE(w.will_wake(copy));  // clones share one target
            EXPECT_FALSE(w.will_wake(Waker::from_shared(flag)));
            Waker consumed = w;
            std::move(consumed).wake();
        }
        EXPECT_EQ(flag.use_count(), 2);  // held by the one remaining clone
        copy.wake_by_ref();
    }
    EXPECT_EQ(flag.use_count(), 1);
    EXPECT_EQ(flag->wakes.load(), 2);
}

// A one-value channel whose receiver is a future; the sender may run on any thread.
struct Channel {
    std::mutex m;
    std::optional<int> value;
    std::optional<Waker> waker;
    int polls = 0;
    std::condition_variable polled;

    void wake_receiver(std::optional<int> v) {
        std::optional<Waker> w;
        {
            std::lock_guard lock(m);
            if (v) value = v;
            w = std::move(waker);
            waker.reset();
        }
        if (w) std::move(*w).wake();
    }
    void wait_for_polls(int n) {
        std::unique_lock lock(m);
        polled.wait_for(lock, std::chrono::seconds(5), [&] { return polls >= n; });
    }
};
struct Receive {
    explicit Receive(std::shared_ptr<Channel> c) : ch(std::move(c)) {}
    std::shared_ptr<Channel> ch;
    Poll<int> poll(Context& cx) {
        std::lock_guard lock(ch->m);
        ch->polls += 1;
        ch->polled.notify_all();
        if (ch->value) return *std::exchange(ch->value, std::nullopt);
        ch->waker = cx.waker();
        return Pending{};
    }
};

// A tiny executor: wakes push the task id on a queue that the running thread drains.
class TestExecutor {
public:
    std::uint64_t spawn(vuro::BoxFuture<void> future) {
        std::uint64_t id = next_id_++;
        tasks_.emplace(id, std::move(future));
        queue_->push(id);
        return id;
    }
    // Polls woken tasks until every task is finished; false on a 5 s stall.
    bool run() {
        while (!tasks_.empty()) {
            std::optional<std::uint64_t> id = queue_->pop_wait();
            if (!id) return false;
            auto it = tasks_.find(*id);
            if (it == tasks_.end()) continue;
            polls_ += 1;
            Waker waker = Waker::from_shared(std::make_shared<IdWaker>(IdWaker{queue_, *id}));
            Context cx(waker);
            if (it->second->poll(cx).is_ready()) tasks_.erase(it);
        }
        return true;
    }
    int polls() const { return polls_; }

private:
    struct Queue {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::uint64_t> ids;
        void push(std::uint64_t id) {
            std::lock_guard lock(m);
            ids.push_back(id);
            cv.notify_one();
        }
        std::optional<std::uint64_t> pop_wait() {
            std::unique_lock lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return !ids.empty(); })) return std::nullopt;
            std::uint64_t id = ids.front();
            ids.pop_front();
            return id;
        }
    };
    struct IdWaker {
        std::shared_ptr<Queue> queue;
        std::uint64_t id;
        void wake() { queue->push(id); }
    };
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::map<std::uint64_t, vuro::BoxFuture<void>> tasks_;
    std::uint64_t next_id_ = 1;
    int polls_ = 0;
};

Task<int> receive_twice_pending(std::shared_ptr<Channel> ch) {
    int v = co_await Receive{ch};
    co_return v * 2;
}

TEST(Task, AwaitPendingTwiceWokenFromAnotherThread) {
    auto ch = std::make_shared<Channel>();
    int result = 0;
    TestExecutor ex;
    ex.spawn(vuro::box_future(vuro::poll_fn([&, task = receive_twice_pending(ch)](Context& cx) mutable -> Poll<void> {
        Poll<int> p = task.poll(cx);
        if (p.is_pending()) return Pending{};
        result = p.take();
        return Poll<void>::ready();
    })));
    std::thread sender([ch] {
        ch->wait_for_polls(1);
        ch->wake_receiver(std::nullopt);  // a wake without a value: the task stays pending
        ch->wait_for_polls(2);
        ch->wake_receiver(21);
    });
    bool finished = ex.run();
    sender.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ex.polls(), 3);
    EXPECT_EQ(ch->polls, 3);
}

// Records the waker it is polled with; ready on its second poll.
struct WakerProbe {
    const void* seen = nullptr;
    int polls = 0;
    Poll<int> poll(Context& cx) {
        seen = cx.waker().data();
        if (++polls < 2) return Pending{};
        return 5;
    }
};

Task<int> child(WakerProbe& probe) { co_return co_await probe + 1; }
Task<void> parent(WakerProbe& probe, int& out) {
    int a = co_await child(probe);  // a task awaited as a temporary
    int b = co_await vuro::box_future(vuro::poll_fn([](Context&) -> Poll<int> { return 10; }));
    out = a + b;
}

TEST(Task, NestedAwaitsSeeTheOuterWakerAndReadyFuturesDoNotSuspend) {
    WakerProbe probe;
    int out = 0;
    Task<void> task = parent(probe, out);
    Waker w1 = raw_waker(1), w2 = raw_waker(2);
    Context c1(w1), c2(w2);
    EXPECT_TRUE(task.poll(c1).is_pending());
    EXPECT_EQ(probe.seen, w1.data());
    EXPECT_TRUE(task.poll(c2).is_ready());  // the child finishes and the boxed future is ready at once
    EXPECT_EQ(probe.seen, w2.data());
    EXPECT_EQ(out, 16);
    EXPECT_TRUE(task.is_finished());
}

struct Failing {
    Poll<int> poll(Context&) { vuro::panic("inner failed"); }
};

Task<std::string> catches() {
    try {
        co_await Failing{};
    } catch (const vuro::Panic& p) {
        co_return "caught " + p.message();
    }
    co_return "not reached";
}
Task<int> escapes() {
    co_await Failing{};
    co_return 1;
}

TEST(Task, StopsReachTheBodyOrLeaveThroughPoll) {
    Waker w = Waker::noop();
    Context cx(w);
    Task<std::string> a = catches();
    EXPECT_EQ(a.poll(cx).take(), "caught inner failed");

    Task<int> b = escapes();
    EXPECT_THROW(b.poll(cx), vuro::Panic);
    try {
        b.poll(cx);
        FAIL();
    } catch (const vuro::Panic& p) {
        EXPECT_EQ(p.message(), "Task polled after completion");
    }
}

struct DropCounted {
    int* drops;
    DropCounted(int* d) : drops(d) {}
    DropCounted(DropCounted&& o) noexcept : drops(std::exchange(o.drops, nullptr)) {}
    ~DropCounted() {
        if (drops) ++*drops;
    }
    Poll<int> poll(Context&) { return Pending{}; }
};
Task<int> waits_forever(int* drops) { co_return co_await DropCounted(drops); }

TEST(Task, DroppingASuspendedTaskReleasesWhatItAwaits) {
    int drops = 0;
    bool ran = false;
    {
        Task<int> never_polled = [](bool* r) -> Task<int> {
            *r = true;
            co_return 0;
        }(&ran);
        Task<int> task = waits_forever(&drops);
        Waker w = Waker::noop();
        Context cx(w);
        EXPECT_TRUE(task.poll(cx).is_pending());
        EXPECT_EQ(drops, 0);
    }
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(ran);  // a task's body starts on its first poll, not at creation
}

}  // namespace
}  // namespace futures_test
