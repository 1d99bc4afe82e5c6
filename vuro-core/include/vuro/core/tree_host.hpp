// The one interface through which the framework reaches the thread's tree of
// nodes. One object implementing it lives in the core thread state's tree
// slot and is reached only through the tree accessors, one call at a time;
// no operation calls back into the tree.
//
// Rules shared by every operation: a NodeId that is not live is ignored and
// the operation answers its empty value (false, none, 0, an empty list, or
// the id itself where it resolves ids). Values passed by value are moved in
// and released on every path; `create_node`'s props and
// `document_tabs_order`'s list are only lent. Returned lists are the
// caller's; returned shared objects carry a reference of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_handler.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/platform_records.hpp"
#include "vuro/core/window_records.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/spec/canvas.hpp"
#include "vuro/spec/color.hpp"
#include "vuro/spec/presentation.hpp"
#include "vuro/spec/semantics.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro {

using PngBytes = std::vector<std::uint8_t>;

class TreeHost {
public:
    virtual ~TreeHost() = default;

    // Nodes, structure and document-tab questions.
    virtual NodeId create_node(std::string_view kind, const AnyBox& props, SharedLayout layout,
                               LayoutParams layout_params, bool with_native, bool layout_boundary,
                               OwnerKey owner) = 0;  // `kind` is static text
    virtual void append_child(NodeId parent, NodeId child) = 0;
    virtual bool move_node(NodeId child, NodeId new_parent) = 0;
    virtual bool document_tabs_query_a() = 0;
    virtual bool document_tabs_query_b() = 0;
    virtual void document_tabs_order(std::span<const NodeId> nodes) = 0;
    virtual std::vector<std::uint64_t> window_tab_group(NodeId window_root) = 0;
    virtual void insert_child(NodeId parent, NodeId child, std::size_t index) = 0;
    virtual void set_children(NodeId node, std::vector<NodeId> children) = 0;
    virtual void remove_node(NodeId node) = 0;
    virtual bool contains_node(NodeId node) = 0;

    // Theme and system.
    virtual std::optional<bool> system_dark_mode() = 0;
    virtual Color system_color(std::uint8_t role) = 0;
    virtual bool reduce_motion() = 0;
    virtual void set_theme(ThemeChoice theme) = 0;
    virtual void set_badge(AppBadge badge) = 0;

    // Handlers, links, element ids and layout parameters.
    virtual void add_handler(NodeId node, SharedNodeHandler handler) = 0;
    virtual std::vector<SharedNodeHandler> handlers_of(NodeId node) = 0;
    virtual std::optional<NodeId> native_target(NodeId node) = 0;
    virtual std::vector<NodeId> wrapper_chain(NodeId node) = 0;
    virtual std::optional<NodeId> event_target(NodeId node, GestureKind kind) = 0;
    virtual void link_node(NodeId inner, NodeId outer) = 0;
    virtual void link_both_ways(NodeId outer, NodeId inner) = 0;
    virtual NodeId resolve_link(NodeId node) = 0;
    virtual void set_element_id(NodeId node, std::string id) = 0;
    virtual std::vector<std::string> element_ids() = 0;
    virtual void merge_layout_params(NodeId node, LayoutParamsPatch params) = 0;
    virtual void copy_layout_flag(NodeId node, NodeId from) = 0;

    // Semantics, gestures, focus, mirrored values, menus, toolbars, scrolling,
    // properties, canvas, animation and native rebuilds.
    virtual void set_semantics(NodeId node, Semantics semantics) = 0;
    virtual void announce(std::string text, std::uint8_t priority) = 0;
    virtual void enable_gesture(NodeId node, GestureKind kind) = 0;
    virtual void set_focused(NodeId node, bool focused) = 0;
    virtual void set_focusable(NodeId node, bool focusable) = 0;
    virtual void note_focus(NodeId node, bool focused) = 0;
    virtual void set_number(NodeId node, std::optional<std::int64_t> number) = 0;
    virtual void set_value_and_text(NodeId node, double value, std::string text) = 0;
    virtual void set_app_menu(std::vector<MenuItem> items) = 0;
    virtual void context_menu(NodeId node, std::vector<MenuItem> items) = 0;
    virtual std::uint32_t set_toolbar_items(NodeId node, std::vector<ToolbarItem> items) = 0;
    virtual bool update_toolbar_item(NodeId node, ToolbarItemUpdate update) = 0;
    virtual bool scroll(NodeId node, ScrollTarget target, bool animated) = 0;
    virtual bool scroll_reveal(NodeId node, bool animated) = 0;
    virtual void update_props(NodeId node, AnyBox props, bool relayout) = 0;
    virtual void set_canvas_commands(NodeId node, std::vector<CanvasCommand> commands) = 0;
    virtual FrameRequestHandle request_frame(NodeId node, FrameCallback callback) = 0;
    virtual void set_animation(NodeId node, std::optional<AnimationSpec> animation) = 0;
    virtual void set_opacity(NodeId node, double opacity) = 0;
    virtual void set_transform(NodeId node, NodeTransform transform) = 0;
    virtual void selectable(NodeId node, bool on) = 0;
    virtual void secure(NodeId node, bool on) = 0;
    virtual void set_cursor(NodeId node, Cursor cursor) = 0;
    virtual void window_drag_region(NodeId node, bool on) = 0;
    virtual void mark_tweaked(NodeId node) = 0;

