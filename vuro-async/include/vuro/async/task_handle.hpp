// Blocking tasks: `spawn_task` runs a work function on the blocking pool and
// answers through a `TaskHandle`, a future of the work's value or a
// `TaskError`. Destroying the handle sets the task's cancel flag: a task that
// has not started leaves its work undone, one that runs goes to its end and
// its answer is dropped with the slot.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>

#include "vuro/async/blocking_pool.hpp"
#include "vuro/async/cancel_flag.hpp"
#include "vuro/async/reply_slot.hpp"
#include "vuro/base/futures.hpp"

namespace vuro {

enum class TaskError : std::uint8_t {
    Panicked = 0,   // the work stopped; what it stopped with is discarded
    Cancelled = 1,  // the task ended without an answer
};

template <class T>
class TaskHandle {
public:
    using Output = std::expected<T, TaskError>;

    TaskHandle(ReplySlot<Output> slot, CancelFlag cancel) : slot_(std::move(slot)), cancel_(std::move(cancel)) {}
    TaskHandle(TaskHandle&& other) noexcept
        : slot_(std::move(other.slot_)), cancel_(std::exchange(other.cancel_, std::nullopt)) {}
    TaskHandle& operator=(TaskHandle&&) = delete;
    ~TaskHandle() {
        if (cancel_) cancel_->set();
    }

    Poll<Output> poll(Context& cx) {
        Poll<std::optional<Output>> answer = slot_.poll(cx);
        if (answer.is_pending()) return Pending{};
        std::optional<Output> value = answer.take();
        if (!value) return Output(std::unexpected(TaskError::Cancelled));
        return std::move(*value);
    }

private:
    ReplySlot<Output> slot_;
    std::optional<CancelFlag> cancel_;
};

// Runs `work` (a callable answering a non-void value) on `pool`.
template <class F>
auto spawn_task(BlockingPool& pool, F work) -> TaskHandle<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    static_assert(!std::is_void_v<T>, "a task answers a value");
    using Output = std::expected<T, TaskError>;
    auto [sender, slot] = reply_channel<Output>();
    CancelFlag cancel;
    pool.spawn_blocking([work = std::move(work), sender = std::move(sender), cancel]() mutable {
        if (cancel.is_set()) return;  // the sender is destroyed unsent with this job
        std::optional<Output> answer;
        try {
            answer.emplace(work());
        } catch (...) {
            answer.emplace(std::unexpected(TaskError::Panicked));
        }
        std::move(sender).send(std::move(*answer));
    });
    return TaskHandle<T>(std::move(slot), std::move(cancel));
}

// Runs `work` on the process-wide blocking pool.
template <class F>
auto spawn_task(F work) {
    return spawn_task(BlockingPool::global(), std::move(work));
}

}  // namespace vuro
