// The poll/waker model of asynchronous work. A future is polled with a
// context carrying a waker; it answers ready with its output, or pending after
// arranging for the waker to be woken when a further poll may make progress.
// A pending future is polled again only after a wake; a ready one is not
// polled again. `Task<T>` is a C++20 coroutine that is itself a future: inside
// it `co_await` of any future polls that future with the task's own context,
// so the waker of whoever polls the task reaches the innermost future.
//
// Executors (the user-interface thread's tasks, the blocking pool, workers)
// are built where they are specified; this file has only the primitives.
//
// Compiler caveat (g++ 12): an aggregate temporary with members that need
// destruction, built anywhere inside a co_await expression (`co_await
// f(Options{name})`), is destroyed twice. Name such values before the
// co_await. Awaiting such an aggregate future directly does not compile.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "vuro/base/panic.hpp"

namespace vuro {

// The answer "not yet" of a poll.
struct Pending {};

// Answer of a poll: ready with a value, or pending.
template <class T>
class Poll {
public:
    using Output = T;

    Poll(Pending) {}                             // NOLINT: implicit so `return Pending{};` reads naturally
    Poll(T value) : value_(std::move(value)) {}  // NOLINT: implicit, `return value;` is ready
    static Poll ready(T value) { return Poll(std::move(value)); }

    bool is_ready() const { return value_.has_value(); }
    bool is_pending() const { return !value_.has_value(); }
    // The output of a ready poll.
    T& value() & { return *value_; }
    T take() { return std::move(*value_); }

private:
    std::optional<T> value_;
};

template <>
class Poll<void> {
public:
    using Output = void;

    Poll(Pending) {}  // NOLINT: implicit, as above
    static Poll ready() { return Poll(true); }

    bool is_ready() const { return ready_; }
    bool is_pending() const { return !ready_; }
    void take() {}

private:
    explicit Poll(bool ready) : ready_(ready) {}
    bool ready_ = false;
};

// The operations behind a waker, over one data word. `clone` answers the data
// word of a new waker for the same target; `wake` wakes and releases the data
// word; `wake_by_ref` wakes and keeps it; `drop` releases it. All four may be
// called from any thread.
struct WakerVTable {
    const void* (*clone)(const void* data);
    void (*wake)(const void* data);
    void (*wake_by_ref)(const void* data);
    void (*drop)(const void* data);
};

// The handle through which a pending future asks to be polled again. Copying
// clones, destruction drops. A moved-from or consumed waker wakes nothing.
class Waker {
public:
    // Adopts one share of `data` under `vtable`. An executor whose wakers need
    // no allocation (a task id as data word) builds them this way.
    static Waker from_raw(const void* data, const WakerVTable* vtable) noexcept { return Waker(data, vtable); }

    // A waker whose wake calls `target->wake()`; clones share the target.
    template <class W>
    static Waker from_shared(std::shared_ptr<W> target) {
        auto* block = new SharedBlock<W>;
        block->target = std::move(target);
        return Waker(block, &shared_vtable<W>);
    }

    // A waker that does nothing.
    static Waker noop() noexcept;

    Waker(const Waker& other) : data_(other.vtable_->clone(other.data_)), vtable_(other.vtable_) {}
    Waker(Waker&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), vtable_(std::exchange(other.vtable_, noop_vtable())) {}
    Waker& operator=(const Waker& other) {
        if (this != &other) *this = Waker(other);
        return *this;
    }
    Waker& operator=(Waker&& other) noexcept {
        if (this == &other) return *this;
        vtable_->drop(data_);
        data_ = std::exchange(other.data_, nullptr);
        vtable_ = std::exchange(other.vtable_, noop_vtable());
        return *this;
    }
    ~Waker() { vtable_->drop(data_); }

    // Wakes and consumes the waker.
    void wake() && {
        const void* data = std::exchange(data_, nullptr);
        std::exchange(vtable_, noop_vtable())->wake(data);
    }
    void wake_by_ref() const { vtable_->wake_by_ref(data_); }

    // True when both wakers wake the same target through the same operations,
    // so storing `other` in place of this one would change nothing.
    bool will_wake(const Waker& other) const noexcept { return data_ == other.data_ && vtable_ == other.vtable_; }

