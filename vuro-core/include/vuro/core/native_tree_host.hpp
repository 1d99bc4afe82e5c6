// The tree host over the toolkit backend. It keeps every node of the
// thread's tree in one versioned node table, mirrors what the framework
// reads back about a node, and forwards everything that concerns a native
// control to the backend.
//
// Invariants: native views nest only along native nodes (a node's view hangs
// under the view of its nearest native ancestor, at the index its place among
// that ancestor's native descendants gives); the first root is the main root,
// created with the host; a removed native view is never destroyed at once but
// queued and destroyed by the next layout pass; list and tree cells have no
// parent and their views belong to the native list or tree.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vuro/base/slot_map.hpp"
#include "vuro/core/toolkit_backend.hpp"
#include "vuro/core/tree_host.hpp"

namespace vuro {

struct TreeNode {
    bool native = false;
    VuroXamlHandle native_handle = nullptr;
    std::optional<Rect> frame;
    std::optional<Size> content_size;
    BaselineCache baseline_cache;
    std::optional<AnimationSpec> animation;
    // The mirror (read back by queries; written by creation, property updates,
    // set_number, set_value_and_text and canvas semantics).
    std::optional<LabelStyle> text_style;
    std::string text;
    std::vector<std::string> options;
    double value = 0;
    std::int64_t number = 0;  // -1: none where an optional index is mirrored
    std::uint8_t checked = 0;
    std::uint8_t enabled = 1;
    std::uint8_t focused = 0;
    std::vector<NodeId> children;
    std::vector<MeasureCacheEntry> measure_cache;
    std::optional<std::string> element_id;
    std::optional<std::string> stashed_element_id;
    Semantics semantics;
    std::string_view kind;
    NodeId parent = NodeId::null();
    SharedLayout layout;
    OwnerKey owner;
    LayoutParams layout_params;
    bool needs_measure = true;
    bool needs_place = true;
    bool layout_boundary = false;
    bool tweaked = false;
};

struct RootEntry {
    NodeId root;
    double width = 0;
    double height = 0;
};

struct PendingNativeDestroy {
    std::string_view kind;
    VuroXamlHandle element = nullptr;
};

class NativeTreeHost final : public TreeHost {
public:
    // Builds the main root: native with `root_handle`, kind "vuro.container",
    // the pass-through layout, owned by the reactive root owner, every mirrored
    // field zero or empty (enabled 0 included).
    NativeTreeHost(std::unique_ptr<ToolkitBackend> backend, VuroXamlHandle root_handle, double width, double height);
    ~NativeTreeHost() override;

    NodeId create_node(std::string_view kind, const AnyBox& props, SharedLayout layout, LayoutParams layout_params,
                       bool with_native, bool layout_boundary, OwnerKey owner) override;
    void append_child(NodeId parent, NodeId child) override;
    bool move_node(NodeId child, NodeId new_parent) override;
    bool document_tabs_query_a() override;
    bool document_tabs_query_b() override;
    void document_tabs_order(std::span<const NodeId> nodes) override;
    std::vector<std::uint64_t> window_tab_group(NodeId window_root) override;
    void insert_child(NodeId parent, NodeId child, std::size_t index) override;
    void set_children(NodeId node, std::vector<NodeId> children) override;
    void remove_node(NodeId node) override;
    bool contains_node(NodeId node) override;

    std::optional<bool> system_dark_mode() override;
    Color system_color(std::uint8_t role) override;
    bool reduce_motion() override;
    void set_theme(ThemeChoice theme) override;
    void set_badge(AppBadge badge) override;

    void add_handler(NodeId node, SharedNodeHandler handler) override;
    std::vector<SharedNodeHandler> handlers_of(NodeId node) override;
    std::optional<NodeId> native_target(NodeId node) override;
    std::vector<NodeId> wrapper_chain(NodeId node) override;
    std::optional<NodeId> event_target(NodeId node, GestureKind kind) override;
    void link_node(NodeId inner, NodeId outer) override;
    void link_both_ways(NodeId outer, NodeId inner) override;
    NodeId resolve_link(NodeId node) override;
    void set_element_id(NodeId node, std::string id) override;
    std::vector<std::string> element_ids() override;
    void merge_layout_params(NodeId node, LayoutParamsPatch params) override;
    void copy_layout_flag(NodeId node, NodeId from) override;

