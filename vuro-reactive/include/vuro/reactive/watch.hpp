// Effects that keep something outside the signal graph in step with a value.
// A watch follows a source and hands every later value, with the previous
// one, to a handler; its first run (at creation) only primes it. An
// apply-on-change effect applies the source's value when it differs from the
// value it applied last. Handlers and apply steps run untracked, so what they
// read never becomes a dependency; the source's reads do.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

namespace detail {

// Swaps `value` into a cell held exclusively for the swap; a second taker stops.
template <class T>
T swap_into(const RefCell<T>& cell, T value) {
    auto held = cell.borrow_mut();
    return std::exchange(*held, std::move(value));
}

template <class Source, class Handler, class T = std::invoke_result_t<const Source&>>
class WatchRun {
public:
    WatchRun(Source source, Handler handler) : source_(std::move(source)), handler_(std::move(handler)) {}
    void operator()() const {
        T value = source_();
        std::optional<T> previous = swap_into(last_, std::optional<T>(value));
        if (!previous) return;
        untrack([&] { handler_(std::move(value), std::move(*previous)); });
    }

private:
    Source source_;
    Handler handler_;
    RefCell<std::optional<T>> last_;
};

// A source without data only subscribes; the watch remembers that it has run.
template <class Source, class Handler>
class WatchRun<Source, Handler, void> {
public:
    WatchRun(Source source, Handler handler) : source_(std::move(source)), handler_(std::move(handler)) {}
    void operator()() const {
        source_();
        if (!swap_into(ran_, true)) return;
        untrack([&] { handler_(); });
    }

private:
    Source source_;
    Handler handler_;
    RefCell<bool> ran_;
};

template <class Source, class Apply, class T = std::invoke_result_t<const Source&>>
class ApplyOnChangeRun {
public:
    ApplyOnChangeRun(std::optional<T> seed, Source source, Apply apply)
        : source_(std::move(source)), apply_(std::move(apply)), last_(std::move(seed)) {}
    void operator()() const {
        T value = source_();
        {
            auto last = last_.borrow();
            if (*last && **last == value) return;
        }
        untrack([&] { apply_(std::as_const(value)); });
        swap_into(last_, std::optional<T>(std::move(value)));
    }

private:
    Source source_;
    Apply apply_;
    RefCell<std::optional<T>> last_;
};

}  // namespace detail

// A watch of `source` (a const callable answering the watched value, or
// nothing for a watch that only subscribes). `handler(new, previous)` (or
// `handler()`) runs on every run after the first, without an equality test.
template <class Source, class Handler>
ReactiveKey effect_watch_new(Source source, Handler handler, std::uint8_t phase = 1,
                             std::source_location location = std::source_location::current()) {
    using Run = detail::WatchRun<Source, Handler>;
    return detail::effect_new_in_place<Run>(phase, location, std::move(source), std::move(handler));
}

// Phase 0: applies `source`'s value with `apply(value)` whenever it differs
// from the last value applied; the first run always applies.
template <class Source, class Apply>
ReactiveKey effect_apply_on_change_new(Source source, Apply apply,
                                       std::source_location location = std::source_location::current()) {
    using Run = detail::ApplyOnChangeRun<Source, Apply>;
    return detail::effect_new_in_place<Run>(0, location, std::nullopt, std::move(source), std::move(apply));
}

// The same, seeded with the value the target already shows: the first run
// applies only when the source differs from it.
template <class T, class Source, class Apply>
ReactiveKey effect_apply_on_change_new_seeded(T initial, Source source, Apply apply,
                                              std::source_location location = std::source_location::current()) {
    using Run = detail::ApplyOnChangeRun<Source, Apply>;
    return detail::effect_new_in_place<Run>(0, location, std::optional<T>(std::move(initial)),
                                                     std::move(source), std::move(apply));
}

}  // namespace vuro
