/*
 * Builds content under an extra activity predicate and navigation context, and composes a column
 * with a route's page.
 */
#include "vuro/pieces/navigation/nav_closures.hpp"

namespace vuro::pieces {

NodeId nav_with_activity_app(ActivityPredicate active, std::optional<NavContext> context, BoxedPiece content,
                             NodeId parent) {
    nav_activity_push(std::move(active));
    struct Pop {
        // Restoring with nothing just removes the predicate pushed above, also when the build
        // throws.
        ~Pop() { nav_activity_restore(std::nullopt); }
    } pop;
    return nav_build_with_context(std::move(context), [&] { return build_boxed(std::move(content), parent); });
}

BoxedPiece nav_column_beside_page(const SharedFn<BoxedPiece()>& column, double width, const NavRoutePages& pages,
                                  const std::string& route, StackAlignment alignment) {
    BoxedPieces both;
    both.push_back(box_piece(decorate(column()).fixed_width(width).fill(FillAxis::Vertical)));
    // The column has a fixed width, so the page fills what is left of the row.
    both.push_back(box_piece(decorate(pages.page(route)).fill(FillAxis::Both)));
    return box_piece(HorizontalStack<BoxedPieces>{std::move(both), {}, 0, alignment});
}

NodeId NavColumnAndPage::build(NodeId parent) && {
    // The scope is moved out, so a NavColumnAndPage can be built once.
    return render_piece(InRecordedScope{std::move(scope), nav_column_beside_page(column, width, pages, route)}, parent);
}

}  // namespace vuro::pieces
