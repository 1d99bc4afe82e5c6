// The toolkit backend: every native request of the tree host, and the posting
// and event entry points of the user-interface thread, go through this
// interface and nothing else. The real backend sits on the native layer; the
// tests use a recording one. Window operations find the window whose content
// handle they are given, else act on the main window (closing excepted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/image_record.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/platform_records.hpp"
#include "vuro/core/window_records.hpp"
#include "vuro/spec/canvas.hpp"
#include "vuro/spec/presentation.hpp"
#include "vuro/spec/semantics.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro {

// Receives every native event: the packed node (all ones for none) and the event.
using NativeEventSink = SharedFn<void(std::uint64_t, PieceEvent)>;

// The answer of a property change that may replace the native element.
struct NativeRebuild {
    bool rebuilt = false;
    VuroXamlHandle element = nullptr;  // the new element when rebuilt
};

class ToolkitBackend {
public:
    virtual ~ToolkitBackend() = default;

    // Posting and events.
    virtual void tk_post_main(OnceFn<void()> callable) = 0;  // any thread
    virtual void tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) = 0;
    virtual void tk_set_event_sink(NativeEventSink sink) = 0;
    virtual void tk_emit_event(std::uint64_t packed_node, PieceEvent event) = 0;

    // Elements and structure.
    virtual VuroXamlHandle tk_create_element(std::string_view kind, const AnyBox& props, NodeId node) = 0;
    virtual void tk_destroy_element(VuroXamlHandle element) = 0;
    virtual void tk_renderer_destroy_hook(std::string_view kind, VuroXamlHandle element) = 0;
    virtual void tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t native_index) = 0;
    virtual void tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) = 0;
    virtual void tk_update_props(VuroXamlHandle element, std::string_view kind, AnyBox props,
                                 std::optional<AnimationSpec> animation) = 0;
    virtual void tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec> animation) = 0;
    virtual Size tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize proposal) = 0;
    virtual std::optional<double> tk_native_baseline(VuroXamlHandle element, std::string_view kind, double width,
                                                     double height) = 0;
    virtual void tk_set_scroll_extent(VuroXamlHandle element, double width, double height) = 0;
    virtual void tk_set_native_visible(VuroXamlHandle element, std::uint8_t visible) = 0;
    virtual NativeState tk_read_native_props(VuroXamlHandle element) = 0;

    // Behaviour of one element.
    virtual void tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) = 0;
    virtual void tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) = 0;
    virtual void tk_set_focused(VuroXamlHandle element, NodeId node, bool focused) = 0;
    virtual void tk_set_context_menu(VuroXamlHandle element, NodeId node, std::vector<MenuItem> items) = 0;
    virtual void tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key,
                                           SharedMenuProvider provider) = 0;
    virtual std::uint32_t tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarItem> items) = 0;
    virtual void tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) = 0;
    virtual void tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) = 0;
    virtual void tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                        std::optional<Size> size) = 0;
    virtual FrameRequestHandle tk_request_frame(VuroXamlHandle element, FrameCallback callback) = 0;
    virtual void tk_animate_opacity(VuroXamlHandle element, double opacity,
                                    std::optional<AnimationSpec> animation) = 0;
    virtual void tk_animate_transform(VuroXamlHandle element, NodeTransform transform, double width, double height,
                                      std::optional<AnimationSpec> animation) = 0;
    virtual NativeRebuild tk_set_selectable(VuroXamlHandle element, bool on) = 0;
    virtual NativeRebuild tk_set_secure(VuroXamlHandle element, bool on) = 0;
    virtual void tk_set_cursor(VuroXamlHandle element, Cursor cursor) = 0;
    virtual void tk_track_element(VuroXamlHandle element, bool on) = 0;
    virtual bool tk_dismiss_tracked_element() = 0;
    virtual void tk_set_drag_source(VuroXamlHandle element, DragDataProvider provider) = 0;
    virtual void tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) = 0;

    // Lists and tree views: the set-up records are built by the list and
    // outline services and read only by the toolkit.
    virtual void tk_list_setup(VuroXamlHandle list, AnyBox setup) = 0;
    virtual void tk_tree_setup(VuroXamlHandle tree, AnyBox setup) = 0;

    // Application and system.
    virtual bool tk_is_dark() = 0;
    virtual bool tk_reduce_motion() = 0;
    virtual void tk_set_theme(std::uint8_t native_theme) = 0;  // 0 system, 1 light, 2 dark
    virtual void tk_set_badge(std::uint8_t kind, std::uint32_t count) = 0;  // 0 none, 1 count, 2 dot
    virtual void tk_announce(std::string_view text, std::uint8_t priority) = 0;
    virtual void tk_set_menu_bar(std::vector<MenuItem> items) = 0;
    virtual std::uint8_t tk_capability_level(std::uint8_t code) = 0;
    virtual std::int32_t tk_open_url(std::string_view url) = 0;
    virtual void tk_present(std::uint64_t request_id, PresentSpec spec) = 0;
    virtual void tk_share(ShareRequest request) = 0;
    virtual void tk_set_status_icon(std::optional<StatusIcon> icon) = 0;
    virtual void tk_set_jump_list(std::vector<JumpListTask> tasks) = 0;
    virtual std::vector<MonitorInfo> tk_list_monitors() = 0;
    virtual std::vector<std::string> tk_font_families() = 0;
    virtual std::optional<TextMetrics> tk_measure_text(std::string_view text, std::optional<std::string> font_family,
                                                       double size, std::uint16_t weight, std::uint8_t style) = 0;

    // Images and offscreen rendering; answers come back as events.
    virtual void tk_image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) = 0;
    virtual void tk_image_cache_drop(std::uint64_t image_id) = 0;
    virtual std::optional<ImageRecord> tk_image_info(std::uint64_t image_id) = 0;
    virtual void tk_export_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize> pixel_size) = 0;
    virtual void tk_render_vector_bitmap(VectorBitmapRequest request) = 0;

    // Windows, by content handle.
    virtual std::optional<VuroXamlHandle> tk_open_window(NodeId root, const WindowSpec& spec, bool owned) = 0;
    virtual void tk_close_window(VuroXamlHandle content) = 0;
    virtual void tk_activate_window(VuroXamlHandle content) = 0;
    virtual void tk_set_window_title(VuroXamlHandle content, std::string_view title) = 0;
    virtual void tk_window_command(VuroXamlHandle content, WindowCommand command) = 0;
    virtual std::optional<Rect> tk_window_frame(VuroXamlHandle content) = 0;
    virtual std::expected<std::vector<std::uint8_t>, std::string> tk_capture_main_window() = 0;
    virtual std::expected<std::vector<std::uint8_t>, std::string> tk_capture_window_element(VuroXamlHandle content) = 0;
    virtual std::optional<std::pair<double, double>> tk_main_window_info() = 0;

    // Native shell entry points the host calls directly.
    virtual void xaml_dismiss(std::uint64_t request_id) = 0;
    virtual void xaml_ensure_shell_window(bool create) = 0;
    virtual void xaml_set_taskbar_progress(std::int32_t state, double fraction) = 0;
    virtual void xaml_post_quit(std::int32_t exit_code) = 0;
};

}  // namespace vuro
