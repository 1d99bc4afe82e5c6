// A container that pushes its one content away from the leading edge by a
// shared amount read at layout time (the cell is a plain value, not a
// signal: a change shows at the next layout pass) and gives the content the
// rest of the width.
#pragma once

#include <memory>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro::pieces {

using OffsetCell = std::shared_ptr<RefCell<double>>;

struct InsetContainerPiece {
    OffsetCell offset;
    OnceFn<void(NodeId)> content;  // builds the content under the container's node
    double factor = 1.0;

    NodeId build(NodeId parent) &&;
};

NodeId piece_inset_container_render(InsetContainerPiece piece, NodeId parent);

}  // namespace vuro::pieces
