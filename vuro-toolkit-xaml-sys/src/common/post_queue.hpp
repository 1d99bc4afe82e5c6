// The hand-off through which any thread gets a function run on the
// user-interface thread. Calls wait in one first-in first-out queue; the
// platform side is told once per call (a "wake") and takes the oldest call
// for each wake, so calls run in posting order whoever woke first.
//
// Before the main window is published there is no one to wake: calls stay
// queued and are announced, in order, at publication, ahead of every later
// post. A published queue keeps accepting posts after the main window is
// destroyed (nothing is dropped); only when the waking side itself is gone
// (the loop's dispatcher torn down) are calls kept unannounced, and each
// such post is reported on standard error.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "vuro/xaml/types.h"

namespace vuro::xaml {

struct PostedCall {
    VuroXamlPostedFn function = nullptr;
    void* data = nullptr;
};

class PostQueue {
public:
    // Tells the user-interface thread that one more call waits. Called under
    // the queue's lock; it must not call back into the queue.
    using Waker = void (*)();

    // Any thread. A call without a function is ignored.
    void post(PostedCall call);

    // User-interface thread: from now on every post wakes; each call queued
    // so far is announced once, in order.
    void publish(Waker waker);

    // The waking side is gone; later posts are kept, not announced, and reported.
    void detach_waker();

    // User-interface thread: the oldest call, if any.
    std::optional<PostedCall> take();

    // Takes out every queued call of `function`, in order; the rest stay.
    std::vector<PostedCall> take_all(VuroXamlPostedFn function);

    bool published() const;
    std::size_t size() const;

    // Back to the state before any window (for tests).
    void reset();

private:
    mutable std::mutex mutex_;
    std::deque<PostedCall> calls_;
    std::size_t unannounced_ = 0;
    Waker waker_ = nullptr;
    bool published_ = false;
};

PostQueue& post_queue();

// Runs one posted call as a boundary: a failure inside it is contained.
void run_posted_call(const PostedCall& call);

}  // namespace vuro::xaml
