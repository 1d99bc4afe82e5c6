// The tree host's toolkit backend over the native layer: every request of
// the host becomes calls of the flat native entry points, through the
// toolkit's factory, props updates, element operations and window
// services. It holds no state of its own; the per-thread toolkit tables do.
// User-interface thread only, except the two posting operations. Its
// sources follow the seven facets of the backend interface
// (vuro/core/backend/), one file each, as named below.
#pragma once

#include "vuro/core/toolkit_backend.hpp"

namespace vuro {

// The class adds no data members, so an override can find per-element state only through the
// handle, node, key or token in its arguments. Handles are opaque native pointers and props travel
// as AnyBox, so the compiler checks neither that a handle belongs to the named kind nor that a box
// holds the right record.
class XamlBackend final : public ToolkitBackend {
public:
    // Events (src/xaml_backend_events.cpp)
    void tk_post_main(OnceFn<void()> callable) override;
    // The callable arrives by value and belongs to the backend until it runs, so whatever it
    // captures must stay valid for the whole delay, given in milliseconds.
    void tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) override;
    void tk_set_event_sink(NativeEventSink sink) override;
    // The node comes here already packed into one integer, where element creation takes a NodeId;
    // the two forms must not be mixed up.
    void tk_emit_event(std::uint64_t packed_node, PieceEvent event) override;

