// The tree host's toolkit backend over the native layer, its windows facet:
// windows found by their content handle, captures, monitors, the tracked drag-
// region element, the sidebar, the shell window and quitting.

#include "vuro/toolkit/xaml_backend.hpp"

#include <cstdint>
#include <utility>

#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

void XamlBackend::xaml_ensure_shell_window(bool create) { vuro_xaml_ensure_shell_window(create ? 1 : 0); }

void XamlBackend::xaml_post_quit(std::int32_t) { vuro_xaml_quit(); }

std::expected<std::vector<std::uint8_t>, std::string> XamlBackend::tk_capture_main_window() {
    return tk_snapshot(nullptr);
}

std::expected<std::vector<std::uint8_t>, std::string> XamlBackend::tk_capture_window_element(VuroXamlHandle content) {
    return tk_snapshot(content);
}

std::optional<VuroXamlHandle> XamlBackend::tk_open_window(NodeId root, const WindowSpec& spec, bool owned) {
    return tk_window_open(root.pack(), spec, owned);
}

// The window reports the request, hides, and waits for the framework's
// teardown, which releases its root and so destroys it.
void XamlBackend::tk_close_window(VuroXamlHandle content) {
    if (auto entry = tk_secondary_window(content)) vuro_xaml_window_post_close(entry->window);
}

void XamlBackend::tk_activate_window(VuroXamlHandle content) { vuro_xaml_window_activate(tk_window_for(content)); }

void XamlBackend::tk_set_window_title(VuroXamlHandle content, std::string_view title) {
    vuro_xaml_window_set_title(tk_window_for(content), tk_c_text(title).c_str());
}

void XamlBackend::tk_window_command(VuroXamlHandle content, WindowCommand command) {
    tk_window_apply(content, command);
}

std::optional<Rect> XamlBackend::tk_window_frame(VuroXamlHandle content) { return vuro::tk_window_frame(content); }

std::optional<std::pair<double, double>> XamlBackend::tk_main_window_info() {
    if (tk_main_window() == nullptr) return std::nullopt;
    double width = 0;
    double height = 0;
    vuro_xaml_window_metrics(tk_main_window(), &width, &height);
    return std::pair{width, height};
}

std::vector<MonitorInfo> XamlBackend::tk_list_monitors() { return tk_monitors(); }

void XamlBackend::tk_track_element(VuroXamlHandle element, bool on) {
    tk_track_set(element, on);
    vuro_xaml_track_element(element, on ? 1 : 0);
}

bool XamlBackend::tk_dismiss_tracked_element() {
    const auto layers = tk_layers();
    if (layers.empty()) return false;
    vuro::tk_emit_event(layers.back().node, PieceEvent::DismissRequest{0});
    return true;
}

bool XamlBackend::tk_toggle_sidebar() { return vuro_xaml_toggle_sidebar() != 0; }

}  // namespace vuro
