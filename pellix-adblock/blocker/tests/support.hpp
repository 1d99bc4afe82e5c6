// Test helpers: a wall clock the test moves, waiting on an asynchronous
// operation's continuation with a deadline, and a blocker in a folder.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <vuro/testing/support.hpp>

#include "pellix/adblock/blocker/blocker.hpp"
#include "pellix/adblock/blocker/update_job.hpp"
#include "pellix/adblock/lib/list_text.hpp"

namespace pellix::testing {

using vuro::testing::TempDir;

class TestClock final : public BlockerClock {
public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::time_point(std::chrono::seconds(seconds.load()));
    }
    std::atomic<std::int64_t> seconds{1'800'000'000};
};

inline constexpr auto kDeadline = std::chrono::seconds(20);

// Starts an operation with a continuation and answers what it was given.
template <class T, class Start>
T await(Start start) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    start([promise](T value) { promise->set_value(std::move(value)); });
    if (future.wait_for(kDeadline) != std::future_status::ready) {
        ADD_FAILURE() << "the operation did not finish";
        std::abort();
    }
    return future.get();
}

// Waits, without sleeping, until `done` holds.
template <class Pred>
bool eventually(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

inline std::optional<BlockerError> compile(const Blocker& blocker, const Level& level) {
    return await<std::optional<BlockerError>>(
        [&](auto done) { adblock_compile_level(blocker, adblock_settings_snapshot(blocker), level, std::move(done)); });
}

}  // namespace pellix::testing