    const void* data() const noexcept { return data_; }
    const WakerVTable* vtable() const noexcept { return vtable_; }

private:
    Waker(const void* data, const WakerVTable* vtable) noexcept : data_(data), vtable_(vtable) {}
    static const WakerVTable* noop_vtable() noexcept;

    // Clones share one counted block, so they carry the same data word.
    template <class W>
    struct SharedBlock {
        std::atomic<std::size_t> refs{1};
        std::shared_ptr<W> target;
        static SharedBlock* of(const void* data) { return static_cast<SharedBlock*>(const_cast<void*>(data)); }
        static void release(const void* data) {
            SharedBlock* block = of(data);
            if (block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
        }
        static void wake_and_release(const void* data) {
            try {
                of(data)->target->wake();
            } catch (...) {
                release(data);
                throw;
            }
            release(data);
        }
    };
    template <class W>
    static constexpr WakerVTable shared_vtable{
        [](const void* d) -> const void* {
            SharedBlock<W>::of(d)->refs.fetch_add(1, std::memory_order_relaxed);
            return d;
        },
        [](const void* d) { SharedBlock<W>::wake_and_release(d); },
        [](const void* d) { SharedBlock<W>::of(d)->target->wake(); },
        [](const void* d) { SharedBlock<W>::release(d); },
    };

    const void* data_;
    const WakerVTable* vtable_;
};

// What a poll is given: the waker of the task being polled.
class Context {
public:
    explicit Context(const Waker& waker) noexcept : waker_(&waker) {}
    const Waker& waker() const noexcept { return *waker_; }

private:
    const Waker* waker_;
};

// The type-erased future, for boxing (executors keep `BoxFuture<void>`s).
template <class T>
class Future {
public:
    using Output = T;
    virtual ~Future() = default;
    virtual Poll<T> poll(Context& cx) = 0;
};

template <class T>
using BoxFuture = std::unique_ptr<Future<T>>;

namespace detail {
template <class P>
struct is_poll : std::false_type {};
template <class T>
struct is_poll<Poll<T>> : std::true_type {};
}  // namespace detail

// Anything with `Poll<T> poll(Context&)` is a future.
template <class F>
concept FutureLike = requires(F& f, Context& cx) {
    {f.poll(cx)};
}
&&detail::is_poll<decltype(std::declval<F&>().poll(std::declval<Context&>()))>::value;

template <FutureLike F>
using future_output_t = typename decltype(std::declval<F&>().poll(std::declval<Context&>()))::Output;

// A future whose poll is the given callable `Poll<T>(Context&)`.
template <class Fn>
class PollFn final : public Future<typename std::invoke_result_t<Fn&, Context&>::Output> {
public:
    using Output = typename std::invoke_result_t<Fn&, Context&>::Output;
    explicit PollFn(Fn fn) : fn_(std::move(fn)) {}
    Poll<Output> poll(Context& cx) override { return fn_(cx); }

private:
    Fn fn_;
};
template <class Fn>
PollFn<std::decay_t<Fn>> poll_fn(Fn&& fn) {
    return PollFn<std::decay_t<Fn>>(std::forward<Fn>(fn));
}

// Boxes any future (moving it) behind the type-erased interface.
template <FutureLike F>
BoxFuture<future_output_t<F>> box_future(F future) {
    using T = future_output_t<F>;
    if constexpr (std::is_base_of_v<Future<T>, F>) {
        return std::make_unique<F>(std::move(future));
    } else {
        struct Boxed final : Future<T> {
            explicit Boxed(F f) : inner(std::move(f)) {}
            Poll<T> poll(Context& cx) override { return inner.poll(cx); }
            F inner;
        };
        return std::make_unique<Boxed>(std::move(future));
    }
}

template <class T = void>
class Task;

namespace detail {

// Where a suspended task waits: the awaiter and how to poll it again.
struct TaskPromiseBase {
    Context* cx = nullptr;
    void* awaiter = nullptr;
    bool (*poll_awaiter)(void* awaiter, Context& cx) = nullptr;  // true once ready
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    template <class F>
    auto await_transform(F&& future);
};

template <class F>
struct awaited {
    using type = std::remove_reference_t<F>;
};
template <class T>
struct awaited<std::unique_ptr<Future<T>>> {
    using type = Future<T>;
};
template <class T>
struct awaited<std::unique_ptr<Future<T>>&> {
    using type = Future<T>;
};

// Holds the awaited future (by reference for an lvalue, by value otherwise)
// across suspensions and polls it with the task's current context. A failure
// of the inner poll is carried to `await_resume`, so it surfaces inside the
// task's body where a `try` can catch it.
template <class F>
struct FutureAwaiter {
    using Inner = typename awaited<F>::type;
    using Output = future_output_t<Inner>;

