// The user-interface thread's posters for tests: posted work waits in two
// queues (at once, after a delay) until a test runs it, so a test decides
// when a sleep ends or a woken task is polled again. The posters are
// process-wide and installed once; every test of the executable shares them.
#pragma once

#include <cstdint>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/reactive/post.hpp"

namespace vuro::webview::testing {

struct PostedWork {
    std::vector<OnceFn<void()>> now;
    std::vector<OnceFn<void()>> later;

    static PostedWork& installed() {
        static PostedWork& work = *[] {
            auto* queues = new PostedWork;
            reactive_install_main_poster([queues](OnceFn<void()> f) { queues->now.push_back(std::move(f)); });
            reactive_install_delayed_poster(
                [queues](std::uint32_t, OnceFn<void()> f) { queues->later.push_back(std::move(f)); });
            return queues;
        }();
        return work;
    }

    void clear() {
        now.clear();
        later.clear();
    }
    // Runs what was posted to run at once, including what that posts.
    void run_now() {
        while (!now.empty()) {
            auto due = std::move(now);
            now.clear();
            for (auto& f : due) std::move(f)();
        }
    }
    // Ends every pending delay, then runs what that woke.
    void run_later() {
        auto due = std::move(later);
        later.clear();
        for (auto& f : due) std::move(f)();
        run_now();
    }
};

}  // namespace vuro::webview::testing
