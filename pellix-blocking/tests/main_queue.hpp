// Test helper: a main poster that queues what is posted, from any thread,
// for the test thread to run. The poster is process-wide and installed once;
// each test drains on its own thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <vuro/reactive/post.hpp>

namespace pellix::testing {

class MainQueue {
public:
    static MainQueue& installed() {
        static MainQueue* const queue = [] {
            auto* made = new MainQueue;
            vuro::reactive_install_main_poster([made](vuro::OnceFn<void()> f) { made->push(std::move(f)); });
            return made;
        }();
        return *queue;
    }

    // Runs what was posted until `done` holds; false when the deadline passes.
    template <class Pred>
    bool drain_until(Pred done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (auto f = pop()) {
                (*f)();
                ++ran_;
            } else if (std::chrono::steady_clock::now() > deadline) {
                return false;
            } else {
                std::this_thread::yield();
            }
        }
        return true;
    }

    // Runs what is queued, and what that queues, until nothing is left.
    void run_pending() {
        while (auto f = pop()) {
            (*f)();
            ++ran_;
        }
    }

    // How many posted closures this queue has run.
    std::size_t ran() const { return ran_; }

private:
    void push(vuro::OnceFn<void()> f) {
        const std::lock_guard lock(lock_);
        posted_.push_back(std::move(f));
    }
    std::optional<vuro::OnceFn<void()>> pop() {
        const std::lock_guard lock(lock_);
        if (posted_.empty()) return std::nullopt;
        auto f = std::move(posted_.front());
        posted_.pop_front();
        return f;
    }

    std::mutex lock_;
    std::deque<vuro::OnceFn<void()>> posted_;
    std::size_t ran_ = 0;
};

}  // namespace pellix::testing
