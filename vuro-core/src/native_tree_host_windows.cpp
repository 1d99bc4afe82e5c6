// Roots and the native windows behind them.
#include <algorithm>
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {

using tree_host_detail::stop_no_root;

namespace {
constexpr const char* kWindowGone = "window is gone";
}

// The first entry in roots_ is the main root, and new roots are appended after it. Calling front()
// on an empty vector is undefined, so an empty list stops here first.
NodeId NativeTreeHost::root_node() {
    if (roots_.empty()) stop_no_root();
    return roots_.front().root;
}

// The node is created before the window because the backend needs its id to open one. It becomes
// native only once the backend has returned a content handle. If opening fails, the node is
// removed again and roots_ is left as it was.
OpenWindowResult NativeTreeHost::open_native_window(WindowSpec spec, bool owned) {
    TreeNode record;
    record.kind = "vuro.container";
    record.owner = reactive_root_owner();
    record.layout = std::make_shared<PassThroughLayout>();
    record.layout_boundary = true;
    const NodeId root = NodeId::from_slot(nodes_.insert(std::move(record)));
    const std::optional<VuroXamlHandle> content = backend_->tk_open_window(root, spec, owned);
    if (!content) {
        nodes_.remove(root.slot());  // never attached anywhere
        return {OpenWindowResult::Failed{}};
    }
    // Looked up again by id, because `record` was moved into nodes_ above and no longer describes
    // the node.
    TreeNode& node = expect_live(root);
    node.native = true;
    node.native_handle = *content;
    roots_.push_back({root, spec.width, spec.height});
    layout_dirty_ = true;
    return {OpenWindowResult::Opened{root}};
}

// Turns an existing live node into a root over a handle the caller already has. A dead node gives
// false and changes nothing.
bool NativeTreeHost::adopt_native_root(NodeId node, VuroXamlHandle handle, double width, double height) {
    TreeNode* record = live(node);
    if (record == nullptr) return false;
    record->native = true;
    record->native_handle = handle;
    record->needs_measure = true;
    roots_.push_back({node, width, height});
    layout_dirty_ = true;
    return true;
}

// The subtree is disposed even when its entry stays. With roots A and B, removing B leaves only A;
// removing A after that disposes A but keeps its entry, so code that reads the first root must
// still check that the node is live.
void NativeTreeHost::remove_root(NodeId node) {
    // The last remaining root entry is never removed.
    if (roots_.size() >= 2) std::erase_if(roots_, [&](const RootEntry& entry) { return entry.root == node; });
    dispose_subtree(node);
    layout_dirty_ = true;
}

// An unknown root or an unchanged size returns early, so repeated reports of the same size cost no
// layout. The comparison is exact, without a tolerance.
void NativeTreeHost::set_root_size(NodeId node, double width, double height) {
    const auto entry =
        std::find_if(roots_.begin(), roots_.end(), [&](const RootEntry& root) { return root.root == node; });
    if (entry == roots_.end() || (entry->width == width && entry->height == height)) return;
    entry->width = width;
    entry->height = height;
    invalidate_upward(node);
}

void NativeTreeHost::set_root_size_alt(NodeId node, double width, double height) { set_root_size(node, width, height); }

// A node that is already a root keeps its entry and its old size; set_root_size changes the size.
void NativeTreeHost::add_root(NodeId node, double width, double height) {
    if (is_root(node)) return;
    roots_.push_back({node, width, height});
    layout_dirty_ = true;
}

// Drops only the entry and leaves the node and its children alone. Unlike remove_root this can
// empty roots_, after which root_node and the other readers of the first root stop.
void NativeTreeHost::remove_root_entry(NodeId node) {
    std::erase_if(roots_, [&](const RootEntry& entry) { return entry.root == node; });
}

// Only asks the backend to close the window; the node and its root entry stay until they are
// removed separately. A dead or non-native node is ignored.
void NativeTreeHost::close_native_window(NodeId window_root) {
    const TreeNode* record = live(window_root);
    if (record != nullptr && record->native) backend_->tk_close_window(record->native_handle);
}

void NativeTreeHost::quit_application() { backend_->xaml_post_quit(0); }

void NativeTreeHost::activate_native_window(NodeId window_root) {
    const TreeNode* record = live(window_root);
    if (record != nullptr && record->native) backend_->tk_activate_window(record->native_handle);
}

void NativeTreeHost::set_window_title(NodeId window_root, std::string_view title) {
    const TreeNode* record = live(window_root);
    if (record != nullptr && record->native) backend_->tk_set_window_title(record->native_handle, title);
}

void NativeTreeHost::apply_window_command(NodeId window_root, WindowCommand command) {
    const TreeNode* record = live(window_root);
    if (record != nullptr && record->native) backend_->tk_window_command(record->native_handle, std::move(command));
}

std::optional<Rect> NativeTreeHost::window_frame_of(NodeId window_root) {
    const TreeNode* record = live(window_root);
    if (record == nullptr || !record->native) return std::nullopt;
    return backend_->tk_window_frame(record->native_handle);
}

std::vector<MonitorInfo> NativeTreeHost::list_monitors() { return backend_->tk_list_monitors(); }

// No id means no particular window, which passes. The main root passes without a liveness lookup,
// while another root must still be live and native. With roots A and B, a disposed B gives the
// error and A still succeeds.
std::expected<void, std::string> NativeTreeHost::check_window_alive(std::optional<NodeId> window_root) {
    if (!window_root) return {};
    if (roots_.empty()) stop_no_root();
    if (*window_root == roots_.front().root) return {};
    const TreeNode* record = live(*window_root);
    if (record != nullptr && record->native) return {};
    return std::unexpected(std::string(kWindowGone));
}

std::expected<PngBytes, std::string> NativeTreeHost::capture_main_window() { return backend_->tk_capture_main_window(); }

std::expected<PngBytes, std::string> NativeTreeHost::capture_main_window_alt() { return capture_main_window(); }

// The main root is captured without its handle, so it needs no live record. Another window is
// captured through its handle and gives an error once its node is gone.
std::expected<PngBytes, std::string> NativeTreeHost::capture_window(NodeId window_root) {
    if (roots_.empty()) stop_no_root();
    if (window_root == roots_.front().root) return backend_->tk_capture_main_window();
    const TreeNode* record = live(window_root);
    if (record == nullptr || !record->native) return std::unexpected(std::string(kWindowGone));
    return backend_->tk_capture_window_element(record->native_handle);
}

// The main entry can outlive its node, so the node is checked before the backend is asked.
std::optional<std::pair<double, double>> NativeTreeHost::main_window_native_info() {
    if (roots_.empty()) stop_no_root();
    const TreeNode* main = live(roots_.front().root);
    if (main == nullptr || !main->native) return std::nullopt;
    return backend_->tk_main_window_info();
}

}  // namespace vuro
