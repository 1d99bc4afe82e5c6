/*
 * Logs window calls and answers them from preset fields, without tracking which windows are open.
 * Opening makes a content handle, but closing only logs it and does not retire it. Answers such as
 * the frame, the captures and the sidebar flag are the same for whichever window is asked about,
 * and stay the same until the caller changes the field.
 */
#include "vuro/core_fake/fake_windows.hpp"

#include <algorithm>
#include <utility>

#include "fake_format.hpp"

namespace vuro {

using detail::flag;
using detail::node_name;

void FakeWindows::tk_track_element(VuroXamlHandle element, bool on) {
    record(fmt::format("tk_track_element({}, {})", handle_name(element), flag(on)));
}

bool FakeWindows::tk_dismiss_tracked_element() {
    record("tk_dismiss_tracked_element()");
    // Answers with the preset flag; tk_track_element does not set it, and dismissing does not
    // clear it.
    return tracked_element_present;
}

std::vector<MonitorInfo> FakeWindows::tk_list_monitors() {
    record("tk_list_monitors()");
    return monitors;
}

std::optional<VuroXamlHandle> FakeWindows::tk_open_window(NodeId root, const WindowSpec& spec, bool owned) {
    // The failing path returns before make_handle, so no handle is made, but the attempt is still
    // logged with its arguments and the word failed.
    if (open_window_fails) {
        record(fmt::format("tk_open_window({}, {}, {}) -> failed", node_name(root), spec.title, flag(owned)));
        return std::nullopt;
    }
    // Made before the line is built because the line ends with its name, as in -> h6.
    VuroXamlHandle content = make_handle();
    record(fmt::format("tk_open_window({}, {}, {}) -> {}", node_name(root), spec.title, flag(owned),
                       handle_name(content)));
    return content;
}

void FakeWindows::tk_close_window(VuroXamlHandle content) {
    record(fmt::format("tk_close_window({})", handle_name(content)));
}

void FakeWindows::tk_activate_window(VuroXamlHandle content) {
    record(fmt::format("tk_activate_window({})", handle_name(content)));
}

void FakeWindows::tk_set_window_title(VuroXamlHandle content, std::string_view title) {
    record(fmt::format("tk_set_window_title({}, {})", handle_name(content), title));
}

void FakeWindows::tk_window_command(VuroXamlHandle content, WindowCommand command) {
    // The index must be read before the command is moved into window_commands. That list keeps the
    // full command, also when quiet, while the line shows only which alternative it held.
    record(fmt::format("tk_window_command({}, {})", handle_name(content), command.value.index()));
    window_commands.push_back(std::move(command));
}

std::optional<Rect> FakeWindows::tk_window_frame(VuroXamlHandle content) {
    record(fmt::format("tk_window_frame({})", handle_name(content)));
    return window_frame;
}

std::expected<std::vector<std::uint8_t>, std::string> FakeWindows::tk_capture_main_window() {
    record("tk_capture_main_window()");
    // The same preset result serves both capture calls, so an error put in it makes both fail.
    return capture;
}

std::expected<std::vector<std::uint8_t>, std::string> FakeWindows::tk_capture_window_element(VuroXamlHandle content) {
    record(fmt::format("tk_capture_window_element({})", handle_name(content)));
    return capture;
}

std::optional<std::pair<double, double>> FakeWindows::tk_main_window_info() {
    record("tk_main_window_info()");
    return main_window_info;
}

void FakeWindows::xaml_ensure_shell_window(bool create) {
    record(fmt::format("xaml_ensure_shell_window({})", flag(create)));
}

bool FakeWindows::tk_toggle_sidebar() {
    record("tk_toggle_sidebar()");
    // Toggling does not flip the flag, so repeated calls give the same answer.
    return sidebar_present;
}

void FakeWindows::xaml_post_quit(std::int32_t exit_code) { record(fmt::format("xaml_post_quit({})", exit_code)); }

}  // namespace vuro
