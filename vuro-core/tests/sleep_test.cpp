/*
 * Checks that a sleep posts one delayed job, stays pending until that job runs and then wakes its
 * task. The fixture installs a poster that only queues jobs, and run_delayed fires them by hand,
 * so no test waits.
 */
#include "vuro/core/sleep.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/reactive/post.hpp"
#include "vuro/testing/support.hpp"

namespace vuro {
namespace sleep_test {
namespace {

using testing::CountingWaker;

// What the delayed poster was given; run at once by the test (the poster's
// wait is not what is tested).
std::vector<OnceFn<void()>>& delayed() {
    // The list outlives each fixture, so the constructor empties it to drop jobs left by an
    // earlier test.
    static std::vector<OnceFn<void()>> posted;
    return posted;
}

class SleepTest : public ::testing::Test {
protected:
    SleepTest() {
        reactive_install_delayed_poster([](std::uint32_t, OnceFn<void()> f) { delayed().push_back(std::move(f)); });
        delayed().clear();
    }
    void run_delayed() {
        // Moving the jobs out first means that a job which posts again adds to the list and not to
        // the vector being walked.
        std::vector<OnceFn<void()>> due = std::move(delayed());
        delayed().clear();
        for (OnceFn<void()>& f : due) std::move(f)();
    }
    Poll<void> poll(SleepFuture& sleep) {
        Context cx(waker);
        return sleep.poll(cx);
    }

    std::shared_ptr<CountingWaker> wakes = std::make_shared<CountingWaker>();
    Waker waker = Waker::from_shared(wakes);
};

TEST_F(SleepTest, ASleepCompletesOnlyAfterItsOneFire) {
    // Even a sleep of 0 ms goes through the poster and is pending at first.
    SleepFuture sleep = app_sleep_new(0);
    EXPECT_TRUE(poll(sleep).is_pending());
    EXPECT_TRUE(poll(sleep).is_pending());
    EXPECT_TRUE(poll(sleep).is_pending());
    EXPECT_EQ(delayed().size(), 1U);  // scheduled once
    EXPECT_EQ(wakes->wakes, 0);

    run_delayed();
    EXPECT_EQ(wakes->wakes, 1);
    EXPECT_TRUE(poll(sleep).is_ready());
    EXPECT_TRUE(delayed().empty());
}

TEST_F(SleepTest, ASleepDroppedBeforeItsFireWakesHarmlessly) {
    {
        SleepFuture sleep = app_sleep_new(50);
        EXPECT_TRUE(poll(sleep).is_pending());
    }
    run_delayed();
    EXPECT_EQ(wakes->wakes, 1);
}

}  // namespace
}  // namespace sleep_test
}  // namespace vuro
