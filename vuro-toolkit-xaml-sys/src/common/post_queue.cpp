/*
 * Keeps posted calls in one mutex-guarded deque and pairs them with wakes. A post either wakes at
 * once or raises a count of unannounced calls, which publish later pays off. The wake carries no
 * call; the woken side asks take for the oldest one and passes it to run_posted_call. Wakes can
 * outnumber calls, because take_all removes calls without lowering the count or recalling wakes,
 * so take may find nothing.
 */
#include "common/post_queue.hpp"

#include <cstdio>

#include "common/contain.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::xaml {

void PostQueue::post(PostedCall call) {
    if (call.function == nullptr) return;
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    if (waker_ != nullptr) {
        waker_();
        return;
    }
    ++unannounced_;
    if (published_) {
        std::fputs("vuro-toolkit-winui: a call was posted after the message loop ended; it stays queued\n", stderr);
        std::fflush(stderr);
    }
}

void PostQueue::publish(Waker waker) {
    std::lock_guard lock(mutex_);
    waker_ = waker;
    published_ = true;
    if (waker_ == nullptr) return;
    // One wake per waiting call, still under the lock, so a concurrent post cannot wake in
    // between. Posts kept after detach_waker are counted here too.
    for (; unannounced_ > 0; --unannounced_) waker_();
}

void PostQueue::detach_waker() {
    std::lock_guard lock(mutex_);
    waker_ = nullptr;
}

std::optional<PostedCall> PostQueue::take() {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) return std::nullopt;
    PostedCall call = calls_.front();
    calls_.pop_front();
    return call;
}

std::vector<PostedCall> PostQueue::take_all(VuroXamlPostedFn function) {
    std::lock_guard lock(mutex_);
    std::vector<PostedCall> taken;
    std::erase_if(calls_, [&](const PostedCall& call) {
        if (call.function != function) return false;
        taken.push_back(call);
        return true;
    });
    return taken;
}

bool PostQueue::published() const {
    std::lock_guard lock(mutex_);
    return published_;
}

std::size_t PostQueue::size() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

void PostQueue::reset() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    unannounced_ = 0;
    waker_ = nullptr;
    published_ = false;
}

PostQueue& post_queue() {
    static PostQueue queue;
    return queue;
}

// Takes no queue lock, so the posted function may itself post.
void run_posted_call(const PostedCall& call) {
    run_callback("posted call", [&] { call.function(call.data); });
}

}  // namespace vuro::xaml

extern "C" void vuro_xaml_post(VuroXamlPostedFn function, void* data) {
    vuro::xaml::entry_void("vuro_xaml_post", [&] { vuro::xaml::post_queue().post({function, data}); });
}
