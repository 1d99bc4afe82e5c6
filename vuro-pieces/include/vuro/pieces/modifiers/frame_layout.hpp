// The frame wrapper's layout. Its two optional dimensions sit in a cell
// shared with the frame's effect, which rewrites them when a computed
// dimension changes and then marks the node for layout. A present dimension
// replaces the proposal on its axis and is the node's size there; an absent
// one leaves the proposal and takes the child's size (0 without a child).
#pragma once

#include <memory>
#include <optional>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/layout.hpp"

namespace vuro::pieces {

struct FrameValues {
    std::optional<double> width;
    std::optional<double> height;
    friend bool operator==(const FrameValues&, const FrameValues&) = default;
};
using SharedFrameValues = std::shared_ptr<RefCell<FrameValues>>;

class SharedFrameLayout final : public LayoutAlgorithm {
public:
    explicit SharedFrameLayout(SharedFrameValues values) : values_(std::move(values)) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    // The first child fills the node.
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;
    FrameValues values() const { return *values_->borrow(); }

private:
    SharedFrameValues values_;
};

}  // namespace vuro::pieces