    F future;
    TaskPromiseBase* promise;
    std::optional<Poll<Output>> result{};
    std::exception_ptr error{};

    Inner& inner() {
        if constexpr (std::is_same_v<Inner, std::remove_reference_t<F>>)
            return future;
        else
            return *future;
    }
    bool poll_once(Context& cx) {
        try {
            Poll<Output> answer = inner().poll(cx);
            if (answer.is_pending()) return false;
            result.emplace(std::move(answer));
        } catch (...) {
            error = std::current_exception();
        }
        return true;
    }
    static bool poll_erased(void* self, Context& cx) { return static_cast<FutureAwaiter*>(self)->poll_once(cx); }

    bool await_ready() { return poll_once(*promise->cx); }
    void await_suspend(std::coroutine_handle<>) noexcept {
        promise->awaiter = this;
        promise->poll_awaiter = &poll_erased;
    }
    Output await_resume() {
        if (error) std::rethrow_exception(error);
        return result->take();
    }
};

template <class F>
auto TaskPromiseBase::await_transform(F&& future) {
    static_assert(FutureLike<typename awaited<F>::type>, "a task can only await futures");
    // g++ 12 destroys an aggregate temporary built inside a co_await
    // expression twice. Refusing aggregates that need destruction here turns
    // the common `co_await SomeFuture{member}` into a compile error instead.
    static_assert(std::is_lvalue_reference_v<F> || !std::is_aggregate_v<F> || std::is_trivially_destructible_v<F>,
                  "give this future a constructor, or name it before co_await (g++ 12 destroys aggregate "
                  "temporaries in co_await expressions twice)");
    return FutureAwaiter<F>{std::forward<F>(future), this};
}

template <class T>
struct TaskPromiseResult : TaskPromiseBase {
    std::optional<T> value;
    void return_value(T v) { value.emplace(std::move(v)); }
    Poll<T> take_output() { return Poll<T>::ready(std::move(*value)); }
};
template <>
struct TaskPromiseResult<void> : TaskPromiseBase {
    void return_void() {}
    Poll<void> take_output() { return Poll<void>::ready(); }
};

[[noreturn]] void task_polled_after_completion();

}  // namespace detail

// A coroutine future: the body starts on the first poll, runs until it awaits
// a pending future, and continues on a later poll once that future is ready.
// A stop inside the body leaves it through the poll that ran it. Dropping an
// unfinished task destroys its frame and with it the future it waits on.
template <class T>
class Task final : public Future<T> {
public:
    struct promise_type : detail::TaskPromiseResult<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~Task() override {
        if (handle_) handle_.destroy();
    }

    // Polling a finished task (or a moved-from one) is a broken invariant.
    Poll<T> poll(Context& cx) override {
        if (!handle_ || handle_.done()) detail::task_polled_after_completion();
        promise_type& promise = handle_.promise();
        promise.cx = &cx;
        struct ClearContext {
            promise_type& p;
            ~ClearContext() { p.cx = nullptr; }
        } clear{promise};
        if (promise.poll_awaiter) {
            if (!promise.poll_awaiter(promise.awaiter, cx)) return Pending{};
            promise.poll_awaiter = nullptr;
            promise.awaiter = nullptr;
        }
        handle_.resume();
        if (!handle_.done()) return Pending{};
        if (promise.error) std::rethrow_exception(std::exchange(promise.error, nullptr));
        return promise.take_output();
    }

    // Whether the body has run to its end (or stopped).
    bool is_finished() const { return !handle_ || handle_.done(); }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace vuro
