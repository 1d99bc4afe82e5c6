// Runs a blocking job on the worker pool and hands its result to a
// continuation on the worker's thread. A job the pool destroys unrun still
// calls the continuation, with no value, so a waiting operation never hangs.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <vuro/async/blocking_pool.hpp>
#include <vuro/base/callables.hpp>

namespace pellix::detail {

template <class R>
class BlockingJob {
public:
    BlockingJob(vuro::OnceFn<R()> work, vuro::OnceFn<void(std::optional<R>)> then)
        : work_(std::move(work)), then_(std::move(then)) {}
    BlockingJob(BlockingJob&& other) noexcept
        : work_(std::exchange(other.work_, {})), then_(std::exchange(other.then_, {})) {}
    BlockingJob& operator=(BlockingJob&&) = delete;
    ~BlockingJob() {
        if (then_) std::exchange(then_, {})(std::nullopt);
    }
    void operator()() {
        R result = std::exchange(work_, {})();
        std::exchange(then_, {})(std::optional<R>(std::move(result)));
    }

private:
    vuro::OnceFn<R()> work_;
    vuro::OnceFn<void(std::optional<R>)> then_;
};

template <class R>
void run_blocking(vuro::OnceFn<R()> work, vuro::OnceFn<void(std::optional<R>)> then) {
    vuro::BlockingPool::global().spawn_blocking(BlockingJob<R>(std::move(work), std::move(then)));
}

}  // namespace pellix::detail
