// The apply-on-change binding: an effect that computes a value from what it
// reads, compares it with the value it applied last, and only when they
// differ applies the new one, untracked, and remembers it. The effect thus
// depends only on what the computation read, and a re-run that changed
// nothing costs one comparison and no tree call.
//
// A binding seeded with the value its piece was built with applies nothing on
// its creation run; an unseeded one always applies on that run. A failure in
// the computation or the apply keeps the last applied value, so the next run
// applies again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace detail {
template <class T, class Compute, class Apply, class Equal>
struct OnChange {
    Compute compute;
    Apply apply;
    Equal equal;
    std::shared_ptr<RefCell<std::optional<T>>> last;

    void operator()() const {
        T value = compute();
        {
            const auto seen = last->borrow();
            if (*seen && equal(**seen, value)) return;
        }
        untrack([&] { apply(value); });
        *last->borrow_mut() = std::move(value);
    }
};
}  // namespace detail

// Creates the binding's effect under the current owner (phase 0 unless
// given). `compute()` -> T runs tracked; `apply(const T&)` runs untracked.
template <class T, class Compute, class Apply, class Equal = std::equal_to<T>>
ReactiveKey bind_on_change(Compute compute, Apply apply, std::optional<T> seed = std::nullopt, Equal equal = {},
                           std::uint8_t phase = 0,
                           std::source_location location = std::source_location::current()) {
    static_assert(std::is_convertible_v<std::invoke_result_t<const Compute&>, T>, "compute() yields the value");
    using Run = detail::OnChange<T, Compute, Apply, Equal>;
    return reactive_effect_new(
        Run{std::move(compute), std::move(apply), std::move(equal),
            std::make_shared<RefCell<std::optional<T>>>(std::move(seed))},
        phase, location);
}

}  // namespace vuro::pieces
