/*
 * Supplies the empty page that stands in where a route has no content: a piece mounting one
 * pass-through layout node without children.
 */
#include "vuro/pieces/navigation/nav_routes.hpp"

#include <memory>

#include "vuro/core/layout.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro::pieces {
namespace {

class EmptyPage final : public Piece {
public:
    NodeId build(NodeId parent) override {
        return app_mount_layout_node(parent, std::make_shared<PassThroughLayout>(), LayoutParams{}, 0);
    }
};

}  // namespace

BoxedPiece nav_empty_page() { return std::make_unique<EmptyPage>(); }

}  // namespace vuro::pieces
