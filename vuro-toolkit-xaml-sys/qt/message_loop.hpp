// The waits of the layer that run on the message loop.
#pragma once

#include <cstdint>

namespace vuro::xaml::qt {

// Pumps events (posted calls stay queued) until the window has drawn fresh
// frames: 10 frame ticks or 4 s on the first call of the process, 2 ticks
// or 2 s later. Answers the time it started, in 100-ns units of the
// monotonic clock.
std::int64_t pump_until_presented();

// Whether the hidden shell window was asked for. Linux has no message-only
// window: the request is kept as state.
bool shell_window_exists();

}  // namespace vuro::xaml::qt
