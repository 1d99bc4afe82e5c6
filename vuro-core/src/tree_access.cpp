/*
 * Gives free functions access to the thread's tree host, passing requests on through with_tree, or
 * through try_with_tree where the caller can do without an answer. The mounting functions near the
 * end build on these calls: they create a node, link it below its parent, and run builders while
 * the thread's build parent points at that parent. Work that arrives while the tree is borrowed
 * waits in queues of the thread state, and tree_settle runs what has gathered there once the tree
 * is free again.
 */
#include "vuro/core/tree_access.hpp"

#include <memory>
#include <utility>

#include "vuro/core/layered_container.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {

using detail::lay_out_now;

// Clears the request before running the turn, so a request made during the turn is not wiped out
// afterwards. Deferred callbacks come second, which lets them include those that the turn's own
// handlers deferred. The flag is not looked at again after the callbacks have run.
void tree_settle() {
    CoreThreadState& state = tree_core_state();
    if (std::exchange(state.turn_requested, false)) tree_driver_turn();
    tree_run_deferred();
}

// Creates the node without linking it to a parent; tree_append_child is a separate step. The props
// are taken by const reference, so the caller still holds its box afterwards, and a nonzero
// layout_boundary counts as true.
NodeId tree_create_node(std::string_view kind, const AnyBox& props, SharedLayout layout, LayoutParams layout_params,
                        bool with_native, std::uint8_t layout_boundary, OwnerKey owner) {
    return with_tree([&](TreeHost& tree) {
        return tree.create_node(kind, props, std::move(layout), layout_params, with_native, layout_boundary != 0,
                                owner);
    });
}

void tree_append_child(NodeId parent, NodeId child) {
    with_tree([&](TreeHost& tree) { tree.append_child(parent, child); });
}

void tree_remove_node(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.remove_node(node); });
}

bool tree_move_node(NodeId child, NodeId new_parent) {
    return with_tree([&](TreeHost& tree) { return tree.move_node(child, new_parent); });
}

std::optional<NodeId> tree_first_child(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.first_child(node); });
}

// Measures the child at the width it has now and adds the top of its frame, so the result can
// differ from the bottom of the frame. A child at y 10 that needs 340 at its current width gives
// 350, even if its frame is 100 high. Without a child, or before the child has a frame, the answer
// is 0.
double tree_first_child_natural_bottom(NodeId node) {
    return with_tree([&](TreeHost& tree) {
        const std::optional<NodeId> child = tree.first_child(node);
        if (!child) return 0.0;
        const std::optional<Rect> frame = tree.frame_of(*child);
        return frame ? frame->y + tree.natural_height(*child, frame->width) : 0.0;
    });
}

std::optional<std::string_view> tree_node_kind(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.node_kind(node); });
}

NodeId tree_root_node() {
    return with_tree([](TreeHost& tree) { return tree.root_node(); });
}

// Unlike tree_root_node, this answers with nothing when try_with_tree cannot run the callback.
std::optional<NodeId> tree_try_root_node() {
    return try_with_tree([](TreeHost& tree) { return tree.root_node(); });
}

std::optional<Rect> tree_root_node_frame() {
    return with_tree([](TreeHost& tree) { return tree.frame_of(tree.root_node()); });
}

std::optional<Rect> tree_node_frame(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.frame_of(node); });
}

void tree_attach_to_node(NodeId node, SharedNodeHandler handler) {
    with_tree([&](TreeHost& tree) { tree.add_handler(node, std::move(handler)); });
}

// Makes no layout call of its own; tree_update_prop_layout is the variant for props that affect
// size.
void tree_update_prop(NodeId node, AnyBox props) {
    with_tree([&](TreeHost& tree) { tree.update_props(node, std::move(props), false); });
}

// The three steps share one borrow and their order matters: the layout has to see the new props,
// and the node has to be marked before the layout starts.
void tree_update_prop_layout(NodeId node, AnyBox props) {
    with_tree([&](TreeHost& tree) {
        tree.update_props(node, std::move(props), false);
        tree.invalidate_layout(node);
        lay_out_now(tree);
    });
}

