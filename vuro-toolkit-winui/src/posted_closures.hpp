// The closures handed to the native queue (`tk_post`, `tk_post_delayed`),
// kept here until they run. The native queue carries only a number, so a
// run that ends with calls still queued frees what they hold
// (`posted_drop_all`) and those calls, should they run later, find
// nothing and do nothing. Any thread may keep a closure; numbers are never
// reused.
#pragma once

#include <optional>

#include "vuro/base/callables.hpp"

namespace vuro::detail {

// Keeps `closure`; the answer is what the native call carries as its data.
void* posted_keep(OnceFn<void()> closure);
// The closure kept under `data`, taken out; empty once it ran or was dropped.
std::optional<OnceFn<void()>> posted_take(void* data);
// Frees every closure still kept, outside the lock (their destructors may post).
void posted_drop_all();

}  // namespace vuro::detail
