/*
 * Holds one pending callable: arming replaces it, and firing raises the generation, then empties
 * the slot before the call, so the callable can arm it again.
 */
#include "vuro/reactive/once_slot.hpp"

#include <utility>

namespace vuro {

void DeferredOnceSlot::arm(OnceFn<void()> f) {
    auto guard = pending_.borrow_mut();
    *guard = std::move(f);
}

std::optional<OnceFn<void()>> DeferredOnceSlot::take() {
    auto guard = pending_.borrow_mut();
    return std::exchange(*guard, std::nullopt);
}

std::uint64_t reactive_deferred_once_fire(DeferredOnceSlot& slot) {
    slot.generation_ += 1;
    if (std::optional<OnceFn<void()>> stored = slot.take()) (*stored)();
    return slot.generation_;
}

}  // namespace vuro
