// Callables that the tree calls long after a piece was built (drag sources,
// drop targets): each captures the reactive owner current when it is made
// and an alive flag that a cleanup on that owner clears. While the flag is
// set the callable runs with that owner current, so what it creates belongs
// to the piece; once the owner is gone it answers its fallback without
// calling anything.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

// Set until the owner it was made on is disposed (at once, on a gone owner).
std::shared_ptr<bool> owner_alive_flag(OwnerKey owner);

// `f` guarded by the current owner; a call after that owner's disposal
// answers `fallback`.
template <class R, class F>
auto mod_guard_callable(F f, R fallback) {
    const OwnerKey owner = reactive_current_owner();
    return [alive = owner_alive_flag(owner), owner, f = std::move(f), fallback](auto&&... args) -> R {
        if (!*alive) return fallback;
        return with_owner(owner, [&]() -> R { return f(std::forward<decltype(args)>(args)...); });
    };
}

}  // namespace vuro::pieces
