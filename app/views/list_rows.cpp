/*
 * Small, separate helpers for lists and trees: hashing a section to a key, routing row moves and
 * row actions as events to a node, and looking up a row's state. None keeps state of its own.
 */
#include "views/list_rows.hpp"

#include "vuro/base/hash.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {

std::uint64_t view_history_section_key_of(const HistoryDateGroup& section) {
    vuro::SipHasher13 hasher;
    hasher.write_u64_le(static_cast<std::uint64_t>(section.kind));
    // Only these two kinds add their payload: a weekday hashes 8 + 4 = 12 bytes, an older date 8 +
    // 8 = 16, other kinds just the 8 of the kind. Changing a width or the order changes the keys,
    // and rows would no longer match their sections.
    if (section.kind == HistoryDateGroup::Kind::Weekday) {
        hasher.write_u32_le(static_cast<std::uint32_t>(section.payload));
    } else if (section.kind == HistoryDateGroup::Kind::Older) {
        hasher.write_u64_le(static_cast<std::uint64_t>(section.payload));
    }
    return hasher.finish();
}

std::uint64_t view_history_section_key(const vuro::Signal<std::vector<HistoryDateGroup>>& sections, std::size_t index) {
    const HistoryDateGroup section = sections.with_untracked(
        [&](const std::vector<HistoryDateGroup>& all) { return index < all.size() ? all[index] : HistoryDateGroup{}; });
    return view_history_section_key_of(section);
}

void view_tree_move(const TreeMoveHandler& handler, vuro::NodeId tree, const vuro::PieceEvent::TreeRowMoved& moved) {
    // True means the move is handled. Posting it as well would let the tree apply the same move
    // again.
    if (handler(moved)) return;
    vuro::tree_post_node_event(tree.pack(), vuro::PieceEvent{moved});
}

void view_list_perform_row_action(std::size_t rows, vuro::NodeId list, std::uint64_t row, std::uint8_t side,
                                  std::uint64_t action) {
    // `row` counts from 0, so with 3 rows the last accepted value is 2, and an empty list accepts
    // none.
    if (row >= rows) return;
    vuro::tree_post_node_event(list.pack(), vuro::PieceEvent::RowAction{row, action, side});
}

bool view_row_state_active(const std::shared_ptr<const RowState>& state) {
    const std::optional<std::string> key = state->key.get();
    if (!key) return false;
    // The first entry with the key decides; a later duplicate is not looked at.
    for (const RowStateEntry& entry : state->entries())
        if (entry.key == *key) return entry.state == 1;
    return false;
}

}  // namespace pellix
