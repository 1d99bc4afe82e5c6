// The native tree host's window facet: roots in the shared node table and the
// native windows behind them. Its state is the table's root list.
#pragma once

#include "vuro/core/backend/windows.hpp"
#include "vuro/core/host/windows.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

// Joins the tree's roots to native windows: operations name a window by its root's NodeId, and
// content_of finds the native view behind that id. Because the root list sits in the shared
// NodeTable and not here, a change to it is visible to the other facets over the same table. The
// table creates the main root itself, so that root exists before this class opens a window.
class NativeWindows : public virtual TreeWindows {
public:
    NativeWindows(NodeTable& table, TkWindows& windows) : table_(table), windows_(windows) {}

    // Returns a plain NodeId, with no way to report absence; NodeTable::main_root likewise stops
    // when the root list is empty.
    NodeId root_node() override;
    OpenWindowResult open_native_window(WindowSpec spec, bool owned) override;
    // Takes a node and a native handle that already exist, whereas open_native_window starts from
    // a WindowSpec.
    bool adopt_native_root(NodeId node, VuroXamlHandle handle, double width, double height) override;
    void remove_root(NodeId node) override;
    void set_root_size(NodeId node, double width, double height) override;
    void set_root_size_alt(NodeId node, double width, double height) override;
    void add_root(NodeId node, double width, double height) override;
    void remove_root_entry(NodeId node) override;

    void close_native_window(NodeId window_root) override;
    void activate_native_window(NodeId window_root) override;
    void set_window_title(NodeId window_root, std::string_view title) override;
    void apply_window_command(NodeId window_root, WindowCommand command) override;
    std::optional<Rect> window_frame_of(NodeId window_root) override;
    // Success carries no value and failure carries a message. An empty optional names no
    // particular window.
    std::expected<void, std::string> check_window_alive(std::optional<NodeId> window_root) override;
    std::vector<MonitorInfo> list_monitors() override;
    std::expected<PngBytes, std::string> capture_main_window() override;
    std::expected<PngBytes, std::string> capture_main_window_alt() override;
    std::expected<PngBytes, std::string> capture_window(NodeId window_root) override;
    std::optional<std::pair<double, double>> main_window_native_info() override;

    bool document_tabs_query_a() override;
    bool document_tabs_query_b() override;
    // The span does not own the ids, so the caller's array must stay alive and unchanged during
    // the call.
    void document_tabs_order(std::span<const NodeId> nodes) override;
    std::vector<std::uint64_t> window_tab_group(NodeId window_root) override;

    void window_drag_region(NodeId node, bool on) override;
    bool toggle_sidebar(NodeId node) override;
    bool dismiss_tracked_element(NodeId node) override;
    void set_system_back_enabled(bool enabled) override;
    void ensure_shell_window(bool create) override;
    void quit_application() override;

private:
    // The native content view of a live native window root.
    std::optional<VuroXamlHandle> content_of(NodeId window_root) const;

    // Not const, unlike the table pointer in NativePlatform, because roots are changed through it.
    NodeTable& table_;
    TkWindows& windows_;
};

}  // namespace vuro
