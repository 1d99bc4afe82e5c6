// The recording layer's state for windows, element utilities and shell
// services, beside the shared state of fake_state.hpp.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/contain.hpp"
#include "common/menu_text.hpp"
#include "common/toolbar_text.hpp"
#include "vuro/xaml/fake_presentations.hpp"
#include "vuro/xaml/fake_services.hpp"
#include "vuro/xaml/fake_windows.hpp"
#include "vuro/xaml/inspector.h"

namespace vuro::xaml::fake {

// A text the caller may leave null, as the recording keeps it.
inline const char* text_or_empty(const char* text) { return text == nullptr ? "" : text; }

// Calls a callback the caller registered, if any, containing what it throws.
template <class Callback, class... A>
void raise(Callback callback, A... args) {
    if (callback == nullptr) return;
    run_callback("raised callback", [&] { callback(args...); });
}

struct InspectorEntry {
    InspectorInfo info;
    VuroXamlInspectorSizeCallback callback = nullptr;
};

struct ServicesState {
    bool instance_running = false;
    std::vector<std::pair<std::string, std::string>> jump_list;
    std::map<std::string, std::int32_t> image_builds;
    std::vector<std::string> opened_menus;
    std::vector<Announcement> announcements;
    bool reduce_motion = false;
    std::map<int, InspectorEntry> inspectors;
    std::string clipboard;
};

struct FakeToolbar {
    ToolbarOrder order;
    std::vector<std::unique_ptr<ToolbarItemInfo>> controls;
    std::map<std::string, ToolbarItemInfo*> by_id;
    std::map<std::string, std::string> last_search;
    bool shown = false;
};

struct WindowsState {
    std::map<const VuroXamlWindow*, FakeToolbar> toolbars;
    std::map<const VuroXamlWindow*, WindowInfo> windows;
    std::vector<VuroXamlWindow*> secondaries;
    std::vector<VuroXamlMonitor> monitors;
    std::vector<int> drag_regions;
    std::map<int, ElementExtras> extras;
    std::map<int, std::pair<double, double>> natural_sizes;
    std::vector<std::string> opened_urls;
    ServicesState services;
    std::vector<Presented> presented;
    std::int32_t snapshot_status = 0;
    std::string snapshot_png = "\x89PNG";
    std::vector<std::string> snapshot_paths;
    // The recording layer draws a requested frame at once.
    std::int64_t drawn_frames = 0;
};

WindowsState& windows_state();
void reset_windows_state();

// The main window's record was made (by vuro_xaml_window_new).
void register_main_window(VuroXamlWindow* record, const VuroXamlChrome* chrome, std::string title, double width,
                          double height);
// "main", "win:<ctx>" or "null" for the call log.
std::string window_ref(const VuroXamlWindow* window);
ElementExtras& extras_of(VuroXamlHandle handle);
// Empties the layer-wide services the common code keeps.
void reset_services_state();
// A pending presentation closes without a choice and answers by its rule.
void dismiss_presentation(std::uint64_t request);

}  // namespace vuro::xaml::fake
