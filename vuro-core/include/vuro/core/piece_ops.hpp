// Piece operations: named operations that a piece kind offers on its nodes,
// invoked by code that holds only a NodeId (automation evaluating script in a
// web view, for instance). One handler per (kind, operation) per thread; a
// later registration replaces the earlier one. The registry is never borrowed
// while a handler runs, so handlers may register or invoke operations.
#pragma once

#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

// The reply carries whatever result the piece and its callers agree on.
using PieceOpReply = OnceFn<void(AnyBox)>;
// Called with the node, the payload, and the reply it now owns (it may
// answer later).
using PieceOpHandler = SharedFn<void(NodeId, std::string_view, PieceOpReply)>;

void piece_op_register(std::string_view kind, std::string_view operation, PieceOpHandler handler);
// Runs the handler of the node's kind; false, with the reply dropped uncalled,
// when the node is gone or no handler serves its kind. Needs a tree.
bool piece_op_invoke(NodeId node, std::string_view operation, std::string_view payload, PieceOpReply reply);

}  // namespace vuro