    void set_semantics(NodeId node, Semantics semantics) override;
    void announce(std::string text, std::uint8_t priority) override;
    void enable_gesture(NodeId node, GestureKind kind) override;
    void set_focused(NodeId node, bool focused) override;
    void set_focusable(NodeId node, bool focusable) override;
    void note_focus(NodeId node, bool focused) override;
    void set_number(NodeId node, std::optional<std::int64_t> number) override;
    void set_value_and_text(NodeId node, double value, std::string text) override;
    void set_app_menu(std::vector<MenuItem> items) override;
    void context_menu(NodeId node, std::vector<MenuItem> items) override;
    std::uint32_t set_toolbar_items(NodeId node, std::vector<ToolbarItem> items) override;
    bool update_toolbar_item(NodeId node, ToolbarItemUpdate update) override;
    bool scroll(NodeId node, ScrollTarget target, bool animated) override;
    bool scroll_reveal(NodeId node, bool animated) override;
    void update_props(NodeId node, AnyBox props, bool relayout) override;
    void set_canvas_commands(NodeId node, std::vector<CanvasCommand> commands) override;
    FrameRequestHandle request_frame(NodeId node, FrameCallback callback) override;
    void set_animation(NodeId node, std::optional<AnimationSpec> animation) override;
    void set_opacity(NodeId node, double opacity) override;
    void set_transform(NodeId node, NodeTransform transform) override;
    void selectable(NodeId node, bool on) override;
    void secure(NodeId node, bool on) override;
    void set_cursor(NodeId node, Cursor cursor) override;
    void window_drag_region(NodeId node, bool on) override;
    void mark_tweaked(NodeId node) override;

    void invalidate_layout(NodeId node) override;
    void mark_layout_dirty() override;
    void invalidate_all_layout() override;
    void layout_pass() override;
    void set_main_root_size(double width, double height) override;

    void notify_nav_path(std::string_view path) override;
    std::size_t child_count(NodeId node) override;
    std::optional<NodeId> first_child(NodeId node) override;
    std::optional<NodeId> parent_of(NodeId node) override;
    std::optional<std::string_view> node_kind(NodeId node) override;
    std::optional<std::string> element_id_of(NodeId node) override;
    std::optional<AnyBox> native_handle_of(NodeId node) override;
    std::optional<Rect> frame_of(NodeId node) override;
    std::optional<NodeStateSnapshot> node_state_of(NodeId node) override;
    std::optional<Semantics> semantics_of(NodeId node) override;
    std::optional<NativeState> native_state_of(NodeId node) override;
    std::vector<ElementSnapshot> identified_elements() override;
    std::optional<NodeId> find_by_element_id(std::string_view id) override;
    bool dismiss_tracked_element(NodeId node) override;
    bool reserved_flag_query() override;

