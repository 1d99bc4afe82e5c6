// Tree host facet: layout. Invalidation, the per-node layout parameters
// that parents read, the root sizes, and the pass that lays out what changed.
#pragma once

#include "vuro/core/layout.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

class TreeLayout {
public:
    virtual void invalidate_layout(NodeId node) = 0;
    virtual void mark_layout_dirty() = 0;
    virtual void invalidate_all_layout() = 0;
    virtual void layout_pass() = 0;
    virtual void set_main_root_size(double width, double height) = 0;
    virtual void merge_layout_params(NodeId node, LayoutParamsPatch params) = 0;
    virtual void copy_layout_flag(NodeId node, NodeId from) = 0;
    // The height the node asks for at that width when its height is left
    // open (a scroll view answers its content's).
    virtual double natural_height(NodeId node, double width) = 0;

protected:
    ~TreeLayout() = default;
};

}  // namespace vuro
