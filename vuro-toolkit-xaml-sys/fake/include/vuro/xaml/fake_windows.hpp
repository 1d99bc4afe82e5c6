// The recording layer's windows and element utilities: what a test reads
// back after the binding opened, changed or destroyed a window, gave an
// element a size, cursor or automation id, or handed a link to the desktop,
// and the desktop events a test raises on a window. The main window is
// "main" in the call log, a secondary window "win:<ctx>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/xaml/types.h"
#include "vuro/xaml/windows.h"

namespace vuro::xaml {
struct WindowFrameState;
}

namespace vuro::xaml::fake {

struct WindowInfo {
    bool secondary = false;
    VuroCtx ctx = VURO_XAML_MAIN_WINDOW_CTX;
    bool owned = false;
    std::string title;
    double x = 0;
    double y = 0;
    double width = 0;  // content size in DIPs
    double height = 0;
    bool visible = true;
    std::int32_t state = 0;
    std::string menu;  // the last menu text installed
    std::string icon;
    std::int32_t flashes = 0;
    bool last_flash_critical = false;
    int root = 0;
    int content = 0;
};

// The window's record; a null, unknown or destroyed window stops.
const WindowInfo& window_info(const VuroXamlWindow* window);
const WindowFrameState& window_frame(const VuroXamlWindow* window);
// Live secondary windows in creation order.
std::vector<VuroXamlWindow*> secondary_windows();

// Desktop events: a close request (a secondary window is then hidden; a
// window that is not closable ignores it; vuro_xaml_window_post_close
// raises one from the next run_posted), activation, and a state change
// made by the user, reported by the layer's rules.
void raise_window_close_request(VuroXamlWindow* window);
void raise_window_activation(VuroXamlWindow* window, bool active);
void raise_user_state(VuroXamlWindow* window, std::int32_t state);

// The monitors vuro_xaml_monitors answers with.
void set_monitors(std::vector<VuroXamlMonitor> monitors);
// Elements marked as drag regions, in order.
std::vector<int> drag_regions();

struct ElementExtras {
    bool enabled = true;
    std::int32_t cursor = 0;
    std::string automation_id;
    double width = 0;
    double height = 0;
    bool scroll_viewer = false;
    bool horizontal = false;
    double scroll_offset = 0;
    double viewport = 0;
    bool progress_ring = false;
    // Accessibility.
    std::string name;
    std::string help;
    std::string status;
    std::string control_type;
    std::int32_t heading_level = 0;
    std::int32_t state = -1;  // -1 unset, 0 off, 1 on
    bool hidden = false;
};

const ElementExtras& element_extras(VuroXamlHandle handle);

// A toolbar item as the recording layer keeps it.
struct ToolbarItemInfo {
    std::string id;
    char kind = 'B';
    std::uint64_t token = 0;
    std::int32_t area = -1;      // -1 none, 0 content, 1 primary, 2 secondary
    std::int32_t position = -1;  // index among its area's controls
    std::int32_t overflow_order = 0;
    bool enabled = true;
    bool checked = false;
    std::int32_t selected = -1;  // segmented groups
    std::int32_t segments = 0;
    std::string text;  // search boxes
    std::vector<std::string> suggestions;
};

// The window's toolbar items in toolbar order; empty without a toolbar.
std::vector<ToolbarItemInfo> toolbar_items(const VuroXamlWindow* window);
// Whether the last finish left the toolbar shown.
bool toolbar_shown(const VuroXamlWindow* window);
// The user clicks an item: a button reports its token, a toggle flips and
// reports, a segmented group selects `segment` and reports.
void click_toolbar_item(const VuroXamlWindow* window, std::string_view id, std::int32_t segment = -1);
// The user submits `text` in a search box.
void submit_toolbar_search(const VuroXamlWindow* window, std::string_view id, std::string_view text);
// What vuro_xaml_measure answers for the element (0 by 0 until set).
void set_natural_size(VuroXamlHandle handle, double width, double height);
// The viewer's length along its own axis (the height of a vertical one).
void set_viewport(VuroXamlHandle scroll, double length);
// Links handed to the desktop, in order.
const std::vector<std::string>& opened_urls();

}  // namespace vuro::xaml::fake
