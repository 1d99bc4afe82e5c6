// The named tree accessors through which pieces and bindings query and change
// their nodes: each is one tree access of one or a few host operations,
// followed by the driver's catch-up (see tree_access.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/type_key.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_handler.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/spec/canvas.hpp"
#include "vuro/spec/semantics.hpp"

namespace vuro {

// Queries.
bool tree_contains_node(NodeId node);
bool tree_node_has_kind(NodeId node);
std::size_t tree_child_count(NodeId node);
std::optional<NodeId> tree_native_target(NodeId node);
bool tree_document_tabs_query_b();

// Structure.
void tree_remove_node_relayout(NodeId node);
void tree_set_children(NodeId node, std::vector<NodeId> children);
// Resizes a root, then lays out at once.
void tree_set_root_size_relayout(NodeId root, double width, double height);

// Links, identities and node flags.
void tree_link_node(NodeId inner, NodeId outer);
void tree_copy_layout_flag(NodeId node, NodeId from);
void tree_set_element_id(NodeId node, std::string id);
// On the node a decorated piece's outer node resolves to.
void tree_set_element_id_resolved(NodeId node, std::string id);
void tree_mark_tweaked(NodeId node);

// Semantics, events, focus, menus, drawing.
void tree_set_semantics(NodeId node, Semantics semantics);
void tree_enable_event(NodeId node);        // taps
void tree_enable_drag_event(NodeId node);   // drags
void tree_enable_hover_event(NodeId node);  // hovering
void tree_set_focused(NodeId node, bool focused);
// How the node's native view joins the Tab order.
void tree_set_focusable(NodeId node, TabStop stop);
bool tree_scroll(NodeId node, ScrollTarget target);  // animated
void tree_set_node_number(NodeId node, std::optional<std::int64_t> number);
void tree_set_secure(NodeId node, bool secure);
void tree_set_context_menu(NodeId node, std::vector<MenuItem> items);
void tree_set_context_menu_fn(NodeId node, MenuBuilder builder);
void tree_set_drag_source(NodeId node, DragDataProvider provider);
void tree_set_drop_target(NodeId node, DropTargetSpec spec);
void tree_set_opacity(NodeId node, double opacity);
void tree_set_canvas_commands(NodeId node, std::vector<CanvasCommand> commands);
void tree_update_props_boxed(NodeId node, AnyBox props, bool relayout);

// Layout.
void tree_mark_needs_layout(NodeId node);
void tree_invalidate_relayout(NodeId node);
void tree_set_main_root_size(double width, double height);

// Navigation.
void tree_notify_nav_path(std::string_view path);

}  // namespace vuro
