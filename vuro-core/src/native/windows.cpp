/*
 * Keeps the table's list of window roots in step with toolkit windows and forwards window requests
 * to the toolkit. A window is named by the NodeId of its root node, and the native handle stored
 * on that node is what the toolkit calls receive, so methods resolve the id through content_of
 * first and give up when it yields nothing. Opening a window inserts the node before the window
 * exists, then either fills in the handle and registers a root entry or takes the node out again.
 * Adding a root marks the layout dirty, while a size change invalidates upward from the root
 * instead.
 */
#include "vuro/core/native/windows.hpp"

#include <algorithm>
#include <utility>

#include "internal.hpp"
#include "vuro/base/log.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {

using detail::kTreeTarget;

namespace {
constexpr const char* kWindowGone = "window is gone";
}

// A dead id and a live node without a native handle give the same empty answer, so callers cannot
// tell the two apart.
std::optional<VuroXamlHandle> NativeWindows::content_of(NodeId window_root) const {
    const TreeNode* record = table_.live(window_root);
    if (record == nullptr || !record->native) return std::nullopt;
    return record->native_handle;
}

NodeId NativeWindows::root_node() { return table_.main_root(); }

OpenWindowResult NativeWindows::open_native_window(WindowSpec spec, bool owned) {
    TreeNode record;
    record.kind = "vuro.container";
    record.owner = reactive_root_owner();
    record.layout = std::make_shared<PassThroughLayout>();
    record.layout_boundary = true;
    // The node goes in first because tk_open_window needs its id. From here on the local record is
    // moved from and must not be read.
    const NodeId root = table_.insert(std::move(record));
    const std::optional<VuroXamlHandle> content = windows_.tk_open_window(root, spec, owned);
    if (!content) {
        // No root entry has been pushed yet, so erasing the node undoes everything done to the
        // table.
        table_.erase_unattached(root);
        return {OpenWindowResult::Failed{}};
    }
    // Looked up again by id, since the record now lives in the table and the toolkit call ran in
    // between.
    TreeNode& node = table_.expect_live(root);
    node.native = true;
    node.native_handle = *content;
    // The entry starts with the requested size; set_root_size replaces it when the size changes.
    table_.roots.push_back({root, spec.width, spec.height});
    table_.layout_dirty = true;
    return {OpenWindowResult::Opened{root}};
}

// Makes an existing node a native root around a handle the caller already has, with no toolkit
// call. A dead node gives false and leaves the table untouched.
bool NativeWindows::adopt_native_root(NodeId node, VuroXamlHandle handle, double width, double height) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return false;
    record->native = true;
    record->native_handle = handle;
    record->needs_measure = true;
    table_.roots.push_back({node, width, height});
    table_.layout_dirty = true;
    return true;
}

void NativeWindows::remove_root(NodeId node) {
    // The last remaining root entry is never removed.
    if (table_.roots.size() >= 2) remove_root_entry(node);
    // Runs in both cases: with two entries the matching one is erased first, with one entry the
    // list stays as it is, and the subtree is disposed either way.
    table_.dispose_subtree(node);
    table_.layout_dirty = true;
}

void NativeWindows::set_root_size(NodeId node, double width, double height) {
    auto& roots = table_.roots;
    const auto entry =
        std::find_if(roots.begin(), roots.end(), [&](const RootEntry& root) { return root.root == node; });
    // An unknown root or an unchanged size ends here, so repeating the same size causes no layout
    // work.
    if (entry == roots.end() || (entry->width == width && entry->height == height)) return;
    entry->width = width;
    entry->height = height;
    table_.invalidate_upward(node);
}

void NativeWindows::set_root_size_alt(NodeId node, double width, double height) { set_root_size(node, width, height); }

void NativeWindows::add_root(NodeId node, double width, double height) {
    // Keeps a root from being listed twice.
    if (table_.is_root(node)) return;
    table_.roots.push_back({node, width, height});
    table_.layout_dirty = true;
}

