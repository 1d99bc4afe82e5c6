// Snapshots and the element state probe in the recording layer.

#include <cstdlib>
#include <cstring>

#include "common/accessibility_roles.hpp"
#include "fake_state.hpp"
#include "fake_windows_state.hpp"
#include "vuro/xaml/probe.h"
#include "vuro/xaml/snapshots.h"

namespace vuro::xaml::fake {

namespace {

// Answers the program's questions about windows and elements from the recorded state, with nothing
// drawn behind them. Snapshots of both window kinds go through one helper, which gives back the
// status or image bytes a test set beforehand. vuro_xaml_read_props fills a probe from an element
// and its extras, then climbs the parents to work out position and visibility. Texts in a probe
// are strdup copies, with null for an empty one.
char* copy_non_empty(const std::string& text) { return text.empty() ? nullptr : ::strdup(text.c_str()); }

bool is_content_canvas(int id) {
    for (const auto& [record, info] : windows_state().windows) {
        if (info.content == id) return true;
    }
    return false;
}

// Returns 1 for a null or unknown window and for one of the other kind, then any non-zero status a
// test has set, and 0 on success.
std::int32_t snapshot(VuroXamlWindow* window, const char* path, bool secondary) {
    auto it = windows_state().windows.find(window);
    if (window == nullptr || it == windows_state().windows.end() || it->second.secondary != secondary) return 1;
    WindowsState& windows = windows_state();
    if (windows.snapshot_status != 0) return windows.snapshot_status;
    if (path != nullptr && path[0] != '\0') {
        // No file is written; the path is only noted for snapshot_paths.
        windows.snapshot_paths.emplace_back(path);
        return 0;
    }
    // Points into snapshot_png without copying, so the bytes hold only until set_snapshot_result
    // replaces that string.
    window->bytes = VuroXamlBytes{windows.snapshot_png.data(), windows.snapshot_png.size()};
    return 0;
}

}  // namespace

void set_snapshot_result(std::int32_t status, std::string png) {
    windows_state().snapshot_status = status;
    windows_state().snapshot_png = std::move(png);
}

const std::vector<std::string>& snapshot_paths() { return windows_state().snapshot_paths; }

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

int32_t vuro_xaml_snapshot_window(VuroXamlWindow* window, const char* path) {
    record("vuro_xaml_snapshot_window", "{}, \"{}\"", window_ref(window), path == nullptr ? "" : path);
    if (window == state().window_record && state().window.destroyed) return 1;
    return snapshot(window, path, false);
}

int32_t vuro_xaml_snapshot_window2(VuroXamlWindow* window, const char* path) {
    record("vuro_xaml_snapshot_window2", "{}, \"{}\"", window_ref(window), path == nullptr ? "" : path);
    return snapshot(window, path, true);
}

int64_t vuro_xaml_window_drawn_frames(VuroXamlWindow* window, int32_t request) {
    record("vuro_xaml_window_drawn_frames", "{}, {}", window_ref(window), request);
    if (window == nullptr || !windows_state().windows.contains(window)) return -1;
    // A requested frame counts as drawn at once: from 4, a non-zero request returns 5 and a zero
    // one returns 4. All windows share the counter.
    if (request != 0) ++windows_state().drawn_frames;
    return windows_state().drawn_frames;
}

int32_t vuro_xaml_window_content_offset(VuroXamlWindow* window, double* x, double* y) {
    record("vuro_xaml_window_content_offset", "{}", window_ref(window));
    if (window == nullptr || !windows_state().windows.contains(window)) return 1;
    if (x != nullptr) *x = 0;
    if (y != nullptr) *y = 0;
    return 0;
}

void vuro_xaml_read_props(VuroXamlHandle handle, VuroXamlProbe* probe) {
    record("vuro_xaml_read_props", "{}", ref(handle));
    if (probe == nullptr) return;
    *probe = VuroXamlProbe{};
    // -1 means not known. These are set before the null check so that a null handle also yields a
    // probe with defined values.
    probe->toggled = -1;
    probe->enabled = -1;
    probe->visible = -1;
    if (handle == nullptr) return;
    entry_void("vuro_xaml_read_props", [&] {
        const Element& element = element_of(handle);
        const ElementExtras& extras = extras_of(handle);
        probe->name = copy_non_empty(extras.name);
        probe->item_status = copy_non_empty(extras.status);
        probe->automation_id = copy_non_empty(extras.automation_id);
        probe->heading_level = extras.heading_level;
        probe->role = extras.heading_level != 0 ? heading_role : role_from_control_type(extras.control_type);
        probe->has_accessibility = 1;
        // Elements that are not controls keep -1.
        if (element.control) probe->enabled = extras.enabled ? 1 : 0;
        bool hidden = false;
        int reference = 0;
        double x = 0;
        double y = 0;
        // Adds up frame offsets until a window's content canvas is reached, whose own offset is
        // left out. A button at 5, 7 in a panel at 10, 20 on the canvas comes to 15, 27.
        for (int id = element.id; id != 0; id = element_at(id).parent) {
            const Element& at = element_at(id);
            // One hidden ancestor hides the element. The canvas counts too, as this comes before
            // the break.
            hidden = hidden || !at.visible;
            if (is_content_canvas(id)) {
                reference = id;
                break;
            }
            x += at.frame.x;
            y += at.frame.y;
        }
        if (hidden) {
            probe->visible = 0;
            return;
        }
        // The climb ended without a content canvas, so the element is in no window: visible stays
        // -1 and no frame is given.
        if (reference == 0) return;
        probe->visible = 1;
        probe->has_frame = 1;
        probe->frame_x = x;
        probe->frame_y = y;
        probe->frame_width = element.frame.width;
        probe->frame_height = element.frame.height;
    });
}

// No window system sends the recording layer input.
uint64_t vuro_xaml_input_mark(void) { return 0; }

int32_t vuro_xaml_input_mark_passed(uint64_t) { return 1; }

}  // extern "C"
