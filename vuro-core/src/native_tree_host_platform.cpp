// Platform services: forwards to the backend, and the fixed answers this
// platform gives to the questions it has no use for.
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/core/native_tree_host.hpp"

namespace vuro {

// Passes platform requests to the backend, mostly without touching the node tree. Owned arguments
// such as bytes, drawings and specs are moved on, so the host keeps no copy. set_native_visible is
// the exception that needs a node: it looks up the live record to get the native handle. Some
// questions get a constant answer without reaching the backend.
void NativeTreeHost::set_system_back_enabled(bool) {}

// The token goes along with the bytes, but image_info_of and image_cache_drop find the image by
// image_id alone.
void NativeTreeHost::image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) {
    backend_->tk_image_cache_put(token, image_id, std::move(bytes));
}

std::optional<ImageRecord> NativeTreeHost::image_info_of(std::uint64_t image_id) {
    return backend_->tk_image_info(image_id);
}

std::optional<std::uint64_t> NativeTreeHost::reserved_optional_query() { return std::nullopt; }

void NativeTreeHost::export_canvas_bitmap(std::uint64_t token, CanvasDrawing drawing,
                                          std::optional<PixelSize> pixel_size) {
    backend_->tk_export_bitmap(token, std::move(drawing), pixel_size);
}

std::vector<std::uint8_t> NativeTreeHost::reserved_bytes_query() { return {0}; }

void NativeTreeHost::image_cache_drop(std::uint64_t image_id) { backend_->tk_image_cache_drop(image_id); }

void NativeTreeHost::render_vector_bitmap(VectorBitmapRequest request) {
    backend_->tk_render_vector_bitmap(std::move(request));
}

void NativeTreeHost::reserved_noop_1() {}

// Gives the same answer as capability_level(33).
std::uint8_t NativeTreeHost::capability_level_33() { return backend_->tk_capability_level(33); }

std::vector<std::string> NativeTreeHost::font_families() { return backend_->tk_font_families(); }

std::optional<TextMetrics> NativeTreeHost::measure_text(std::string_view text, std::optional<std::string> font_family,
                                                        double size, std::uint16_t weight, std::uint8_t style) {
    return backend_->tk_measure_text(text, std::move(font_family), size, weight, style);
}

bool NativeTreeHost::reserved_true_query() { return true; }

void NativeTreeHost::reserved_noop_2() {}

void NativeTreeHost::set_status_icon(std::optional<StatusIcon> icon) { backend_->tk_set_status_icon(std::move(icon)); }

void NativeTreeHost::set_taskbar_progress(TaskbarProgress progress) {
    // The fraction counts only from state 2 upwards: state 1 with 0.7 sends 0.0, state 2 with 0.7
    // sends 0.7.
    const double fraction = progress.state >= 2 ? progress.fraction : 0.0;
    backend_->xaml_set_taskbar_progress(progress.state, fraction);
}

void NativeTreeHost::reserved_noop_3() {}

void NativeTreeHost::ensure_shell_window(bool create) { backend_->xaml_ensure_shell_window(create); }

void NativeTreeHost::set_jump_list(std::vector<JumpListTask> tasks) { backend_->tk_set_jump_list(std::move(tasks)); }

std::uint8_t NativeTreeHost::capability_level(std::uint8_t code) { return backend_->tk_capability_level(code); }

void NativeTreeHost::reserved_noop_4() {}

void NativeTreeHost::set_native_visible(NodeId node, std::uint8_t visible) {
    // A stale or non-native node is ignored. The new visibility is not written to the record, and
    // no layout is requested.
    const TreeNode* record = live(node);
    if (record != nullptr && record->native) backend_->tk_set_native_visible(record->native_handle, visible);
}

bool NativeTreeHost::supports_lifecycle_event(std::uint8_t kind) {
    // The cast back to eight bits makes small kinds wrap round. Kind 3 gives 252 and passes, 4
    // gives 253 and fails, 6 gives 255 and fails, 7 gives 0 and passes. Without the cast the
    // subtraction is done in int, 6 would give -1, and every kind would pass.
    return static_cast<std::uint8_t>(kind - 7) < 253;  // all but 4, 5 and 6
}

void NativeTreeHost::present(std::uint64_t request_id, PresentSpec spec) {
    backend_->tk_present(request_id, std::move(spec));
}

// Takes the same request_id that was given to present, which is how the two calls are matched.
void NativeTreeHost::dismiss_presentation(std::uint64_t request_id) { backend_->xaml_dismiss(request_id); }

std::int32_t NativeTreeHost::open_url_external(std::string_view url) { return backend_->tk_open_url(url); }

bool NativeTreeHost::reserved_false_query() { return false; }

// This platform's share sheet has no use for the anchor.
void NativeTreeHost::share(std::optional<NodeId>, ShareRequest request) { backend_->tk_share(std::move(request)); }

std::optional<std::string> NativeTreeHost::reserved_text_query() { return std::nullopt; }

// The callback runs before this call returns, so a caller must be ready for the answer at once and
// should not hold state that the callback also needs. An empty callback is skipped.
void NativeTreeHost::request_with_callback(OnceFn<void(std::optional<std::string>)> callback) {
    if (callback) callback(std::nullopt);
}

void NativeTreeHost::reserved_noop_5() {}
void NativeTreeHost::reserved_noop_6() {}

}  // namespace vuro
