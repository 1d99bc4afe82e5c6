// Helpers of the document tabs: content shown only while a condition holds,
// and a node moved to a new parent with a placeholder when the tree refuses.
//
// The shown state lives in a holder node around the content: while hidden
// the holder takes no space and gives its content none, which hides the
// content's native views on this platform (they are laid out at zero size).
#pragma once

#include <memory>

#include "vuro/base/callables.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace vuro::pieces {

// Lays out like `FirstChildLayout` while shown; measures (0, 0) and places
// every child at the origin with no size while hidden.
class ShownLayout final : public LayoutAlgorithm {
public:
    explicit ShownLayout(std::shared_ptr<bool> shown) : shown_(std::move(shown)) {}
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;

private:
    std::shared_ptr<bool> shown_;
};

struct VisibilityInput {
    OnceFn<NodeId(NodeId)> content;  // builds the content under the given parent
    FlagFn condition;
    bool suppress = false;  // set: hidden for good
};

// Builds the content in a holder under `parent` and keeps the holder shown
// exactly while the condition holds (and nothing is suppressed); the first
// run always writes. Answers the holder. Stops with the owner current now.
NodeId piece_mount_with_visibility(VisibilityInput input, NodeId parent);

// The node itself when the tree moved it under `parent`, else a new flexible
// placeholder under `parent` that keeps the node's slot.
NodeId piece_reparent_or_placeholder(NodeId node, NodeId parent);

}  // namespace vuro::pieces
