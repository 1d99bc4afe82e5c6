/*
 * Drives the frame scheduling for a node with a fake frame source, so the tests decide when a
 * frame arrives and at what time. A request is made only while the node has registrations and the
 * app is in the foreground, and one request serves them together. Each delivered frame runs the
 * registrations and asks for another if some still want frames. The fixture stores the callbacks
 * in asked, counts cancelled requests in cancels and logs the times that handlers saw.
 */
#include "vuro/core/frame_timing.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/core_thread_state.hpp"

namespace vuro {
namespace frame_timing_test {
namespace {

using ::testing::ElementsAre;

constexpr NodeId kNode{1, 4};

class FrameTimingTest : public ::testing::Test {
protected:
    FrameTimingTest() {
        // A handle dropped after its frame arrived cancels nothing.
        tree_core_state().frame_requester.replace([this](NodeId, FrameCallback callback) {
            // Shared by the callback and the handle, because either may outlive the other.
            auto fired = std::make_shared<bool>(false);
            asked.push_back([callback = std::move(callback), fired](double now) mutable {
                *fired = true;
                std::move(callback)(now);
            });
            return FrameRequestHandle([this, fired] { cancels += *fired ? 0 : 1; });
        });
    }
    // Forgetting the node comes first: dropping its request handle runs a function that uses this,
    // and leaving the background with registrations present would ask for new frames.
    ~FrameTimingTest() override {
        app_frame_forget_node(kNode);
        app_frame_set_background(false);
        tree_core_state().frame_requester.replace({});
    }
    // A registration that logs "<name> <now> <delta>" and finishes after `frames` frames.
    void add(std::uint64_t id, std::string name, int frames = 1000) {
        // The handler is copied into the registration, so the count is shared to stay the same
        // across copies.
        auto left = std::make_shared<int>(frames);
        FrameHandler handler = [this, name, left](const FrameTiming& timing) {
            log.push_back(name + " " + std::to_string(timing.now.seconds) + "." + std::to_string(timing.now.nanos) +
                          " " + std::to_string(timing.delta.seconds) + "." + std::to_string(timing.delta.nanos));
            return --*left == 0;
        };
        // Writes the registration directly, which asks for no frame; tests call
        // app_frame_request() themselves.
        tree_core_state().frame_timing.borrow_mut()->registrations[id] =
            FrameRegistration{.node = kNode, .callback = std::make_shared<RefCell<FrameHandler>>(handler)};
    }
    // Delivers the latest platform frame at `now` seconds.
    void frame(double now) {
        ASSERT_FALSE(asked.empty());
        // Taken out of the vector before the call, since running it may add the next request to
        // the same vector.
        FrameCallback callback = std::move(asked.back());
        asked.pop_back();
        std::move(callback)(now);
    }

    std::vector<FrameCallback> asked;
    int cancels = 0;
    std::vector<std::string> log;
};

TEST_F(FrameTimingTest, OneRequestPerNodeWhileARegistrationWantsFrames) {
    app_frame_request(kNode);
    EXPECT_TRUE(asked.empty());  // nothing registered
    // Added before "a" but logged after it, because registrations run in order of their id.
    add(2, "b", 2);
    add(1, "a", 1);
    app_frame_request(kNode);
    app_frame_request(kNode);
    ASSERT_EQ(asked.size(), 1u);
    // "a" finishes here and "b" has one frame left, so a new request follows. The second frame is
    // reported to "b" as 1.5 with a delta of 0.
    frame(1.5);
    frame(1.25);  // earlier than the last frame: time stands still
    EXPECT_THAT(log, ElementsAre("a 1.500000000 0.0", "b 1.500000000 0.0", "b 1.500000000 0.0"));
    EXPECT_TRUE(asked.empty());  // both finished: no further request
}

TEST_F(FrameTimingTest, AStaleOrInvalidFrameRunsNothingButAsksAgain) {
    add(1, "a");
    app_frame_request(kNode);
    FrameCallback stale = std::move(asked.back());
    asked.clear();
    app_frame_set_background(true);  // ends the request: its token is stale now
    EXPECT_EQ(cancels, 1);
    app_frame_set_background(false);
    ASSERT_EQ(asked.size(), 1u);
    std::move(stale)(2.0);
    EXPECT_TRUE(log.empty());
    // A negative time is invalid: no handler runs, but the request is renewed so that frames don't
    // stop.
    frame(-1);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(asked.size(), 1u);
    frame(3.0);
    frame(3.25);
    // The stale and invalid frames left no previous time behind. The frame at 3.0 counts as the
    // first, with delta 0, and 3.25 then gives 0.25.
    EXPECT_THAT(log, ElementsAre("a 3.0 0.0", "a 3.250000000 0.250000000"));
}

TEST_F(FrameTimingTest, BackgroundStopsFramesAndTheReturnStartsDeltasAtZero) {
    add(1, "a");
    app_frame_request(kNode);
    frame(1.0);
    app_frame_set_background(true);
    // The frame at 1.0 had already led to a new request, and this is the one cancelled.
    EXPECT_EQ(cancels, 1);
    app_frame_request(kNode);
    EXPECT_EQ(asked.size(), 1u);  // only the cancelled one
    app_frame_set_background(false);
    EXPECT_EQ(asked.size(), 2u);
    // Uses the newest callback. The delta is 0 and not 4, since time spent in the background
    // doesn't count.
    frame(5.0);
    EXPECT_THAT(log, ElementsAre("a 1.0 0.0", "a 5.0 0.0"));
}

TEST_F(FrameTimingTest, ForgettingTheNodeCancelsItsRequest) {
    add(1, "a");
    app_frame_request(kNode);
    app_frame_forget_node(kNode);
    EXPECT_EQ(cancels, 1);
    // The fake still holds the cancelled callback; delivering it late must run nothing.
    frame(1.0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tree_core_state().frame_timing.borrow()->registrations.empty());
}

TEST(FrameDurationTest, SecondsRoundToTheNearestNanosecond) {
    EXPECT_EQ(frame_duration_from_seconds(1.5), (FrameDuration{1, 500000000}));
    // This is 999999999.9 nanoseconds, which rounds to 1000000000 and has to carry into a full
    // second.
    EXPECT_EQ(frame_duration_from_seconds(0.9999999999), (FrameDuration{1, 0}));
    EXPECT_EQ(frame_duration_from_seconds(0), (FrameDuration{0, 0}));
}

}  // namespace
}  // namespace frame_timing_test
}  // namespace vuro
