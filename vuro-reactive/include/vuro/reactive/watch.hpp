// Effects that keep something outside the signal graph in step with a value.
// A watch follows a source and hands every later value, with the previous
// one, to a handler; its first run (at creation) only primes it. An
// apply-on-change effect applies the source's value when it differs from the
// value it applied last. These are the framework's effects that act on
// changes: the pieces' bindings and the preferences' write-backs use them. Handlers and apply steps run untracked, so what they
// read never becomes a dependency; the source's reads do.
#pragma once

#include <cstdint>
#include <functional>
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
        untrack([&] {
            if constexpr (std::is_invocable_v<const Handler&, T, T>)
                handler_(std::move(value), std::move(*previous));
            else
                handler_(std::move(value));
        });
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

template <class T, class Source, class Apply, class Equal>
class ApplyOnChangeRun {
public:
    ApplyOnChangeRun(std::optional<T> seed, Source source, Apply apply, Equal equal)
        : source_(std::move(source)), apply_(std::move(apply)), equal_(std::move(equal)), last_(std::move(seed)) {}
    void operator()() const {
        T value = source_();
        {
            auto last = last_.borrow();
            if (*last && equal_(**last, value)) return;
        }
        untrack([&] { apply_(std::as_const(value)); });
        swap_into(last_, std::optional<T>(std::move(value)));
    }

private:
    Source source_;
    Apply apply_;
    Equal equal_;
    RefCell<std::optional<T>> last_;
};

}  // namespace detail

// A watch of `source` (a const callable answering the watched value, or
// nothing for a watch that only subscribes). `handler(new, previous)`,
// `handler(new)` or `handler()` runs on every run after the first, without
// an equality test. Phase 1 by default, so it sees what phase 0 settled.
template <class Source, class Handler>
ReactiveKey effect_watch_new(Source source, Handler handler, std::uint8_t phase = 1,
                             std::source_location location = std::source_location::current()) {
    using Run = detail::WatchRun<Source, Handler>;
    return detail::effect_new_in_place<Run>(phase, location, std::move(source), std::move(handler));
}

// Applies `source`'s value (a T) with `apply(value)` whenever `equal` says
// it differs from the value applied last. Without a seed the first run always
// applies; with the value the target already shows, only when the source
// differs from it. A failure in the source or the apply keeps the last
// applied value, so the next run applies again. Phase 0 unless given.
template <class T, class Source, class Apply, class Equal = std::equal_to<T>>
ReactiveKey effect_apply_on_change_new(Source source, Apply apply, std::optional<T> seed = std::nullopt,
                                       Equal equal = {}, std::uint8_t phase = 0,
                                       std::source_location location = std::source_location::current()) {
    static_assert(std::is_convertible_v<std::invoke_result_t<const Source&>, T>, "source() yields the value");
    using Run = detail::ApplyOnChangeRun<T, Source, Apply, Equal>;
    return detail::effect_new_in_place<Run>(phase, location, std::move(seed), std::move(source), std::move(apply),
                                            std::move(equal));
}

}  // namespace vuro
