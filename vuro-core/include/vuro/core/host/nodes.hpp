// Tree host facet: node structure and what a node shows. Creating, nesting,
// moving and removing nodes, property updates and the mirrored values read
// back by queries, and the visual state of one node's native view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/type_key.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/spec/canvas.hpp"

namespace vuro {

class TreeNodes {
public:
    // `kind` is static text; `props` are only lent.
    virtual NodeId create_node(std::string_view kind, const AnyBox& props, SharedLayout layout,
                               LayoutParams layout_params, bool with_native, bool layout_boundary, OwnerKey owner) = 0;
    // Attaching a node under itself or its own descendant is refused and
    // changes nothing.
    virtual void append_child(NodeId parent, NodeId child) = 0;
    virtual void insert_child(NodeId parent, NodeId child, std::size_t index) = 0;
    virtual bool move_node(NodeId child, NodeId new_parent) = 0;
    virtual void set_children(NodeId node, std::vector<NodeId> children) = 0;
    virtual void remove_node(NodeId node) = 0;
    virtual bool contains_node(NodeId node) = 0;

    virtual void update_props(NodeId node, AnyBox props, bool relayout) = 0;
    virtual void set_number(NodeId node, std::optional<std::int64_t> number) = 0;
    virtual void set_value_and_text(NodeId node, double value, std::string text) = 0;
    virtual void mark_tweaked(NodeId node) = 0;

    virtual void set_canvas_commands(NodeId node, std::vector<CanvasCommand> commands) = 0;
    virtual FrameRequestHandle request_frame(NodeId node, FrameCallback callback) = 0;
    virtual void set_animation(NodeId node, std::optional<AnimationSpec> animation) = 0;
    virtual void set_opacity(NodeId node, double opacity) = 0;
    virtual void set_transform(NodeId node, NodeTransform transform) = 0;
    virtual void selectable(NodeId node, bool on) = 0;
    virtual void secure(NodeId node, bool on) = 0;
    virtual void set_cursor(NodeId node, Cursor cursor) = 0;
    virtual void set_native_visible(NodeId node, std::uint8_t visible) = 0;

protected:
    ~TreeNodes() = default;
};

}  // namespace vuro
