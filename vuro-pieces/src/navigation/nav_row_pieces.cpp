#include "vuro/pieces/navigation/nav_row_pieces.hpp"

#include <memory>
#include <utility>

#include "vuro/pieces/structure/piece_sources.hpp"

namespace vuro::pieces {

BoxedPiece nav_row_piece_new(NavItemContext item, SharedFn<bool()> standalone) {
    // Both forms build from one record; each build takes its own copy, since
    // a container consumes the context it is given.
    auto shared = std::make_shared<const NavItemContext>(std::move(item));
    return box_piece(DynamicContainerPiece{
        std::move(standalone),
        ContentFn([shared] { return box_piece(NavContainerPiece{nav_item_context_clone(*shared)}); }),
        ContentFn([shared] { return box_piece(NavContainerJoinedPiece{nav_item_context_clone(*shared)}); })});
}

BoxedPiece nav_row_piece_from_context(const NavItemContext& item, SharedFn<bool()> standalone) {
    return nav_row_piece_new(nav_item_context_clone(item), std::move(standalone));
}

}  // namespace vuro::pieces
