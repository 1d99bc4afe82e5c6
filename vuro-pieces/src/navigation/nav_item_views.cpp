/*
 * Makes view factories and nodes for navigation items. A factory returns a closure that owns its
 * data and produces a new piece on each call, while the node builders render directly under the
 * given parent.
 */
#include "vuro/pieces/navigation/nav_item_views.hpp"

#include <utility>

#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_routes.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"

namespace vuro::pieces {

ViewFn nav_view_fixed_box() {
    return [] { return box_piece(decorate(nav_empty_page()).fixed_size(20, 20)); };
}

// The item is cloned once into a record that copies of the closure share, and again on each call,
// because the container piece takes a context of its own.
ViewFn nav_view_container(const NavItemContext& item) {
    return [item = std::make_shared<const NavItemContext>(nav_item_context_clone(item))] {
        return box_piece(NavContainerPiece{nav_item_context_clone(*item)});
    };
}

ViewFn nav_view_route_page(NavRoutePages pages, std::string route) {
    return [pages = std::move(pages), route = std::move(route)] { return pages.page(route); };
}

NodeId build_nav_icon(Signal<std::string> name, NodeId parent) {
    ImagePiece image;
    image.source.value = ImageSource::Dynamic{[name] { return ImageSource{ImageSource::Named{name.get()}}; }};
    return struct_image_render(std::move(image), parent);
}

NodeId build_nav_replaced_content(const ContentCell& cell, SharedFn<BoxedPiece()> content, NodeId parent) {
    // The previous content is moved out and destroyed only after the borrow has ended, so a
    // destructor that reaches this cell finds it free.
    std::optional<SharedFn<BoxedPiece()>> old = std::exchange(*cell->borrow_mut(), std::move(content));
    old.reset();
    return render_piece(DynamicContainerPiece{[] { return true; }, ContentFn([cell] {
                                                  // Copied out so that the cell is no longer borrowed
                                                  // while the content function runs.
                                                  const std::optional<SharedFn<BoxedPiece()>> current = *cell->borrow();
                                                  return current ? (*current)() : box_piece(nav_empty_page());
                                              }),
                                              std::nullopt},
                        parent);
}

std::string nav_route_view_title(const std::optional<PieceText>& own, const NavRoutePages& pages,
                                 const std::string& route) {
    if (own) return struct_piece_text_resolve(*own);
    if (const std::optional<PieceText> declared = pages.title(route)) return struct_piece_text_resolve(*declared);
    return route;
}

}  // namespace vuro::pieces
