// Tree host facet: windows and roots. The main root and further window
// roots, the native windows behind them, document-tab questions, captures,
// monitors, the window drag region, and quitting.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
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

using PngBytes = std::vector<std::uint8_t>;

// Abstract interface through which callers manage window roots and the native windows behind them
// without knowing the concrete tree. A window is addressed by the NodeId of its root rather than
// by a native handle, which is passed in only when an existing native root is adopted. Queries
// that may have no answer return an optional, and captures and the liveness check return an error
// text instead of a result.
class TreeWindows {
public:
    virtual NodeId root_node() = 0;
    virtual OpenWindowResult open_native_window(WindowSpec spec, bool owned) = 0;
    virtual bool adopt_native_root(NodeId node, VuroXamlHandle handle, double width, double height) = 0;
    virtual void remove_root(NodeId node) = 0;
    virtual void set_root_size(NodeId node, double width, double height) = 0;
    virtual void set_root_size_alt(NodeId node, double width, double height) = 0;
    virtual void add_root(NodeId node, double width, double height) = 0;
    virtual void remove_root_entry(NodeId node) = 0;

    virtual void close_native_window(NodeId window_root) = 0;
    virtual void activate_native_window(NodeId window_root) = 0;
    // The view need not be null-terminated and may dangle after the call, so an implementation
    // copies it to keep it or to pass it on as a C string.
    virtual void set_window_title(NodeId window_root, std::string_view title) = 0;
    virtual void apply_window_command(NodeId window_root, WindowCommand command) = 0;
    virtual std::optional<Rect> window_frame_of(NodeId window_root) = 0;
    // Success carries no value; the text exists only on failure, so test the result before reading
    // error().
    virtual std::expected<void, std::string> check_window_alive(std::optional<NodeId> window_root) = 0;
    virtual std::vector<MonitorInfo> list_monitors() = 0;
    virtual std::expected<PngBytes, std::string> capture_main_window() = 0;
    virtual std::expected<PngBytes, std::string> capture_main_window_alt() = 0;
    virtual std::expected<PngBytes, std::string> capture_window(NodeId window_root) = 0;
    virtual std::optional<std::pair<double, double>> main_window_native_info() = 0;

    virtual bool document_tabs_query_a() = 0;
    virtual bool document_tabs_query_b() = 0;
    virtual void document_tabs_order(std::span<const NodeId> nodes) = 0;  // the list is only lent
    virtual std::vector<std::uint64_t> window_tab_group(NodeId window_root) = 0;

    virtual void window_drag_region(NodeId node, bool on) = 0;
    // Opens or closes the pane of the first live navigation view; whether it did.
    virtual bool toggle_sidebar(NodeId node) = 0;
    virtual bool dismiss_tracked_element(NodeId node) = 0;
    virtual void set_system_back_enabled(bool enabled) = 0;
    virtual void ensure_shell_window(bool create) = 0;
    virtual void quit_application() = 0;

protected:
    // Protected and non-virtual, so deleting through a TreeWindows pointer does not compile;
    // ownership stays with the implementing type.
    ~TreeWindows() = default;
};

}  // namespace vuro
