// Starting asynchronous work on the user-interface thread's task executor
// through the spawner that the platform installs (reactive_set_spawner).
#pragma once

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/reactive/detail/runtime.hpp"

namespace vuro {

// Starts `future` through the installed spawner and answers its cancel
// handle; stops when no spawner is installed.
OnceFn<void()> reactive_spawn(BoxFuture<void> future);

}  // namespace vuro
