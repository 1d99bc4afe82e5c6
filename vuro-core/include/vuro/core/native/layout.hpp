// The native tree host's layout facet: invalidation, layout parameters, root
// sizes, and the pass that destroys the native views of removed nodes once
// their native parents have let go.
#pragma once

#include "vuro/core/backend/elements.hpp"
#include "vuro/core/host/layout.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

class NativeLayout : public virtual TreeLayout {
public:
    NativeLayout(NodeTable& table, TkElements& elements) : table_(table), elements_(elements) {}

    void invalidate_layout(NodeId node) override;
    void mark_layout_dirty() override;
    void invalidate_all_layout() override;
    void layout_pass() override;
    void set_main_root_size(double width, double height) override;
    void merge_layout_params(NodeId node, LayoutParamsPatch params) override;
    void copy_layout_flag(NodeId node, NodeId from) override;

private:
    NodeTable& table_;
    TkElements& elements_;
};

}  // namespace vuro
