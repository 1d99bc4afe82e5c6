#include "library_pane/tree_rows.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Builds its content inside a navigation, so that routes and back steps
// registered there belong to it.
struct InNavigation {
    std::optional<vp::NavContext> context;
    vp::BoxedPiece content;

    vuro::NodeId build(vuro::NodeId parent) && {
        return vp::nav_build_with_context(std::move(context),
                                          [&] { return vp::render_piece(std::move(content), parent); });
    }
};

}  // namespace

std::string view_tree_disclosure_text(bool has_children, bool expanded) {
    if (!has_children) return {};
    return expanded ? "\u25bc" : "\u25b6";
}

bool view_nav_split_visible(std::uint8_t display_mode, const std::optional<vuro::SizeClass>& size_class) {
    if (display_mode == 1) return false;
    if (display_mode == 2 || display_mode == 3) return size_class && size_class->width != vuro::WidthClass::Compact;
    return true;
}

bool view_nav_split_visible(const vuro::Signal<std::uint8_t>& display_mode, vuro::NodeId navigation) {
    const std::uint8_t mode = display_mode.get();
    if (mode != 2 && mode != 3) return view_nav_split_visible(mode, std::nullopt);
    return view_nav_split_visible(mode, vuro::app_ambient_size_class_of(navigation));
}

bool view_tree_row_selected(const vuro::Signal<std::set<std::uint64_t>>& selected, std::uint64_t key) {
    return selected.with([key](const std::set<std::uint64_t>& keys) { return keys.contains(key); });
}

vp::BoxedPiece view_nav_split_page(std::optional<std::string> route, vuro::SharedFn<vp::BoxedPiece()> column,
                                   vp::NavRoutePages pages, std::optional<vp::NavContext> context, double width) {
    vp::BoxedPieces both;
    both.push_back(vp::box_piece(vp::decorate(column()).fixed_width(width).fill(vp::FillAxis::Vertical)));
    both.push_back(vp::box_piece(vp::decorate(pages.page(route.value_or(std::string()))).fill(vp::FillAxis::Both)));
    auto split =
        vp::decorate(vp::HorizontalStack<vp::BoxedPieces>{std::move(both), {}, 0, vuro::StackAlignment::Center})
            .fill(vp::FillAxis::Both);
    return vp::box_piece(InNavigation{std::move(context), vp::box_piece(std::move(split))});
}

}  // namespace pellix
