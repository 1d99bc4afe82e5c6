// The native tree host's layout facet: the framework's own layout engine.
// Each pass lays out every root top-down at its stored size: a node is
// measured through its layout object (cached per quantised proposal until
// the node is invalidated) and placed where its parent's layout puts it; a
// native view is moved only when its frame changed by more than a quarter
// pixel. A node that needs neither measuring nor placing and lands on the
// frame it already has is passed over with its whole subtree, so a pass
// after one change visits only the invalidated path and the nodes placed
// directly under it. The pass ends by destroying the native views of removed
// nodes once their native parents have let go.
//
// Layouts whose result depends on state kept outside the tree (a cover's
// size, a split view's panes) need their node invalidated when that state
// changes; `invalidate_all_layout` re-measures and re-places everything.
#pragma once

#include <cstdint>
#include <optional>

#include "vuro/core/backend/elements.hpp"
#include "vuro/core/host/layout.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

// What the last passes did, for tests and benchmarks: layout-object calls
// (measure misses and placements) and subtrees passed over as unchanged.
struct LayoutCounts {
    std::uint64_t measured = 0;
    std::uint64_t placed = 0;
    std::uint64_t skipped = 0;
};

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
    double natural_height(NodeId node, double width) override;

    const LayoutCounts& layout_counts() const { return counts_; }
    void reset_layout_counts() { counts_ = {}; }

    // The engine's steps, also used by the layout context.
    Size measure_node(NodeId node, ProposedSize proposal);
    // `origin` is where the node's parent places from, relative to the view of
    // the nearest native ancestor; `forced` keeps the native view where it is.
    void place_node(NodeId node, Rect rect, double origin_x, double origin_y, bool forced);
    std::optional<double> baseline_node(NodeId node, double width, double height);
    Size measure_native(NodeId node, ProposedSize proposal);
    void set_content_size(NodeId node, double width, double height);

private:
    NodeTable& table_;
    TkElements& elements_;
    LayoutCounts counts_;
};

// The quantised key of one proposed dimension: tenths of a pixel, rounded
// half away from zero, at least 0 (NaN gives 0), saturating; all ones when
// the dimension is absent.
std::uint64_t layout_dimension_key(std::optional<double> dimension);

}  // namespace vuro
