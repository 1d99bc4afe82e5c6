/*
 * Puts content in a container behind a leading inset equal to a shared offset times a factor. The
 * layout keeps the offset cell, not a copied number, so each measure and place uses the value the
 * cell holds then. Only the first child is laid out, and the content is built under the node after
 * it is mounted.
 */
#include "vuro/pieces/basic/inset_container.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vuro/core/container_props.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro::pieces {

namespace {

class LeadingInsetLayout final : public LayoutAlgorithm {
public:
    LeadingInsetLayout(OffsetCell offset, double factor) : offset_(std::move(offset)), factor_(factor) {}

    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override {
        const double inset = inset_now();
        if (children.empty()) return Size{inset, 0};
        // An absent width stays absent; a given one shrinks by the inset but not below zero, so 60
        // with an inset of 80 proposes 0.
        std::optional<double> width = proposal.width;
        if (width) width = std::max(0.0, *width - inset);
        const Size child = context.measure(children.front(), ProposedSize{width, proposal.height});
        return Size{inset + child.width, child.height};
    }
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override {
        if (children.empty()) return;
        double inset = inset_now();
        // Caps the inset at the available width: an inset of 80 in bounds 60 wide becomes 60,
        // leaving the child a width of 0.
        if (!std::isnan(bounds.width)) inset = std::min(inset, bounds.width);
        const double width = bounds.width - inset;
        // Measures the child at the width it is about to be placed with, which can differ from the
        // one proposed in measure.
        context.measure(children.front(), ProposedSize{width, bounds.height});
        context.place(children.front(), Rect{inset, 0, width, bounds.height});
    }
    std::optional<double> baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const override {
        return std::nullopt;
    }

private:
    double inset_now() const { return *offset_->borrow() * factor_; }

    OffsetCell offset_;
    double factor_;
};

}  // namespace

NodeId piece_inset_container_render(InsetContainerPiece piece, NodeId parent) {
    LayoutParams params;
    params.expands_horizontally = 1;
    const NodeId node =
        app_mount_piece_node(parent, "vuro.container", AnyBox(ContainerProps{}),
                             std::make_shared<LeadingInsetLayout>(piece.offset, piece.factor), params, 0);
    std::move(piece.content)(node);
    return node;
}

NodeId InsetContainerPiece::build(NodeId parent) && { return piece_inset_container_render(std::move(*this), parent); }

}  // namespace vuro::pieces