    void set_system_back_enabled(bool enabled) override;
    std::expected<void, std::string> check_window_alive(std::optional<NodeId> window_root) override;
    std::expected<PngBytes, std::string> capture_main_window() override;
    std::optional<std::pair<double, double>> main_window_native_info() override;
    std::expected<PngBytes, std::string> capture_main_window_alt() override;
    void image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) override;
    std::optional<ImageRecord> image_info_of(std::uint64_t image_id) override;
    std::optional<std::uint64_t> reserved_optional_query() override;
    void export_canvas_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize> pixel_size) override;
    std::vector<std::uint8_t> reserved_bytes_query() override;
    void image_cache_drop(std::uint64_t image_id) override;
    void render_vector_bitmap(VectorBitmapRequest request) override;
    void reserved_noop_1() override;
    std::uint8_t capability_level_33() override;
    std::vector<std::string> font_families() override;
    std::optional<TextMetrics> measure_text(std::string_view text, std::optional<std::string> font_family, double size,
                                            std::uint16_t weight, std::uint8_t style) override;
    bool reserved_true_query() override;
    NodeId root_node() override;
    OpenWindowResult open_native_window(WindowSpec spec, bool owned) override;
    bool adopt_native_root(NodeId node, VuroXamlHandle handle, double width, double height) override;
    void remove_root(NodeId node) override;
    void set_root_size(NodeId node, double width, double height) override;
    void set_root_size_alt(NodeId node, double width, double height) override;
    void add_root(NodeId node, double width, double height) override;
    void remove_root_entry(NodeId node) override;
    void close_native_window(NodeId window_root) override;
    void quit_application() override;
    void activate_native_window(NodeId window_root) override;
    void set_window_title(NodeId window_root, std::string_view title) override;
    void apply_window_command(NodeId window_root, WindowCommand command) override;
    void reserved_noop_2() override;
    void set_status_icon(std::optional<StatusIcon> icon) override;
    void set_taskbar_progress(TaskbarProgress progress) override;
    void reserved_noop_3() override;
    void ensure_shell_window(bool create) override;
    std::optional<Rect> window_frame_of(NodeId window_root) override;
    std::vector<MonitorInfo> list_monitors() override;
    void set_jump_list(std::vector<JumpListTask> tasks) override;
    std::expected<PngBytes, std::string> capture_window(NodeId window_root) override;
    std::uint8_t capability_level(std::uint8_t code) override;
    void reserved_noop_4() override;
    void set_native_visible(NodeId node, std::uint8_t visible) override;
    bool supports_lifecycle_event(std::uint8_t kind) override;
    void present(std::uint64_t request_id, PresentSpec spec) override;
    void dismiss_presentation(std::uint64_t request_id) override;
    std::int32_t open_url_external(std::string_view url) override;
    bool reserved_false_query() override;
    void share(std::optional<NodeId> anchor, ShareRequest request) override;
    std::optional<std::string> reserved_text_query() override;
    void request_with_callback(OnceFn<void(std::optional<std::string>)> callback) override;
    void reserved_noop_5() override;
    void reserved_noop_6() override;

    void list_setup(NodeId list, ListSpec spec) override;
    CellAcquisition list_acquire_cell(NodeId list, std::uint64_t row_key, VuroXamlHandle cell_handle,
                                      std::uint8_t is_header) override;
    void list_register_cell(NodeId list, std::uint64_t row_key, NodeId cell, ListCellBinding binding,
                            std::uint8_t is_header) override;
    void list_layout_cell(NodeId list, std::uint64_t row_key) override;
    void list_set_cell_width(NodeId list, std::uint64_t row_key, double width) override;
    double list_cell_height(NodeId list, std::uint64_t row_key) override;
    std::vector<std::uint64_t> list_cell_keys(NodeId list) override;
    void list_release_cell(NodeId list, std::uint64_t row_key) override;
    void list_remove_cell(NodeId list, std::uint64_t row_key) override;
    void list_hide_cell(NodeId list, std::uint64_t row_key) override;
    void list_reload(NodeId list) override;
    void list_apply_changes(NodeId list, std::vector<ListRowChange> changes) override;
    void reserved_list_noop_1() override;
    void reserved_list_noop_2() override;
    std::uint64_t reserved_list_query() override;
    void list_initial_scroll(NodeId list) override;
    void list_scroll_to_row(NodeId list, std::uint64_t position) override;
    void list_select_rows(NodeId list, std::vector<std::uint64_t> positions) override;
    void list_set_editing(NodeId list, bool editing) override;
    std::shared_ptr<const ListSpec> list_spec_of(NodeId list) override;

    void tree_setup(NodeId tree, TreeSpec spec) override;
    CellAcquisition tree_acquire_cell(NodeId tree, std::uint64_t row_key, VuroXamlHandle cell_handle) override;
    void tree_register_cell(NodeId tree, std::uint64_t row_key, NodeId cell, ListCellBinding binding) override;
    void tree_layout_cell(NodeId tree, std::uint64_t row_key) override;
    void tree_set_cell_width(NodeId tree, std::uint64_t row_key, double width) override;
    void tree_set_cell_size(NodeId tree, std::uint64_t row_key, double width, double height) override;
    double tree_cell_height(NodeId tree, std::uint64_t row_key) override;
    void tree_release_cell(NodeId tree, std::uint64_t row_key) override;
    void tree_reload(NodeId tree) override;
    void tree_set_expanded(NodeId tree, std::uint64_t row_key, bool expanded) override;
    void tree_select_rows(NodeId tree, std::vector<std::uint64_t> row_keys) override;
    void tree_reveal_row(NodeId tree, std::uint64_t row_key) override;
    std::shared_ptr<const TreeSpec> tree_spec_of(NodeId tree) override;

    void set_drag_source(NodeId node, DragDataProvider provider) override;
    void set_drop_target(NodeId node, DropTargetSpec spec) override;
    void context_menu_fn(NodeId node, MenuBuilder builder) override;
    void set_menu_provider(NodeId node, SharedMenuProvider provider) override;
    std::optional<MenuSource> context_menu_for(NodeId node) override;

    // Subtree walks (an explicit work stack: deep trees cannot exhaust the
    // call stack). Disposal drops the node, everything reachable through
    // children and through list and tree cells, and every host record of them;
    // the caller has already unlinked the node and detached its native views.
    void dispose_subtree(NodeId node);
    void stash_subtree_ids(NodeId node);
    void restore_subtree_ids(NodeId node);
    void invalidate_subtree_measure(NodeId node);

    // Read-only views of the host's state, for the layout engine and tests.
    const TreeNode* node(NodeId id) const { return nodes_.get(id.slot()); }
    std::size_t node_count() const { return nodes_.size(); }
    const std::vector<RootEntry>& roots() const { return roots_; }
    const std::vector<PendingNativeDestroy>& pending_native_destroys() const { return pending_native_destroys_; }
    std::uint64_t animated_nodes() const { return animated_nodes_; }
    bool layout_dirty() const { return layout_dirty_; }
    ToolkitBackend& backend() { return *backend_; }

    // The per-list and per-tree records that the list and tree operations keep.
    std::unordered_map<NodeId, ListNodeState>& list_states() { return list_states_; }
    std::unordered_map<NodeId, TreeNodeState>& tree_states() { return tree_states_; }

