// Helpers of the library's lists and trees: the stable key of a history
// date section (so the today section keeps its node while rows join it),
// the move wrapper that offers a tree's row move to the browser first and
// hands a declined one back to the tree's own handling, the callback through
// which the native list runs a row's action, and the row state test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// The list callback of every list with row actions: a row still in the list
// (`row` below `rows`) gets the row-action event, which the list answers by
// running the action; a row gone since is ignored.
void view_list_perform_row_action(std::size_t rows, vuro::NodeId list, std::uint64_t row, std::uint8_t side,
                                  std::uint64_t action);

struct RowStateEntry {
    std::string key;
    std::uint8_t state = 0;
};
// A row's key and the keyed entries its state is looked up in.
struct RowState {
    vuro::Signal<std::optional<std::string>> key;
    vuro::SharedFn<std::vector<RowStateEntry>()> entries;
};
// Whether the row's entry has the state 1 (the key read tracked); no key, no
// entry or another state: false.
bool view_row_state_active(const std::shared_ptr<const RowState>& state);

}  // namespace pellix
