/*
 * Joins a column and a routed page into one split piece and builds it within a given navigation,
 * and answers whether a tree row is selected.
 */
#include "library_pane/tree_rows.hpp"

#include "vuro/pieces/navigation/nav_closures.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Builds its content inside a navigation, so that routes and back steps
// registered there belong to it.
struct InNavigation {
    std::optional<vp::NavContext> context;
    vp::BoxedPiece content;

    // Rendering happens inside the callback, while the context is in force; rendered earlier, the
    // content would miss it. The context and content are moved out, so a value can be built once
    // only.
    vuro::NodeId build(vuro::NodeId parent) && {
        return vp::nav_build_with_context(std::move(context),
                                          [&] { return vp::render_piece(std::move(content), parent); });
    }
};

}  // namespace

bool view_tree_row_selected(const vuro::Signal<std::set<std::uint64_t>>& selected, std::uint64_t key) {
    return selected.with([key](const std::set<std::uint64_t>& keys) { return keys.contains(key); });
}

vp::BoxedPiece view_nav_split_page(std::optional<std::string> route, vuro::SharedFn<vp::BoxedPiece()> column,
                                   vp::NavRoutePages pages, std::optional<vp::NavContext> context, double width) {
    // Having no route is passed on as the empty route name.
    auto split = vp::decorate(vp::nav_column_beside_page(column, width, pages, route.value_or(std::string()),
                                                         vuro::StackAlignment::Center))
                     .fill(vp::FillAxis::Both);
    return vp::box_piece(InNavigation{std::move(context), vp::box_piece(std::move(split))});
}

}  // namespace pellix