// Erases by id and leaves layout_dirty alone; remove_root sets it itself.
void NativeWindows::remove_root_entry(NodeId node) {
    std::erase_if(table_.roots, [&](const RootEntry& entry) { return entry.root == node; });
}

// Only asks the toolkit to close. The node and its root entry stay until remove_root is called.
void NativeWindows::close_native_window(NodeId window_root) {
    if (const auto content = content_of(window_root)) windows_.tk_close_window(*content);
}

void NativeWindows::activate_native_window(NodeId window_root) {
    if (const auto content = content_of(window_root)) windows_.tk_activate_window(*content);
}

void NativeWindows::set_window_title(NodeId window_root, std::string_view title) {
    if (const auto content = content_of(window_root)) windows_.tk_set_window_title(*content, title);
}

void NativeWindows::apply_window_command(NodeId window_root, WindowCommand command) {
    if (const auto content = content_of(window_root)) windows_.tk_window_command(*content, std::move(command));
}

std::optional<Rect> NativeWindows::window_frame_of(NodeId window_root) {
    const auto content = content_of(window_root);
    if (!content) return std::nullopt;
    return windows_.tk_window_frame(*content);
}

std::expected<void, std::string> NativeWindows::check_window_alive(std::optional<NodeId> window_root) {
    // No window id counts as alive, and so does the main root, even without a native handle. Other
    // ids need a live native node.
    if (!window_root) return {};
    if (*window_root == table_.main_root()) return {};
    if (content_of(*window_root)) return {};
    return std::unexpected(std::string(kWindowGone));
}

std::vector<MonitorInfo> NativeWindows::list_monitors() { return windows_.tk_list_monitors(); }

std::expected<PngBytes, std::string> NativeWindows::capture_main_window() { return windows_.tk_capture_main_window(); }

std::expected<PngBytes, std::string> NativeWindows::capture_main_window_alt() { return capture_main_window(); }

std::expected<PngBytes, std::string> NativeWindows::capture_window(NodeId window_root) {
    // The main window has its own capture call that takes no handle, so its node is not checked
    // first.
    if (window_root == table_.main_root()) return windows_.tk_capture_main_window();
    const auto content = content_of(window_root);
    if (!content) return std::unexpected(std::string(kWindowGone));
    return windows_.tk_capture_window_element(*content);
}

std::optional<std::pair<double, double>> NativeWindows::main_window_native_info() {
    if (!content_of(table_.main_root())) return std::nullopt;
    return windows_.tk_main_window_info();
}

bool NativeWindows::document_tabs_query_a() { return false; }
bool NativeWindows::document_tabs_query_b() { return true; }

// This platform has no use for the order of document tabs.
void NativeWindows::document_tabs_order(std::span<const NodeId>) {}

std::vector<std::uint64_t> NativeWindows::window_tab_group(NodeId) { return {}; }

void NativeWindows::window_drag_region(NodeId node, bool on) {
    if (const std::optional<NodeId> target = table_.native_chain(node).target) {
        windows_.tk_track_element(table_.live(*target)->native_handle, on);
        return;
    }
    log_warn(kTreeTarget,
             "window_drag_region found no native view under the target node; give the region a piece with a native "
             "view (a background, a row)");
}

bool NativeWindows::toggle_sidebar(NodeId node) {
    const TreeNode* record = table_.live(node);
    // The node only gates the call: the toolkit is asked only for a live native node, and its
    // answer is passed on.
    return record != nullptr && record->native && windows_.tk_toggle_sidebar();
}

bool NativeWindows::dismiss_tracked_element(NodeId node) {
    if (!content_of(node)) return false;
    return windows_.tk_dismiss_tracked_element();
}

void NativeWindows::set_system_back_enabled(bool) {}

void NativeWindows::ensure_shell_window(bool create) { windows_.xaml_ensure_shell_window(create); }

void NativeWindows::quit_application() { windows_.xaml_post_quit(0); }

}  // namespace vuro
