// The animation a property or frame change runs with. While an animation
// transaction runs, its animation wins over the one a node carries; the
// effects the change triggers are drained inside the transaction, so their
// property changes animate too. Transactions nest; each restores the
// animation it found, also when its change stops.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "vuro/reactive/batch.hpp"

namespace vuro {

struct AnimationSpec {
    std::uint64_t kind = 0;  // handed to the backend with the duration
    std::uint64_t param_a = 0;
    std::uint64_t param_b = 0;
    std::uint64_t duration_ms = 0;  // 0 or less: set at once
    std::uint32_t extra = 0;
    std::uint8_t flag = 0;
    friend bool operator==(const AnimationSpec&, const AnimationSpec&) = default;
};

// A copy of the innermost running transaction's animation; none outside one.
std::optional<AnimationSpec> app_current_animation();

namespace detail {
// Sets the animation and answers the one it replaced.
std::optional<AnimationSpec> exchange_current_animation(std::optional<AnimationSpec> animation);
}  // namespace detail

template <class F>
void app_with_animation(AnimationSpec animation, F&& change) {
    struct Restore {
        explicit Restore(std::optional<AnimationSpec> previous) : saved(previous) {}
        std::optional<AnimationSpec> saved;
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;
        ~Restore() { detail::exchange_current_animation(saved); }
    } restore(detail::exchange_current_animation(animation));
    std::invoke(std::forward<F>(change));
    reactive_flush_now();
}

}  // namespace vuro
