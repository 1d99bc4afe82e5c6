// The native tree host's node facet: structure over the shared node table,
// the mirror of what creation and property updates say, and the visual
// state forwarded to a node's native view. Its state is the table itself.
#pragma once

#include "vuro/core/backend/elements.hpp"
#include "vuro/core/host/nodes.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

class NativeNodes : public virtual TreeNodes {
public:
    NativeNodes(NodeTable& table, TkElements& elements) : table_(table), elements_(elements) {}

    NodeId create_node(std::string_view kind, const AnyBox& props, SharedLayout layout, LayoutParams layout_params,
                       bool with_native, bool layout_boundary, OwnerKey owner) override;
    void append_child(NodeId parent, NodeId child) override;
    void insert_child(NodeId parent, NodeId child, std::size_t index) override;
    bool move_node(NodeId child, NodeId new_parent) override;
    void set_children(NodeId node, std::vector<NodeId> children) override;
    void remove_node(NodeId node) override;
    bool contains_node(NodeId node) override;

    void update_props(NodeId node, AnyBox props, bool relayout) override;
    void set_number(NodeId node, std::optional<std::int64_t> number) override;
    void set_value_and_text(NodeId node, double value, std::string text) override;
    void mark_tweaked(NodeId node) override;

    void set_canvas_commands(NodeId node, std::vector<CanvasCommand> commands) override;
    FrameRequestHandle request_frame(NodeId node, FrameCallback callback) override;
    void set_animation(NodeId node, std::optional<AnimationSpec> animation) override;
    void set_opacity(NodeId node, double opacity) override;
    void set_transform(NodeId node, NodeTransform transform) override;
    void selectable(NodeId node, bool on) override;
    void secure(NodeId node, bool on) override;
    void set_cursor(NodeId node, Cursor cursor) override;
    void set_native_visible(NodeId node, std::uint8_t visible) override;

private:
    void count_listing(NodeId child, int step);
    // The counts as `old_children` give way to `children`.
    void recount_listings(const std::vector<NodeId>& old_children, const std::vector<NodeId>& children);
    // Removes every occurrence of the node from the parent's children.
    void unlist(TreeNode& parent, TreeNode& record, NodeId node);

    NodeTable& table_;
    TkElements& elements_;
};

}  // namespace vuro
