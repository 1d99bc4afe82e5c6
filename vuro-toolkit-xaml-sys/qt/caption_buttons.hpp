// The caption buttons of a window whose title bar its content draws (chrome
// mode 1). Such a window is frameless on Linux, so the desktop draws no
// buttons; the layer puts minimise, maximise or restore, and close at the
// right end of the title strip (the left end, mirrored, right to left), over
// the content, as the window's flags allow, named as the framework asks.
// Close asks the window to close as the desktop's button would.
#pragma once

#include "host_window.hpp"

namespace vuro::xaml::qt {

// Height of the title strip of a mode-1 window in DIPs; none in full screen.
inline constexpr double caption_strip_height = 32;

// Places (making them on first use) or hides the buttons of a mode-1 window
// for a strip of `strip_height` DIPs; other windows get none.
void place_caption_buttons(VuroXamlWindow& record, double strip_height);

}  // namespace vuro::xaml::qt
