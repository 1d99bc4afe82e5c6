/*
 * Builds cards with optional captions and columns that carry their own counter. A card with a
 * header or footer sits in an outer column that stacks header, card and footer in build order;
 * without them it mounts directly under the parent. ScopedColumn creates a new reactive owner,
 * attaches a counter to it and builds its children under that owner.
 */
#include "vuro/pieces/basic/stacks.hpp"

#include <algorithm>

#include "vuro/base/ref_cell.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace {

// The card's layout: its content takes the offered width (or its own, when
// wider) and its own height.
class FillWidthLayout final : public LayoutAlgorithm {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override {
        // An empty card takes the offered width, or 0 when none is offered, and has no height.
        if (children.empty()) return Size{proposal.width.value_or(0), 0};
        const Size child = context.measure(children.front(), ProposedSize{proposal.width, std::nullopt});
        // With 300 offered, a child 120 wide gives 300 and a child 340 wide gives 340; with no
        // offer the child's own width counts.
        return Size{proposal.width ? std::max(*proposal.width, child.width) : child.width, child.height};
    }
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override {
        if (children.empty()) return;
        // Measured again at the final width, since the height may depend on it. The child keeps
        // that height even if the bounds are taller.
        const Size child = context.measure(children.front(), ProposedSize{bounds.width, std::nullopt});
        context.place(children.front(), Rect{bounds.x, bounds.y, bounds.width, child.height});
    }
    std::optional<double> baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const override {
        return std::nullopt;
    }
};

LabelPiece caption(PieceText text) {
    LabelPiece label;
    label.text = std::move(text);
    label.style.style = 8;
    label.wrap = true;
    return label;
}

}  // namespace

NodeId detail::mount_container(NodeId parent, SharedLayout layout, ContainerProps props, LayoutParams params) {
    return app_mount_piece_node(parent, "vuro.container", AnyBox(props), std::move(layout), params, 0);
}

NodeId CardSection::build(NodeId parent) && {
    // Must be read before header and footer are moved from below.
    const bool captioned = header || footer;
    LayoutParams fill;
    fill.expands_horizontally = 1;
    // A captioned card fills the width as an uncaptioned one does.
    const NodeId section =
        captioned ? detail::mount_container(
                        parent, std::make_shared<StackLayout>(6, StackAlignment::Start, StackAxis::Vertical),
                        ContainerProps{}, fill)
                  : parent;
    // The header titles the card's rows: a reader finds it among the page's headings.
    if (header) render_piece(decorate(caption(std::move(*header))).heading(2), section);
    const NodeId card =
        detail::mount_container(section, std::make_shared<FillWidthLayout>(),
                                ContainerProps{0, Color{0, 0, 0, 0}, 10.0, 1, ContainerStyle::Card}, fill);
    // The rows go in as one stack because FillWidthLayout measures and places just its first
    // child.
    render_piece(decorate(VerticalStack<BoxedPieces>{std::move(rows), 10, StackAlignment::Start}).padding_all(14),
                 card);
    if (footer) {
        LabelPiece label = caption(std::move(*footer));
        label.secondary = true;
        render_piece(decorate(std::move(label)).padding(0, 12, 0, 12), section);
    }
    // Returns the outermost node built here, so that a caller reaches the captions along with the
    // card.
    return captioned ? section : card;
}

NodeId ScopedColumn::build(NodeId parent) && {
    auto counter = std::make_shared<RefCell<std::uint64_t>>(0);
    const OwnerKey scope = reactive_owner_new();
    // The counter is provided before the children are built, so they can already find it while
    // building. It starts at 0 for each column, which keeps the counts of separate columns apart.
    provide_context(scope, std::move(counter));
    return with_owner(scope, [&] {
        return render_piece(VerticalStack<BoxedPieces>{std::move(children), 16, StackAlignment::Start}, parent);
    });
}

}  // namespace vuro::pieces
