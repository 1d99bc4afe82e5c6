// Helpers of the library's lists and trees: the stable key of a history
// date section (so the today section keeps its node while rows join it),
// and the move wrapper that offers a tree's row move to the browser first
// and hands a declined one back to the tree's own handling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pellix/model/history.hpp"
#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// SipHash-1-3 (keys 0) of the kind as 8 little-endian bytes, then a
// weekday's number as 4 or an older date's number as 8.
std::uint64_t view_history_section_key_of(const HistoryDateGroup& section);
// Read untracked; an index past the end counts as a bare "today".
std::uint64_t view_history_section_key(const vuro::Signal<std::vector<HistoryDateGroup>>& sections, std::size_t index);

using TreeMoveHandler = vuro::SharedFn<bool(const vuro::PieceEvent::TreeRowMoved&)>;
// Runs the handler; a move it does not handle goes back to the tree node as
// the same event, for the tree's default handling.
void view_tree_move(const TreeMoveHandler& handler, vuro::NodeId tree, const vuro::PieceEvent::TreeRowMoved& moved);

}  // namespace pellix