private:
    TreeNode* live(NodeId id) { return nodes_.get(id.slot()); }
    const TreeNode* live(NodeId id) const { return nodes_.get(id.slot()); }
    TreeNode& expect_live(NodeId id);

    std::vector<VuroXamlHandle> native_views_of(NodeId node) const;
    std::vector<NodeId> native_view_nodes_of(NodeId node) const;
    NodeId nearest_native_ancestor(NodeId from) const;
    std::size_t native_index_of(NodeId ancestor, NodeId view_node) const;
    std::size_t native_count_of(NodeId node) const;
    bool contains_in_subtree(NodeId root, NodeId node) const;
    bool is_root(NodeId node) const;
    void invalidate_upward(NodeId from);
    void detach_native_views(NodeId node, NodeId from_parent);

    void mirror_creation(TreeNode& record, const AnyBox& props);
    void mirror_update(TreeNode& record, const AnyBox& props);
    std::optional<AnimationSpec> animation_for(NodeId node) const;
    void record_menu_ids(const std::vector<MenuItem>& items);
    std::optional<NodeId> nearest_cell_owner(NodeId cell) const;

    std::unique_ptr<ToolkitBackend> backend_;
    SlotMap<TreeNode> nodes_;
    std::vector<RootEntry> roots_;
    std::vector<PendingNativeDestroy> pending_native_destroys_;
    std::unordered_map<NodeId, std::vector<SharedNodeHandler>> handlers_;
    std::unordered_map<NodeId, std::vector<GestureKind>> event_kinds_;
    std::unordered_map<NodeId, NodeId> links_;
    std::unordered_map<NodeId, NodeId> reverse_links_;
    std::unordered_map<NodeId, ListNodeState> list_states_;
    std::unordered_map<NodeId, TreeNodeState> tree_states_;
    std::unordered_map<NodeId, ContextMenu> context_menus_;
    std::unordered_map<NodeId, SharedMenuProvider> menu_providers_;
    std::set<std::string> element_ids_;
    std::uint64_t animated_nodes_ = 0;
    bool layout_dirty_ = true;
};

}  // namespace vuro