    // Elements (src/xaml_backend_elements.cpp)
    VuroXamlHandle tk_create_element(std::string_view kind, const AnyBox& props, NodeId node) override;
    void tk_destroy_element(VuroXamlHandle element) override;
    // Custom renderers are found by kind, as in the element factory, so the kind has to come along
    // with the handle.
    void tk_renderer_destroy_hook(std::string_view kind, VuroXamlHandle element) override;
    void tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t native_index) override;
    void tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) override;
    // The kind tells which records to look for in the box. As at creation, one kind may accept
    // more than one record type, so a change to the accepted types has to be made in both places.
    void tk_update_props(VuroXamlHandle element, std::string_view kind, AnyBox props,
                         std::optional<AnimationSpec> animation) override;
    void tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec> animation) override;
    Size tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize proposal) override;
    // A missing baseline is not the same as a baseline of 0, so callers test the optional and not
    // the number.
    std::optional<double> tk_native_baseline(VuroXamlHandle element, std::string_view kind, double width,
                                             double height) override;
    void tk_set_scroll_extent(VuroXamlHandle element, double width, double height) override;
    void tk_set_native_visible(VuroXamlHandle element, std::uint8_t visible) override;
    NativeState tk_read_native_props(VuroXamlHandle element) override;
    void tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) override;
    FrameRequestHandle tk_request_frame(VuroXamlHandle element, FrameCallback callback) override;
    void tk_animate_opacity(VuroXamlHandle element, double opacity, std::optional<AnimationSpec> animation) override;
    void tk_animate_transform(VuroXamlHandle element, NodeTransform transform, double width, double height,
                              std::optional<AnimationSpec> animation) override;
    void tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                std::optional<Size> size) override;
    NativeRebuild tk_set_selectable(VuroXamlHandle element, bool on) override;
    NativeRebuild tk_set_secure(VuroXamlHandle element, bool on) override;
    void tk_set_cursor(VuroXamlHandle element, Cursor cursor) override;

    // Semantics (src/xaml_backend_semantics.cpp)
    void tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) override;
    void tk_set_focused(VuroXamlHandle element, NodeId node, bool focused) override;
    void tk_set_focusable(VuroXamlHandle element, NodeId node, TabStop stop) override;
    void tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) override;
    void tk_announce(std::string_view text, std::uint8_t priority) override;

    // Menus, toolbars, drag and drop (src/xaml_backend_menus.cpp)
    void tk_set_menu_bar(std::vector<MenuItem> items) override;
    void tk_set_context_menu(VuroXamlHandle element, NodeId node, std::vector<MenuItem> items) override;
    // Takes a provider in place of finished items, so a menu can be built when it is asked for.
    // The node comes as a raw 64-bit key, unlike the NodeId of tk_set_context_menu.
    void tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key,
                                   SharedMenuProvider provider) override;
    void tk_enable_context_request(VuroXamlHandle element, NodeId node) override;
    std::uint32_t tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarEntry> entries) override;
    void tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) override;
    // The provider is called with the position of the drag and may return nothing, in which case
    // no drag starts.
    void tk_set_drag_source(VuroXamlHandle element, DragDataProvider provider) override;
    // A spec without a drop function refuses everything. One without drag_over accepts any offered
    // types and leaves the decision to drop.
    void tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) override;

    // Collections: a list takes a ListSource, a tree a TreeSource (src/xaml_backend_collections.cpp)
    void tk_list_setup(VuroXamlHandle list, AnyBox setup) override;
    void tk_tree_setup(VuroXamlHandle tree, AnyBox setup) override;

    // Windows (src/xaml_backend_windows.cpp)
    void xaml_ensure_shell_window(bool create) override;
    void xaml_post_quit(std::int32_t exit_code) override;
    // A failed capture comes back as an error text in place of the bytes, so the result must be
    // tested before the bytes are read.
    std::expected<std::vector<std::uint8_t>, std::string> tk_capture_main_window() override;
    std::expected<std::vector<std::uint8_t>, std::string> tk_capture_window_element(VuroXamlHandle content) override;
    // Windows are named by their content element, as the calls below show. Without a returned
    // handle the caller has nothing to close, activate or title later.
    std::optional<VuroXamlHandle> tk_open_window(NodeId root, const WindowSpec& spec, bool owned) override;
    void tk_close_window(VuroXamlHandle content) override;
    void tk_activate_window(VuroXamlHandle content) override;
    void tk_set_window_title(VuroXamlHandle content, std::string_view title) override;
    void tk_window_command(VuroXamlHandle content, WindowCommand command) override;
    std::optional<Rect> tk_window_frame(VuroXamlHandle content) override;
    // The two numbers have no names in the type, so their order must stay in step with the code
    // that reads them.
    std::optional<std::pair<double, double>> tk_main_window_info() override;
    std::vector<MonitorInfo> tk_list_monitors() override;
    void tk_track_element(VuroXamlHandle element, bool on) override;
    bool tk_dismiss_tracked_element() override;
    bool tk_toggle_sidebar() override;

    // Platform services (src/xaml_backend_platform.cpp)
    bool tk_is_dark() override;
    bool tk_reduce_motion() override;
    void tk_set_theme(std::uint8_t native_theme) override;
    void tk_set_layout_direction(bool right_to_left) override;
    std::vector<std::string> tk_font_families() override;
    std::optional<TextMetrics> tk_measure_text(std::string_view text, std::optional<std::string> font_family,
                                               double size, std::uint16_t weight, std::uint8_t style) override;
    // The bytes are handed over by value. The image_id, not the token, is the number that
    // tk_image_cache_drop and tk_image_info take.
    void tk_image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) override;
    void tk_image_cache_drop(std::uint64_t image_id) override;
    std::optional<ImageRecord> tk_image_info(std::uint64_t image_id) override;
    void tk_export_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize> pixel_size) override;
    void tk_render_vector_bitmap(VectorBitmapRequest request) override;
    // The same request_id is what xaml_dismiss takes, so two presentations open at once must not
    // share one.
    void tk_present(std::uint64_t request_id, PresentSpec spec, VuroXamlHandle window) override;
    void xaml_dismiss(std::uint64_t request_id) override;
    void tk_set_badge(std::uint8_t kind, std::uint32_t count) override;
    std::uint8_t tk_capability_level(std::uint8_t code) override;
    void tk_share(ShareRequest request) override;
    void tk_set_status_icon(std::optional<StatusIcon> icon) override;
    void tk_set_jump_list(std::vector<JumpListTask> tasks) override;
    void xaml_set_taskbar_progress(std::int32_t state, double fraction) override;
    std::int32_t tk_open_url(std::string_view url) override;
};

}  // namespace vuro
