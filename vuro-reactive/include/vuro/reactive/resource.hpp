// Resources: a value loaded asynchronously from the inputs its source reads.
// An effect (phase 1) re-reads the source and the version counter; when either
// differs from the pair it fetched for last, it gives up the running fetch,
// clears the value and spawns a new fetch, whose answer is written only if no
// newer fetch was started and the owner is still there (a once-slot's
// generation tells). Writing a new number to `version` refetches.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>
#include <variant>

#include "vuro/base/futures.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/once_slot.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/spawn.hpp"

namespace vuro {

template <class A>
struct Resource {
    Signal<std::optional<A>> value;  // none until the newest fetch has answered
    Signal<std::uint64_t> version;
};

namespace detail {

template <class F>
auto& future_of(F& f) {
    if constexpr (FutureLike<F>) {
        return f;
    } else {
        return *f;  // a boxed future
    }
}

template <class F>
using fetch_output_t = future_output_t<std::remove_reference_t<decltype(future_of(std::declval<F&>()))>>;

template <class F>
using answer_t = std::conditional_t<std::is_void_v<fetch_output_t<F>>, std::monostate, fetch_output_t<F>>;

// Polls the fetch; once it answers, writes the answer unless the slot's
// generation has moved on.
template <class F>
class ResourceCompletion final : public Future<void> {
public:
    using A = answer_t<F>;
    ResourceCompletion(std::shared_ptr<DeferredOnceSlot> slot, std::uint64_t generation, Signal<std::optional<A>> value,
                       F fetch)
        : slot_(std::move(slot)), generation_(generation), value_(value), fetch_(std::move(fetch)) {}

    Poll<void> poll(Context& cx) override {
        auto answer = future_of(fetch_).poll(cx);
        if (answer.is_pending()) return Pending{};
        std::shared_ptr<DeferredOnceSlot> slot = std::move(slot_);
        if (slot->generation() != generation_) return Poll<void>::ready();
        slot->take();  // this task's own handle, dropped uncalled
        if constexpr (std::is_void_v<fetch_output_t<F>>) {
            value_.set(A{});
        } else {
            value_.set(answer.take());
        }
        return Poll<void>::ready();
    }

private:
    std::shared_ptr<DeferredOnceSlot> slot_;
    std::uint64_t generation_;
    Signal<std::optional<A>> value_;
    F fetch_;
};

template <class Source, class Fetch>
class ResourceRun {
public:
    using Input = std::invoke_result_t<const Source&>;
    using Fut = std::invoke_result_t<const Fetch&, const Input&>;
    using A = answer_t<Fut>;

    ResourceRun(Signal<std::uint64_t> version, std::shared_ptr<DeferredOnceSlot> slot, Signal<std::optional<A>> value,
                Source source, Fetch fetch)
        : version_(version),
          slot_(std::move(slot)),
          value_(value),
          source_(std::move(source)),
          fetch_(std::move(fetch)) {}

    void operator()() const {
        const std::uint64_t version = version_.get();
        Input input = source_();
        untrack([&] { start_fetch_if_new(std::move(input), version); });
    }

private:
    void start_fetch_if_new(Input input, std::uint64_t version) const {
        {
            auto cached = cache_.borrow();
            if (*cached && (*cached)->first == input && (*cached)->second == version) return;
        }
        {
            auto cache = cache_.borrow_mut();
            *cache = std::make_optional(std::make_pair(input, version));
        }
        const std::uint64_t generation = reactive_deferred_once_fire(*slot_);
        value_.set(std::nullopt);
        auto completion = std::make_unique<ResourceCompletion<Fut>>(slot_, generation, value_, fetch_(input));
        slot_->arm(reactive_spawn(std::move(completion)));
    }

    Signal<std::uint64_t> version_;
    std::shared_ptr<DeferredOnceSlot> slot_;
    Signal<std::optional<A>> value_;
    Source source_;
    Fetch fetch_;
    RefCell<std::optional<std::pair<Input, std::uint64_t>>> cache_;
};

}  // namespace detail

// A resource under the current owner. `source()` (tracked) answers the
// input; `fetch(input)` answers a future (or a boxed one) of the answer.
template <class Source, class Fetch>
auto signal_resource_new(Source source, Fetch fetch, std::source_location location = std::source_location::current()) {
    using Run = detail::ResourceRun<Source, Fetch>;
    using A = typename Run::A;
    Resource<A> resource{signal_new(std::optional<A>{}, location), signal_new<std::uint64_t>(0, location)};
    auto slot = std::make_shared<DeferredOnceSlot>();
    detail::effect_new_in_place<Run>(1, location, resource.version, slot, resource.value, std::move(source),
                                     std::move(fetch));
    on_cleanup(reactive_current_owner(), [slot] { reactive_deferred_once_fire(*slot); });
    return resource;
}

}  // namespace vuro
