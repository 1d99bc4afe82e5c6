// The toolkit backend's windows, found by their content handle (else the main
// window, closing excepted), the monitors, the tracked drag-region element,
// the shell window and quitting.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/core/geometry.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/platform_records.hpp"
#include "vuro/core/window_records.hpp"

namespace vuro {

class TkWindows {
public:
    // The spec is borrowed for the call. None means there is no content handle to pass to the
    // calls below, so check before dereferencing.
    virtual std::optional<VuroXamlHandle> tk_open_window(NodeId root, const WindowSpec& spec, bool owned) = 0;
    // Without the main-window fallback here, a handle that matches nothing cannot close the main
    // window by mistake.
    virtual void tk_close_window(VuroXamlHandle content) = 0;
    virtual void tk_activate_window(VuroXamlHandle content) = 0;
    // The fallback makes a stale handle act elsewhere instead of failing: a title meant for a
    // window already closed lands on the main window, so drop handles once their window goes.
    virtual void tk_set_window_title(VuroXamlHandle content, std::string_view title) = 0;
    virtual void tk_window_command(VuroXamlHandle content, WindowCommand command) = 0;
    virtual std::optional<Rect> tk_window_frame(VuroXamlHandle content) = 0;
    // Holds either the bytes or an error text; reading the value without testing for the error is
    // undefined behaviour.
    virtual std::expected<std::vector<std::uint8_t>, std::string> tk_capture_main_window() = 0;
    virtual std::expected<std::vector<std::uint8_t>, std::string> tk_capture_window_element(VuroXamlHandle content) = 0;
    virtual std::optional<std::pair<double, double>> tk_main_window_info() = 0;
    virtual std::vector<MonitorInfo> tk_list_monitors() = 0;
    virtual void tk_track_element(VuroXamlHandle element, bool on) = 0;
    virtual bool tk_dismiss_tracked_element() = 0;
    virtual bool tk_toggle_sidebar() = 0;
    virtual void xaml_ensure_shell_window(bool create) = 0;
    virtual void xaml_post_quit(std::int32_t exit_code) = 0;

protected:
    ~TkWindows() = default;
};

}  // namespace vuro
