// Tree host facet: semantics, events, queries and element ids. What
// assistive technology and automation see, where gestures and focus land,
// the handlers and links events follow, and the read-only questions about
// nodes, including the element-id search and scrolling to a node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/type_key.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_handler.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/spec/semantics.hpp"

namespace vuro {

class TreeSemantics {
public:
    virtual void set_semantics(NodeId node, Semantics semantics) = 0;
    virtual void announce(std::string text, std::uint8_t priority) = 0;
    virtual void enable_gesture(NodeId node, GestureKind kind) = 0;
    virtual void set_focused(NodeId node, bool focused) = 0;
    virtual void set_focusable(NodeId node, TabStop stop) = 0;
    virtual void note_focus(NodeId node, bool focused) = 0;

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
    virtual std::optional<std::string> element_id_of(NodeId node) = 0;
    virtual std::optional<NodeId> find_by_element_id(std::string_view id) = 0;
    // Only nodes that have both an element id and a native view.
    virtual std::vector<ElementSnapshot> identified_elements() = 0;
    // The element id of every live node that carries one, native or not, in slot order.
    virtual std::vector<std::string> mounted_element_ids() = 0;

    virtual bool scroll(NodeId node, ScrollTarget target, bool animated) = 0;
    virtual bool scroll_reveal(NodeId node, bool animated) = 0;

    virtual void notify_nav_path(std::string_view path) = 0;
    virtual std::size_t child_count(NodeId node) = 0;
    virtual std::optional<NodeId> first_child(NodeId node) = 0;
    virtual std::optional<NodeId> parent_of(NodeId node) = 0;
    virtual std::optional<std::string_view> node_kind(NodeId node) = 0;
    virtual std::optional<AnyBox> native_handle_of(NodeId node) = 0;  // boxes a VuroXamlHandle
    virtual std::optional<Rect> frame_of(NodeId node) = 0;
    virtual std::optional<NodeStateSnapshot> node_state_of(NodeId node) = 0;
    virtual std::optional<Semantics> semantics_of(NodeId node) = 0;
    virtual std::optional<NativeState> native_state_of(NodeId node) = 0;
    virtual bool reserved_flag_query() = 0;

protected:
    ~TreeSemantics() = default;
};

}  // namespace vuro
