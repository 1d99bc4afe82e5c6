/*
 * Runs queued jobs on detached workers that share one locked State with the pool object.
 * Submitting pushes a job and may start a worker; each worker takes jobs from the front and runs
 * them unlocked. Workers hold their own reference to State, so they can outlive the pool object.
 */
#include "vuro/async/blocking_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "vuro/async/thread.hpp"
#include "vuro/base/panic.hpp"

namespace vuro {

struct BlockingPool::State {
    Options options;
    mutable std::mutex lock;
    std::condition_variable wakeup;
    std::deque<OnceFn<void()>> queue;
    std::size_t thread_count = 0;
    std::size_t idle_count = 0;
    bool shutdown = false;
};

namespace {

void run_worker(const std::shared_ptr<BlockingPool::State>& state) {
    std::unique_lock guard(state->lock);
    for (;;) {
        while (state->queue.empty()) {
            // Looked at only when the queue is empty, so jobs queued before shutdown still run.
            if (state->shutdown) {
                --state->thread_count;
                return;
            }
            ++state->idle_count;
            auto status = state->wakeup.wait_for(guard, state->options.idle_timeout);
            --state->idle_count;
            // A job may arrive just as the wait times out; the worker then stays and takes it.
            // Leaving and lowering the count happen under one lock hold, so a submitter never
            // counts a worker that has gone.
            if (status == std::cv_status::timeout && state->queue.empty()) {
                --state->thread_count;
                return;
            }
        }
        OnceFn<void()> job = std::move(state->queue.front());
        state->queue.pop_front();
        guard.unlock();
        contain_void("vuro_async::blocking", "a blocking job panicked", [&] { job(); });
        // Destroys the captures before relocking, since their destructors may call back into the
        // pool.
        job = nullptr;
        guard.lock();
    }
}

bool start_worker(const std::shared_ptr<BlockingPool::State>& state) {
    std::shared_ptr<BlockingPool::State> shared = state;
    OnceFn<void()> body = [shared] { run_worker(shared); };
    // Called with the pool's lock held, so a starter must not run the body on the calling thread:
    // run_worker would lock the same mutex again.
    if (state->options.start_thread) return state->options.start_thread(std::move(body));
    return spawn_detached_thread("vuro-blocking", kBackgroundStackSize, std::move(body));
}

}  // namespace

BlockingPool& BlockingPool::global() {
    static BlockingPool* pool = new BlockingPool(Options{});
    return *pool;
}

std::size_t BlockingPool::default_max_threads() {
    std::size_t hardware = std::thread::hardware_concurrency();
    if (hardware == 0) return 4;
    return std::clamp<std::size_t>(hardware, 4, 32);
}

BlockingPool::BlockingPool(Options options) : state_(std::make_shared<State>()) {
    state_->options = std::move(options);
}

BlockingPool::~BlockingPool() {
    std::unique_lock guard(state_->lock);
    state_->shutdown = true;
    guard.unlock();
    state_->wakeup.notify_all();
}

void BlockingPool::spawn_blocking(OnceFn<void()> job) {
    std::unique_lock guard(state_->lock);
    state_->queue.push_back(std::move(job));
    // With one idle worker, a first queued job starts no thread (1 > 1 is false), while a second
    // one does (2 > 1).
    if (state_->queue.size() > state_->idle_count && state_->thread_count < state_->options.max_threads) {
        if (start_worker(state_)) {
            // The new worker cannot touch the count before this, because it first needs the lock
            // held here.
            ++state_->thread_count;
        } else if (state_->thread_count == 0) {
            // Workers leave only when the queue is empty, so with none alive the job at the back
            // is the only one.
            OnceFn<void()> unrun = std::move(state_->queue.back());
            state_->queue.pop_back();
            guard.unlock();
            return;  // `unrun` is destroyed here, outside the lock
        }
    }
    guard.unlock();
    state_->wakeup.notify_one();
}

BlockingPool::Stats BlockingPool::stats() const {
    std::lock_guard guard(state_->lock);
    return Stats{state_->thread_count, state_->idle_count, state_->queue.size()};
}

}  // namespace vuro
