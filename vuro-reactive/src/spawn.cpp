/*
 * Passes a future to a copy of the installed spawner, called after the hold ends; panics when none
 * is set.
 */
#include "vuro/reactive/spawn.hpp"

#include "runtime_internal.hpp"
#include "vuro/base/panic.hpp"

namespace vuro {

OnceFn<void()> reactive_spawn(BoxFuture<void> future) {
    Spawner spawner;
    {
        detail::Hold h;
        spawner = h.rt().spawner;
    }
    if (!spawner) panic("vuro-reactive: no spawner installed (backend not started)");
    return spawner(std::move(future));
}

}  // namespace vuro
