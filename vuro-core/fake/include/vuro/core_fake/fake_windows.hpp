// The recording backend's windows: answers are fields a test sets.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/core/backend/windows.hpp"
#include "vuro/core_fake/recorder.hpp"

namespace vuro {

class FakeWindows : public virtual TkWindows, public virtual FakeRecorder {
public:
    // While set, tk_open_window records a failed line, returns nothing and uses up no handle
    // number.
    bool open_window_fails = false;
    // The answer of tk_dismiss_tracked_element, which leaves the field as it is; to model an
    // element that is gone after a dismissal, the test has to clear it itself.
    bool tracked_element_present = false;
    bool sidebar_present = true;  // whether a navigation view's pane can be toggled
    std::vector<MonitorInfo> monitors;
    // One frame for whichever window is asked about, and no frame until a test sets one.
    std::optional<Rect> window_frame;
    std::optional<std::pair<double, double>> main_window_info;
    // Shared by both capture calls. It succeeds by default with a few stub bytes; assigning
    // std::unexpected with a message makes both fail.
    std::expected<std::vector<std::uint8_t>, std::string> capture = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
    std::vector<WindowCommand> window_commands;  // in call order

    std::optional<VuroXamlHandle> tk_open_window(NodeId root, const WindowSpec& spec, bool owned) override;
    void tk_close_window(VuroXamlHandle content) override;
    void tk_activate_window(VuroXamlHandle content) override;
    void tk_set_window_title(VuroXamlHandle content, std::string_view title) override;
    void tk_window_command(VuroXamlHandle content, WindowCommand command) override;
    std::optional<Rect> tk_window_frame(VuroXamlHandle content) override;
    std::expected<std::vector<std::uint8_t>, std::string> tk_capture_main_window() override;
    std::expected<std::vector<std::uint8_t>, std::string> tk_capture_window_element(VuroXamlHandle content) override;
    std::optional<std::pair<double, double>> tk_main_window_info() override;
    std::vector<MonitorInfo> tk_list_monitors() override;
    void tk_track_element(VuroXamlHandle element, bool on) override;
    bool tk_dismiss_tracked_element() override;
    bool tk_toggle_sidebar() override;
    void xaml_ensure_shell_window(bool create) override;
    void xaml_post_quit(std::int32_t exit_code) override;
};

}  // namespace vuro