    // Layout.
    virtual void invalidate_layout(NodeId node) = 0;
    virtual void mark_layout_dirty() = 0;
    virtual void invalidate_all_layout() = 0;
    virtual void layout_pass() = 0;
    virtual void set_main_root_size(double width, double height) = 0;

    // Queries.
    virtual void notify_nav_path(std::string_view path) = 0;
    virtual std::size_t child_count(NodeId node) = 0;
    virtual std::optional<NodeId> first_child(NodeId node) = 0;
    virtual std::optional<NodeId> parent_of(NodeId node) = 0;
    virtual std::optional<std::string_view> node_kind(NodeId node) = 0;
    virtual std::optional<std::string> element_id_of(NodeId node) = 0;
    virtual std::optional<AnyBox> native_handle_of(NodeId node) = 0;  // boxes a VuroXamlHandle
    virtual std::optional<Rect> frame_of(NodeId node) = 0;
    virtual std::optional<NodeStateSnapshot> node_state_of(NodeId node) = 0;
    virtual std::optional<Semantics> semantics_of(NodeId node) = 0;
    virtual std::optional<NativeState> native_state_of(NodeId node) = 0;
    virtual std::vector<ElementSnapshot> identified_elements() = 0;
    virtual std::optional<NodeId> find_by_element_id(std::string_view id) = 0;
    virtual bool dismiss_tracked_element(NodeId node) = 0;
    virtual bool reserved_flag_query() = 0;

