/*
 * The tests drive a reply channel from both ends: the sender is used up or dropped while the slot
 * is polled with a waker from make_probe, whose count shows which wakes arrived. A poll stays
 * pending until the channel is completed, and a ready poll with an empty optional means there is
 * no value to take. The tests on a single thread can compare wake counts exactly; the threaded one
 * waits on the probe between polls.
 */
#include "vuro/async/reply_slot.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "wake_probe.hpp"

namespace vuro {
namespace reply_slot_test {
namespace {

using testing::make_probe;

TEST(ReplySlot, AValueSentBeforeTheFirstPollIsAnsweredWithoutStoringAWaker) {
    auto [sender, slot] = reply_channel<std::string>();
    std::move(sender).send("answer");
    auto [probe, waker] = make_probe();
    Poll<std::optional<std::string>> first = slot.poll(waker);
    ASSERT_TRUE(first.is_ready());
    EXPECT_EQ(first.value(), "answer");
    // Taken: later polls answer ready without a value.
    Poll<std::optional<std::string>> again = slot.poll(waker);
    ASSERT_TRUE(again.is_ready());
    EXPECT_FALSE(again.value().has_value());
    EXPECT_EQ(probe->count(), 0);
}

TEST(ReplySlot, OnlyTheLastStoredWakerIsWoken) {
    auto [sender, slot] = reply_channel<int>();
    auto [first_probe, first] = make_probe();
    auto [second_probe, second] = make_probe();
    // The second poll replaces the waker stored by the first, so send(7) leaves the counts at 0
    // and 1.
    EXPECT_TRUE(slot.poll(first).is_pending());
    EXPECT_TRUE(slot.poll(second).is_pending());
    std::move(sender).send(7);
    EXPECT_EQ(first_probe->count(), 0);
    EXPECT_EQ(second_probe->count(), 1);
    Poll<std::optional<int>> answer = slot.poll(second);
    ASSERT_TRUE(answer.is_ready());
    EXPECT_EQ(answer.value(), 7);
}

TEST(ReplySlot, ASenderDestroyedUnsentCompletesTheSlotWithoutAValue) {
    auto channel = reply_channel<int>();
    auto [probe, waker] = make_probe();
    EXPECT_TRUE(channel.second.poll(waker).is_pending());
    { ReplySender<int> dropped = std::move(channel.first); }
    EXPECT_EQ(probe->count(), 1);
    Poll<std::optional<int>> answer = channel.second.poll(waker);
    ASSERT_TRUE(answer.is_ready());
    EXPECT_FALSE(answer.value().has_value());
}

TEST(ReplySlot, AnAnswerFromAnotherThreadWakesTheWaitingTask) {
    for (int round = 0; round < 50; ++round) {
        auto [sender, slot] = reply_channel<int>();
        auto [probe, waker] = make_probe();
        std::thread worker([s = std::move(sender), round]() mutable { std::move(s).send(round); });
        std::optional<int> got;
        while (!got) {
            // Read before the poll, so a wake landing between poll and wait is not lost: with seen
            // at 0 that wake makes the count 1, and waiting for 1 returns at once. Read after the
            // poll, the count could include it already, and the wait would be for a second wake
            // that never comes.
            int seen = probe->count();
            Poll<std::optional<int>> answer = slot.poll(waker);
            if (answer.is_ready()) {
                got = answer.value();
                break;
            }
            ASSERT_TRUE(probe->wait_for_wakes(seen + 1));
        }
        worker.join();
        EXPECT_EQ(got, round);
    }
}

TEST(ReplySlot, ASharedSenderAnswersOnceAndCompletesEmptyWhenAbandoned) {
    auto [sender, slot] = reply_channel<int>();
    auto [probe, waker] = make_probe();
    {
        // The poll inside the block is still pending with both holders alive; once the block has
        // destroyed both, there has been one wake, not one per holder.
        SharedReplySender<int> holder(std::move(sender));
        SharedReplySender<int> copy = holder;
        EXPECT_TRUE(slot.poll(waker).is_pending());
    }
    EXPECT_EQ(probe->count(), 1);
    EXPECT_FALSE(slot.poll(waker).take().has_value());

    auto [sender2, slot2] = reply_channel<int>();
    SharedReplySender<int> holder(std::move(sender2));
    EXPECT_TRUE(holder.send(1));
    // The first send used up the one answer the copies share, so this one is refused and the slot
    // still yields 1.
    EXPECT_FALSE(holder.send(2));
    EXPECT_EQ(slot2.poll(waker).take(), 1);
}

}  // namespace
}  // namespace reply_slot_test
}  // namespace vuro