std::optional<NodeId> tree_find_element(std::string_view element_id) {
    return with_tree([&](TreeHost& tree) { return tree.find_by_element_id(element_id); });
}

// The outer optional tells whether the tree was reached, the inner one whether the node has an id.
// Both kinds of absence become one empty result.
std::optional<std::string> tree_element_id_of(std::uint64_t packed_node) {
    std::optional<std::optional<std::string>> answer =
        try_with_tree([&](TreeHost& tree) { return tree.element_id_of(NodeId::unpack(packed_node)); });
    return answer ? std::move(*answer) : std::nullopt;
}

// Folds the two optionals together as tree_element_id_of does, so an unreachable tree and a node
// without semantics look the same to the caller.
std::optional<Semantics> tree_semantics_of(std::uint64_t packed_node) {
    std::optional<std::optional<Semantics>> answer =
        try_with_tree([&](TreeHost& tree) { return tree.semantics_of(NodeId::unpack(packed_node)); });
    return answer ? std::move(*answer) : std::nullopt;
}

// False also covers an unreachable tree and a node without state, so it does not prove that the
// node exists.
bool tree_node_is_secure(std::uint64_t packed_node) {
    const std::optional<std::optional<NodeStateSnapshot>> state =
        try_with_tree([&](TreeHost& tree) { return tree.node_state_of(NodeId::unpack(packed_node)); });
    return state && *state && (*state)->secure != 0;
}

// Chooses the route by the node's kind: the two native text kinds get new props, and other kinds
// get a named event that their handlers can interpret. An unknown node has no kind, matches
// neither name, and so takes the event route as well.
void tree_set_text(NodeId node, std::string_view text) {
    with_tree([&](TreeHost& tree) {
        const std::optional<std::string_view> kind = tree.node_kind(node);
        if (kind == "vuro.text_area") {
            tree.update_props(node, AnyBox(TextAreaProps{std::string(text)}), false);
        } else if (kind == "vuro.text_field") {
            // The field's text update without the echo flag: the native field shows it.
            tree.update_props(node, AnyBox(PiecePropUpdate{PiecePropUpdate::Text{std::string(text), 0}}), false);
        } else {
            // The tree is in use: posting only queues the event and asks for a turn.
            tree_post_node_event(node.pack(), PieceEvent::Named{std::string(text), "vuro:synthesized-text", 0});
        }
    });
}

void tree_relayout_now() {
    with_tree([](TreeHost& tree) { lay_out_now(tree); });
}

void tree_layout_if_dirty() {
    with_tree([](TreeHost& tree) { tree.layout_pass(); });
}

void tree_add_root(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.add_root(node, 0, 0); });
}

void tree_set_root_size(NodeId root, double width, double height) {
    with_tree([&](TreeHost& tree) { tree.set_root_size(root, width, height); });
}

// The size is set before the layout within the same borrow, so the layout works with the new size.
void tree_set_root_size_and_layout(NodeId root, double width, double height) {
    with_tree([&](TreeHost& tree) {
        tree.set_root_size(root, width, height);
        lay_out_now(tree);
    });
}

// The node stops being a root before it is removed, so the host's roots do not refer to a node
// that is gone.
void tree_remove_root(NodeId node) {
    with_tree([&](TreeHost& tree) {
        tree.remove_root(node);
        tree.remove_node(node);
    });
}

OpenWindowResult tree_open_window(WindowSpec spec, std::uint8_t owned) {
    return with_tree([&](TreeHost& tree) { return tree.open_native_window(std::move(spec), owned != 0); });
}

void tree_window_command(NodeId root, WindowCommand command) {
    with_tree([&](TreeHost& tree) { tree.apply_window_command(root, std::move(command)); });
}

void tree_close_window(NodeId root) {
    with_tree([&](TreeHost& tree) { tree.close_native_window(root); });
}

void tree_activate_window(NodeId root) {
    with_tree([&](TreeHost& tree) { tree.activate_native_window(root); });
}

