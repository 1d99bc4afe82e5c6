// A handler object in a node's handler list. The tree holds each one by
// shared reference and never looks inside; the driver copies the list out and
// invokes each entry with the event after the tree is released.
#pragma once

#include <memory>

#include "vuro/core/piece_event.hpp"

namespace vuro {

class NodeHandler {
public:
    virtual ~NodeHandler() = default;
    virtual void invoke(const PieceEvent& event) = 0;
};

using SharedNodeHandler = std::shared_ptr<NodeHandler>;

}  // namespace vuro
