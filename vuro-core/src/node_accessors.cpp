/*
 * Lets callers work on the current tree without holding it: each function enters it through
 * with_tree, forwards one request and leaves again. Arguments taken by value are moved on into the
 * tree. Functions that call lay_out_now do so inside the same entry, after their change; the
 * others run no layout themselves.
 */
#include "vuro/core/node_accessors.hpp"

#include <utility>

#include "vuro/core/tree_access.hpp"

namespace vuro {

using detail::lay_out_now;

bool tree_contains_node(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.contains_node(node); });
}

// Reports only whether the tree has a kind for the node, not which kind it is.
bool tree_node_has_kind(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.node_kind(node).has_value(); });
}

std::size_t tree_child_count(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.child_count(node); });
}

std::optional<NodeId> tree_native_target(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.native_target(node); });
}

bool tree_document_tabs_query_b() {
    return with_tree([](TreeHost& tree) { return tree.document_tabs_query_b(); });
}

// Removal and layout share one tree entry, so no caller can enter between them and see the old
// layout with the node already gone.
void tree_remove_node_relayout(NodeId node) {
    with_tree([&](TreeHost& tree) {
        tree.remove_node(node);
        lay_out_now(tree);
    });
}

// The new child list is handed over whole, and no layout is run here; a caller that needs fresh
// positions at once must ask for layout itself.
void tree_set_children(NodeId node, std::vector<NodeId> children) {
    with_tree([&](TreeHost& tree) { tree.set_children(node, std::move(children)); });
}

// The size change does nothing for an unknown root or an equal size, but lay_out_now is called in
// either case.
void tree_set_root_size_relayout(NodeId root, double width, double height) {
    with_tree([&](TreeHost& tree) {
        tree.set_root_size_alt(root, width, height);
        lay_out_now(tree);
    });
}

void tree_link_node(NodeId inner, NodeId outer) {
    with_tree([&](TreeHost& tree) { tree.link_node(inner, outer); });
}

void tree_copy_layout_flag(NodeId node, NodeId from) {
    with_tree([&](TreeHost& tree) { tree.copy_layout_flag(node, from); });
}

void tree_set_element_id(NodeId node, std::string id) {
    with_tree([&](TreeHost& tree) { tree.set_element_id(node, std::move(id)); });
}

// The id goes on the node that resolve_link returns, whereas tree_set_element_id passes on the
// node it was given.
void tree_set_element_id_resolved(NodeId node, std::string id) {
    with_tree([&](TreeHost& tree) { tree.set_element_id(tree.resolve_link(node), std::move(id)); });
}

void tree_mark_tweaked(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.mark_tweaked(node); });
}

void tree_set_semantics(NodeId node, Semantics semantics) {
    with_tree([&](TreeHost& tree) { tree.set_semantics(node, std::move(semantics)); });
}

// The plain "event" here is the tap gesture; drag and hover have functions of their own below.
void tree_enable_event(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.enable_gesture(node, GestureKind::Tap); });
}

void tree_enable_drag_event(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.enable_gesture(node, GestureKind::Drag); });
}

void tree_enable_hover_event(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.enable_gesture(node, GestureKind::Hover); });
}

void tree_set_focused(NodeId node, bool focused) {
    with_tree([&](TreeHost& tree) { tree.set_focused(node, focused); });
}

void tree_set_focusable(NodeId node, TabStop stop) {
    with_tree([&](TreeHost& tree) { tree.set_focusable(node, stop); });
}

// The last argument is fixed to true for callers of this function. The tree's own result is
// returned unchanged.
bool tree_scroll(NodeId node, ScrollTarget target) {
    return with_tree([&](TreeHost& tree) { return tree.scroll(node, std::move(target), true); });
}

// An empty optional is passed on as it is, so having no number stays distinct from the number 0.
void tree_set_node_number(NodeId node, std::optional<std::int64_t> number) {
    with_tree([&](TreeHost& tree) { tree.set_number(node, number); });
}

void tree_set_secure(NodeId node, bool secure) {
    with_tree([&](TreeHost& tree) { tree.secure(node, secure); });
}

void tree_set_context_menu(NodeId node, std::vector<MenuItem> items) {
    with_tree([&](TreeHost& tree) { tree.context_menu(node, std::move(items)); });
}

// Hands over a builder where tree_set_context_menu hands over a finished list of items.
void tree_set_context_menu_fn(NodeId node, MenuBuilder builder) {
    with_tree([&](TreeHost& tree) { tree.context_menu_fn(node, std::move(builder)); });
}

void tree_set_drag_source(NodeId node, DragDataProvider provider) {
    with_tree([&](TreeHost& tree) { tree.set_drag_source(node, std::move(provider)); });
}

void tree_set_drop_target(NodeId node, DropTargetSpec spec) {
    with_tree([&](TreeHost& tree) { tree.set_drop_target(node, std::move(spec)); });
}

void tree_set_opacity(NodeId node, double opacity) {
    with_tree([&](TreeHost& tree) { tree.set_opacity(node, opacity); });
}

void tree_set_canvas_commands(NodeId node, std::vector<CanvasCommand> commands) {
    with_tree([&](TreeHost& tree) { tree.set_canvas_commands(node, std::move(commands)); });
}

// `relayout` is only passed on to the tree; unlike the functions that end in lay_out_now, this one
// does not lay out by itself.
void tree_update_props_boxed(NodeId node, AnyBox props, bool relayout) {
    with_tree([&](TreeHost& tree) { tree.update_props(node, std::move(props), relayout); });
}

// Only marks the node and leaves the layout to a later pass. Use tree_invalidate_relayout when
// sizes or positions are read straight afterwards.
void tree_mark_needs_layout(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.invalidate_layout(node); });
}

void tree_invalidate_relayout(NodeId node) {
    with_tree([&](TreeHost& tree) {
        // The mark must come before the layout, or the pass would run without knowing that this
        // node has changed.
        tree.invalidate_layout(node);
        lay_out_now(tree);
    });
}

// Takes no node because the tree finds its main root itself. No layout is requested here, unlike
// in tree_set_root_size_relayout.
void tree_set_main_root_size(double width, double height) {
    with_tree([&](TreeHost& tree) { tree.set_main_root_size(width, height); });
}

void tree_notify_nav_path(std::string_view path) {
    with_tree([&](TreeHost& tree) { tree.notify_nav_path(path); });
}

}  // namespace vuro