void tree_set_window_title(NodeId root, std::string_view title) {
    with_tree([&](TreeHost& tree) { tree.set_window_title(root, title); });
}

std::vector<std::uint64_t> tree_window_tab_group(NodeId root) {
    return with_tree([&](TreeHost& tree) { return tree.window_tab_group(root); });
}

void tree_set_window_tab_group(std::span<const NodeId> roots) {
    with_tree([&](TreeHost& tree) { tree.document_tabs_order(roots); });
}

bool tree_window_tabs_native() {
    return with_tree([](TreeHost& tree) { return tree.document_tabs_query_a(); });
}

std::vector<MonitorInfo> tree_screens() {
    return with_tree([](TreeHost& tree) { return tree.list_monitors(); });
}

void tree_quit_app() {
    with_tree([](TreeHost& tree) { tree.quit_application(); });
}

std::expected<PngBytes, std::string> tree_snapshot() {
    return with_tree([](TreeHost& tree) { return tree.capture_main_window(); });
}

void tree_present(std::uint64_t request_id, PresentSpec spec, std::optional<NodeId> window) {
    with_tree([&](TreeHost& tree) { tree.present(request_id, std::move(spec), window); });
}

void tree_dismiss_presentation(std::uint64_t request_id) {
    with_tree([&](TreeHost& tree) { tree.dismiss_presentation(request_id); });
}

// An unknown system setting is reported as false, the same as light. Callers that must tell the
// two apart use tree_system_is_dark.
bool tree_system_appearance() {
    return with_tree([](TreeHost& tree) { return tree.system_dark_mode().value_or(false); });
}

// Empty when the tree cannot be reached and also when the host does not know the setting.
std::optional<bool> tree_system_is_dark() {
    std::optional<std::optional<bool>> answer = try_with_tree([](TreeHost& tree) { return tree.system_dark_mode(); });
    return answer ? *answer : std::nullopt;
}

std::optional<bool> tree_system_reduce_motion() {
    return try_with_tree([](TreeHost& tree) { return tree.reduce_motion(); });
}

// The position in the array is the role number, 0 to 4, and the colors are read in one borrow.
std::optional<std::array<Color, 5>> tree_theme_palette() {
    return try_with_tree([](TreeHost& tree) {
        std::array<Color, 5> palette;
        for (std::uint8_t role = 0; role < palette.size(); ++role) palette[role] = tree.system_color(role);
        return palette;
    });
}

void tree_set_theme_mode(std::uint8_t mode) {
    // Any value other than light and system asks for dark.
    const ThemeChoice theme = mode == 0 ? ThemeChoice::Light : mode == 2 ? ThemeChoice::System : ThemeChoice::Dark;
    with_tree([&](TreeHost& tree) { tree.set_theme(theme); });
}

bool lifecycle_supported(std::uint8_t phase) {
    return with_tree([&](TreeHost& tree) { return tree.supports_lifecycle_event(phase); });
}

// The host learns just whether the status is nonzero: 1 and 7 have the same effect.
void tree_set_status(std::uint8_t status) {
    with_tree([&](TreeHost& tree) { tree.ensure_shell_window(status != 0); });
}

void tree_set_menu_items(std::vector<MenuItem> items) {
    with_tree([&](TreeHost& tree) { tree.set_app_menu(std::move(items)); });
}

void tree_set_shortcut_menu(std::vector<MenuItem> items) {
    with_tree([&](TreeHost& tree) { tree.set_shortcut_menu(std::move(items)); });
}

bool tree_set_toolbar_items(NodeId host, std::vector<ToolbarEntry> entries) {
    return with_tree([&](TreeHost& tree) { return tree.set_toolbar_items(host, std::move(entries)) != 0; });
}

bool tree_toggle_sidebar(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.toggle_sidebar(node); });
}

// An anchor id that matches no element leaves the anchor empty and the share goes ahead without
// it. The result is true whenever the call returns, so it says nothing about whether anything was
// shared.
bool tree_share(std::string_view title, std::string_view text, std::optional<std::string_view> anchor_element_id) {
    return with_tree([&](TreeHost& tree) {
        const std::optional<NodeId> anchor =
            anchor_element_id ? tree.find_by_element_id(*anchor_element_id) : std::nullopt;
        tree.share(anchor, ShareRequest{std::string(title), std::string(text)});
        return true;
    });
}

