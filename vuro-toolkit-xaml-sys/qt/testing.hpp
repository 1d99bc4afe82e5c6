// Support for the layer's own tests: brings the process-wide state of the
// layer back to "no window yet" between tests that need it.
#pragma once

#include <cstddef>

namespace vuro::xaml::qt {

// Destroys the main window, forgets its record, empties the posting queue
// (unpublished again), the frame requests, delayed calls, accelerators,
// animations, presentations, the callback registry and the theme values.
void reset_layer_for_tests();

// Entries in the corner registry.
std::size_t corner_clip_count();

}  // namespace vuro::xaml::qt
