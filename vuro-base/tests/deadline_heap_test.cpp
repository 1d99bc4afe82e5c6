/*
 * Checks a queue that hands out values by earliest deadline and, among equal deadlines, in the
 * order they were pushed. The tests push out of order, interleave pops with pushes, and store
 * values that can only be moved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vuro/base/deadline_heap.hpp"

namespace deadline_heap_test {
namespace {

TEST(DeadlineHeap, EarliestDeadlineFirstThenPushOrder) {
    vuro::DeadlineHeap<int, std::string> heap;
    EXPECT_TRUE(heap.empty());
    const std::pair<int, const char*> pushes[] = {{30, "c1"}, {10, "a1"}, {30, "c2"},
                                                  {20, "b"},  {10, "a2"}, {30, "c3"}};
    for (auto [deadline, name] : pushes) heap.push(deadline, name);
    EXPECT_EQ(heap.size(), 6u);
    std::vector<std::string> order;
    while (!heap.empty()) {
        // Read before the pop, which takes the entry and its deadline away.
        const int due = heap.next_deadline();
        order.push_back(heap.pop() + "@" + std::to_string(due));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a1@10", "a2@10", "b@20", "c1@30", "c2@30", "c3@30"}));
}

TEST(DeadlineHeap, PushOrderHoldsAcrossPops) {
    vuro::DeadlineHeap<int, int> heap;
    // Deadline 0 goes to 0, 3, 6 and so on up to 48. The pop removes 0, and 50 to 59 then join
    // behind 48, so the values must still rise.
    for (int i = 0; i < 50; ++i) heap.push(i % 3, i);
    heap.pop();
    for (int i = 50; i < 60; ++i) heap.push(0, i);
    int last = -1;
    int deadline = 0;
    // Stops at the first entry with deadline 1, where the values start low again.
    while (!heap.empty() && heap.next_deadline() == deadline) {
        const int value = heap.pop();
        EXPECT_GT(value, last);
        last = value;
    }
}

TEST(DeadlineHeap, HoldsMoveOnlyValues) {
    vuro::DeadlineHeap<int, std::unique_ptr<int>> heap;
    heap.push(2, std::make_unique<int>(20));
    heap.push(1, std::make_unique<int>(10));
    EXPECT_EQ(*heap.pop(), 10);
    EXPECT_EQ(*heap.pop(), 20);
    EXPECT_TRUE(heap.empty());
}

}  // namespace
}  // namespace deadline_heap_test