std::uint8_t tree_share_availability() {
    return with_tree([](TreeHost& tree) { return tree.share_availability(); });
}

bool tree_apply_toolbar_update(NodeId host, ToolbarItemUpdate update) {
    return with_tree([&](TreeHost& tree) { return tree.update_toolbar_item(host, std::move(update)); });
}

std::uint8_t tree_capability_level(std::uint8_t code) {
    return with_tree([&](TreeHost& tree) { return tree.capability_level(code); });
}

// Creates first and links second, so a failure during creation leaves the parent's children as
// they were. The value is handed on as the layout boundary flag.
NodeId app_mount_piece_node(NodeId parent, std::string_view kind, AnyBox props, SharedLayout layout,
                            LayoutParams layout_params, std::uint8_t value) {
    // Read at mount time, so the node is tied to the reactive scope that is building it.
    const OwnerKey owner = reactive_current_owner();
    const NodeId node = tree_create_node(kind, props, std::move(layout), layout_params, true, value, owner);
    // Creation took the box by const reference, so this parameter would otherwise keep its share
    // until the function returns. It is let go before the node is linked.
    props.reset();
    tree_append_child(parent, node);
    return node;
}

// Supplies a new NativeLeafLayout for the node and otherwise follows app_mount_piece_node,
// including the choice of owner.
NodeId app_mount_leaf_node(NodeId parent, std::string_view kind, AnyBox props, LayoutParams layout_params,
                           std::uint8_t value) {
    return app_mount_piece_node(parent, kind, std::move(props), std::make_shared<NativeLeafLayout>(), layout_params,
                                value);
}

// Mounts a node that exists for its layout alone: it has empty props and asks for no native
// counterpart.
NodeId app_mount_layout_node(NodeId parent, SharedLayout layout, LayoutParams layout_params, std::uint8_t value) {
    const OwnerKey owner = reactive_current_owner();
    const NodeId node =
        tree_create_node("vuro.layout", AnyBox(), std::move(layout), layout_params, false, value, owner);
    tree_append_child(parent, node);
    return node;
}

// The exchange stores the previous build parent in the same step that sets the new one. Nested
// scopes thus each remember their own predecessor, which is empty for the outermost.
BuildParentScope::BuildParentScope(NodeId parent) : saved_(std::exchange(tree_core_state().build_parent, parent)) {}

// An empty value is valid here: it clears the build parent once the outermost build is done.
void app_restore_build_parent(std::optional<NodeId> saved) { tree_core_state().build_parent = saved; }

namespace {

// An empty callback mounts nothing, not even the container. Direct placement runs the callback on
// the parent itself; the other placements hand it to a layered container, whose last argument is
// true just for LayeredLarge.
void mount(NodeId parent, MountCallback mount_callback, BuildPlacement placement) {
    if (!mount_callback) return;
    if (placement == BuildPlacement::Direct) {
        mount_callback(parent);
        return;
    }
    app_mount_layered_container(parent, std::move(mount_callback), placement == BuildPlacement::LayeredLarge);
}

}  // namespace

// The scope is opened before the builder runs and lasts until mounting has finished, so both
// phases see the same build parent.
void tree_build_under_parent(NodeId parent, OnceFn<MountCallback()> builder, BuildPlacement placement) {
    BuildParentScope scope(parent);
    MountCallback mount_callback = builder();
    // The builder runs once, so what it captured is released here and does not stay alive during
    // mounting.
    builder = nullptr;
    mount(parent, std::move(mount_callback), placement);
}

// This builder is shared and may run again for a later rebuild, so it is called through a
// reference and left intact.
void tree_build_under_parent_shared(NodeId parent, const SharedFn<MountCallback()>& builder, BuildPlacement placement) {
    BuildParentScope scope(parent);
    mount(parent, builder(), placement);
}

}  // namespace vuro