    // Windows, roots and platform services.
    virtual void set_system_back_enabled(bool enabled) = 0;
    virtual std::expected<void, std::string> check_window_alive(std::optional<NodeId> window_root) = 0;
    virtual std::expected<PngBytes, std::string> capture_main_window() = 0;
    virtual std::optional<std::pair<double, double>> main_window_native_info() = 0;
    virtual std::expected<PngBytes, std::string> capture_main_window_alt() = 0;
    virtual void image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) = 0;
    virtual std::optional<ImageRecord> image_info_of(std::uint64_t image_id) = 0;
    virtual std::optional<std::uint64_t> reserved_optional_query() = 0;
    virtual void export_canvas_bitmap(std::uint64_t token, CanvasDrawing drawing,
                                      std::optional<PixelSize> pixel_size) = 0;
    virtual std::vector<std::uint8_t> reserved_bytes_query() = 0;
    virtual void image_cache_drop(std::uint64_t image_id) = 0;
    virtual void render_vector_bitmap(VectorBitmapRequest request) = 0;
    virtual void reserved_noop_1() = 0;
    virtual std::uint8_t capability_level_33() = 0;
    virtual std::vector<std::string> font_families() = 0;
    virtual std::optional<TextMetrics> measure_text(std::string_view text, std::optional<std::string> font_family,
                                                    double size, std::uint16_t weight, std::uint8_t style) = 0;
    virtual bool reserved_true_query() = 0;
    virtual NodeId root_node() = 0;
    virtual OpenWindowResult open_native_window(WindowSpec spec, bool owned) = 0;
    virtual bool adopt_native_root(NodeId node, VuroXamlHandle handle, double width, double height) = 0;
    virtual void remove_root(NodeId node) = 0;
    virtual void set_root_size(NodeId node, double width, double height) = 0;
    virtual void set_root_size_alt(NodeId node, double width, double height) = 0;
    virtual void add_root(NodeId node, double width, double height) = 0;
    virtual void remove_root_entry(NodeId node) = 0;
    virtual void close_native_window(NodeId window_root) = 0;
    virtual void quit_application() = 0;
    virtual void activate_native_window(NodeId window_root) = 0;
    virtual void set_window_title(NodeId window_root, std::string_view title) = 0;
    virtual void apply_window_command(NodeId window_root, WindowCommand command) = 0;
    virtual void reserved_noop_2() = 0;
    virtual void set_status_icon(std::optional<StatusIcon> icon) = 0;
    virtual void set_taskbar_progress(TaskbarProgress progress) = 0;
    virtual void reserved_noop_3() = 0;
    virtual void ensure_shell_window(bool create) = 0;
    virtual std::optional<Rect> window_frame_of(NodeId window_root) = 0;
    virtual std::vector<MonitorInfo> list_monitors() = 0;
    virtual void set_jump_list(std::vector<JumpListTask> tasks) = 0;
    virtual std::expected<PngBytes, std::string> capture_window(NodeId window_root) = 0;
    virtual std::uint8_t capability_level(std::uint8_t code) = 0;
    virtual void reserved_noop_4() = 0;
    virtual void set_native_visible(NodeId node, std::uint8_t visible) = 0;
    virtual bool supports_lifecycle_event(std::uint8_t kind) = 0;
    virtual void present(std::uint64_t request_id, PresentSpec spec) = 0;
    virtual void dismiss_presentation(std::uint64_t request_id) = 0;
    virtual std::int32_t open_url_external(std::string_view url) = 0;
    virtual bool reserved_false_query() = 0;
    virtual void share(std::optional<NodeId> anchor, ShareRequest request) = 0;
    virtual std::optional<std::string> reserved_text_query() = 0;
    virtual void request_with_callback(OnceFn<void(std::optional<std::string>)> callback) = 0;
    virtual void reserved_noop_5() = 0;
    virtual void reserved_noop_6() = 0;

    // List nodes.
    virtual void list_setup(NodeId list, ListSpec spec) = 0;
    virtual CellAcquisition list_acquire_cell(NodeId list, std::uint64_t row_key, VuroXamlHandle cell_handle,
                                              std::uint8_t is_header) = 0;
    virtual void list_register_cell(NodeId list, std::uint64_t row_key, NodeId cell, ListCellBinding binding,
                                    std::uint8_t is_header) = 0;
    virtual void list_layout_cell(NodeId list, std::uint64_t row_key) = 0;
    virtual void list_set_cell_width(NodeId list, std::uint64_t row_key, double width) = 0;
    virtual double list_cell_height(NodeId list, std::uint64_t row_key) = 0;
    virtual std::vector<std::uint64_t> list_cell_keys(NodeId list) = 0;
    virtual void list_release_cell(NodeId list, std::uint64_t row_key) = 0;
    virtual void list_remove_cell(NodeId list, std::uint64_t row_key) = 0;
    virtual void list_hide_cell(NodeId list, std::uint64_t row_key) = 0;
    virtual void list_reload(NodeId list) = 0;
    virtual void list_apply_changes(NodeId list, std::vector<ListRowChange> changes) = 0;
    virtual void reserved_list_noop_1() = 0;
    virtual void reserved_list_noop_2() = 0;
    virtual std::uint64_t reserved_list_query() = 0;
    virtual void list_initial_scroll(NodeId list) = 0;
    virtual void list_scroll_to_row(NodeId list, std::uint64_t position) = 0;
    virtual void list_select_rows(NodeId list, std::vector<std::uint64_t> positions) = 0;
    virtual void list_set_editing(NodeId list, bool editing) = 0;
    virtual std::shared_ptr<const ListSpec> list_spec_of(NodeId list) = 0;  // null: none

    // Tree-view nodes.
    virtual void tree_setup(NodeId tree, TreeSpec spec) = 0;
    virtual CellAcquisition tree_acquire_cell(NodeId tree, std::uint64_t row_key, VuroXamlHandle cell_handle) = 0;
    virtual void tree_register_cell(NodeId tree, std::uint64_t row_key, NodeId cell, ListCellBinding binding) = 0;
    virtual void tree_layout_cell(NodeId tree, std::uint64_t row_key) = 0;
    virtual void tree_set_cell_width(NodeId tree, std::uint64_t row_key, double width) = 0;
    virtual void tree_set_cell_size(NodeId tree, std::uint64_t row_key, double width, double height) = 0;
    virtual double tree_cell_height(NodeId tree, std::uint64_t row_key) = 0;
    virtual void tree_release_cell(NodeId tree, std::uint64_t row_key) = 0;
    virtual void tree_reload(NodeId tree) = 0;
    virtual void tree_set_expanded(NodeId tree, std::uint64_t row_key, bool expanded) = 0;
    virtual void tree_select_rows(NodeId tree, std::vector<std::uint64_t> row_keys) = 0;
    virtual void tree_reveal_row(NodeId tree, std::uint64_t row_key) = 0;
    virtual std::shared_ptr<const TreeSpec> tree_spec_of(NodeId tree) = 0;  // null: none

    // Drag and drop and context menus.
    virtual void set_drag_source(NodeId node, DragDataProvider provider) = 0;
    virtual void set_drop_target(NodeId node, DropTargetSpec spec) = 0;
    virtual void context_menu_fn(NodeId node, MenuBuilder builder) = 0;
    virtual void set_menu_provider(NodeId node, SharedMenuProvider provider) = 0;
    virtual std::optional<MenuSource> context_menu_for(NodeId node) = 0;
};

}  // namespace vuro
