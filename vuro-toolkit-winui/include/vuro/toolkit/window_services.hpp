// Windows and system services of the backend: the window chrome of an
// application description, secondary windows and their changes, the menu
// bar every menu-carrying window shares, toolbars, notification-area icons,
// the badge, capability levels, monitors, snapshots and presentations.
// Windows are named by their root element; a root that is no secondary
// window's means the main window. User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/core/geometry.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/core/platform_records.hpp"
#include "vuro/core/window_records.hpp"
#include "vuro/spec/app_description.hpp"
#include "vuro/spec/presentation.hpp"
#include "vuro/spec/toolbar_item.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

VuroXamlChrome tk_window_chrome(const AppDescription& description);

// Keeps the caption buttons of windows whose content draws the title bar on
// the layout direction's side and named in the chosen language, under the
// current owner. The catalog has no text for maximise: that button stays
// unnamed.
void tk_caption_buttons_follow_locale();

// The native layer's own texts follow the chosen language, under the
// current owner.
void tk_native_language_follows_locale();

// A secondary window reporting to `node`; its root element, none when the
// window could not be made. A window with a menu gets the current menu bar.
std::optional<VuroXamlHandle> tk_window_open(PackedNode node, const WindowSpec& spec, bool menu_less);
void tk_window_apply(VuroXamlHandle root, const WindowCommand& command);
std::optional<Rect> tk_window_frame(VuroXamlHandle root);

// The main window and every secondary window with a menu get the bar.
void tk_set_menu_bar(const std::vector<MenuItem>& items);
void tk_set_context_menu(VuroXamlHandle element, const std::vector<MenuItem>& items);

// Rebuilds the toolbar of the root's window; answers the number of items inserted.
std::uint32_t tk_set_toolbar(VuroXamlHandle root, const std::vector<ToolbarEntry>& items);
void tk_update_toolbar_item(VuroXamlHandle root, const ToolbarItemUpdate& update);

// The icons shown afterwards are exactly these, in this order, each kept by
// its id; an empty list removes every icon.
void tk_set_status_icons(const std::vector<StatusIcon>& icons);

// 0 fully, 1 partly, 2 not at all.
std::uint8_t tk_capability_level(std::uint8_t code);

std::vector<MonitorInfo> tk_monitors();

// A window description's size in device-independent pixels as the screen's
// pixels the window constructors take, at the primary screen's scale.
std::int32_t tk_screen_pixels(double dips);

// PNG bytes of the window's content, kept in memory (never a file).
std::expected<std::vector<std::uint8_t>, std::string> tk_snapshot(VuroXamlHandle root);

// Over the window whose content view is `window`; null answers none at once.
void tk_present(std::uint64_t request_id, const PresentSpec& spec, VuroXamlHandle window);

// The two words the main window's record lends out (what they hold is the
// native layer's); none without a main window or when it refuses.
struct NativeBytesView {
    std::uintptr_t data = 0;
    std::size_t length = 0;
    friend bool operator==(const NativeBytesView&, const NativeBytesView&) = default;
};
std::optional<NativeBytesView> tk_main_window_view();

// How often the main window's captured area has been drawn, asking for one
// more drawing when `request` is set; none without a main window.
std::optional<std::uint64_t> tk_main_window_drawn_frames(bool request);
// Where the main window's content starts inside its capture.
std::optional<std::pair<double, double>> tk_main_window_content_offset();

// The platform codes the core reads beside the canvas capability levels.
std::vector<std::uint8_t> tk_platform_codes();

// Puts the text (without NUL characters) on the clipboard; false when the desktop refused it.
bool tk_clipboard_set_text(std::string_view text);
// Switches the sidebar of the first navigation view with one; false when none was switched.
bool tk_toggle_sidebar();

}  // namespace vuro
