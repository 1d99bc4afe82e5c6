// Support for the layer's own tests: brings the process-wide state of the
// layer back to "no window yet" between tests that need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vuro/xaml/types.h"

namespace vuro::xaml::qt {

// Destroys the main window, forgets its record, empties the posting queue
// (unpublished again), the frame requests, delayed calls, accelerators,
// animations, presentations, the callback registry, the taskbar state with
// the launcher entry (back on the session bus), and the theme values.
void reset_layer_for_tests();

// Entries in the corner registry.
std::size_t corner_clip_count();

// Clicks the button behind the handle as the user would; false when it is none.
bool click_for_tests(VuroXamlHandle handle);

// One pixel (0xAARRGGBB) of the window's content as it is drawn now; none
// outside it or without content.
std::optional<std::uint32_t> window_pixel_for_tests(VuroXamlWindow* window, int x, int y);

// One pixel (0xAARRGGBB) of `content` as it is drawn now, `x` points right of
// `element`'s left edge (left of it when negative), at its vertical middle.
std::optional<std::uint32_t> element_pixel_for_tests(VuroXamlHandle content, VuroXamlHandle element, int x);

// The accessible name the element's widget carries.
std::string accessible_name_for_tests(VuroXamlHandle handle);

// Whether the handle is a button.
bool is_button_for_tests(VuroXamlHandle handle);

// Per item of a navigation view's menu (or of a sidebar's own list): whether
// it shows an icon, and its text.
std::vector<bool> nav_menu_icons_for_tests(VuroXamlHandle nav);
std::vector<std::string> nav_menu_titles_for_tests(VuroXamlHandle nav);

// Chooses a menu row as a click would; false when there is no such row.
bool nav_menu_choose_for_tests(VuroXamlHandle nav, int row);

}  // namespace vuro::xaml::qt
