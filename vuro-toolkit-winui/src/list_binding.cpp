/*
 * Holds the state of each native list under its handle: the source's callbacks, bound cells,
 * selection, frame and last measure. Program callbacks run outside the registry's read and write
 * lambdas, so functions copy state out, call the program, then write back. A refresh is requested
 * once, later takes a snapshot, and its cells are stored back if the binding still belongs to the
 * same node. Selection is kept both as row numbers, which gestures change, and as keys, which find
 * the same items again after a reload.
 */
#include "vuro/toolkit/list_binding.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "thread_registry.hpp"

namespace vuro {
namespace {

struct ListBinding {
    ListRowHeight row_height = ListRowHeight::Measured;
    double fixed_height = 0;
    std::string delete_label;
    // Filled in the order set by tk_list_binding_props. Row events read index 0 for activation, 1
    // for selection and 2 for choosing several rows at once.
    std::array<std::uint8_t, 10> flags{};
    std::optional<std::uint64_t> anchor;
    std::optional<ListHeaderRecord> header;
    ListCellMap cells;
    PackedNode node = 0;
    std::optional<ListSource> source;
    std::set<std::uint64_t> selection;
    // The keys of the chosen rows and of the anchor, as they were chosen: rows
    // given anew (a search narrowing the list) keep the choice on the same
    // items, not on the same places, which hold other items by then.
    std::optional<std::vector<std::uint64_t>> selected_keys;
    std::optional<std::uint64_t> anchor_key;
    double width = 0;
    double height = 0;
    // True from the request that posts a refresh until that refresh takes its snapshot; requests
    // in between join it.
    bool refresh_scheduled = false;
    bool reload_requested = false;
    // The rows' height at the last measure, and the largest height proposed
    // since they had that height (infinite for an open proposal).
    std::optional<double> measured_content;
    double measured_reach = 0;
};

struct ListRegistryTag {};
using Registry = detail::ThreadRegistry<VuroXamlHandle, ListBinding, ListRegistryTag>;

bool row_in_range(const ListSource& source, std::int32_t row) {
    return source.row_count && row >= 0 && static_cast<std::size_t>(row) < source.row_count();
}

// A NaN counts as a change each time it is given.
bool moved(double stored, double given) { return std::isnan(given) || stored != given; }

// Heights that differ by no more than this are treated as equal, both when measuring and when
// asking whether the answer moved.
constexpr double kHeightSlack = 0.5;

}  // namespace

void list_binding_register(VuroXamlHandle list, PackedNode node, const ListBindingProps& props) {
    ListBinding binding;
    binding.row_height = props.row_height;
    binding.fixed_height = props.fixed_height;
    binding.delete_label = props.delete_label;
    binding.flags = props.flags;
    binding.node = node;
    Registry::put(list, std::move(binding));
}

void list_binding_remove(VuroXamlHandle list) { Registry::remove(list); }

std::optional<ListSource> list_binding_source(VuroXamlHandle list) {
    // The read yields an optional of an optional: the outer one is empty without a binding, the
    // inner one without a source. Callers see both cases as no source.
    auto source = Registry::read(list, [](const ListBinding& b) { return b.source; });
    return source ? *source : std::nullopt;
}

void list_binding_set_source(VuroXamlHandle list, ListSource source) {
    // The old source is moved out and destroyed after the write has ended, because its callbacks
    // may own program objects whose destructors run code.
    std::optional<ListSource> previous;
    Registry::write(list, [&](ListBinding& b) { previous = std::exchange(b.source, std::move(source)); });
}

// Tells the caller whether the native frame has to be set. The stored frame starts at 0 by 0, so a
// first frame of that size counts as unchanged.
bool list_binding_set_frame(VuroXamlHandle list, double width, double height) {
    bool changed = false;
    Registry::write(list, [&](ListBinding& b) {
        changed = moved(b.width, width) || moved(b.height, height);
        b.width = width;
        b.height = height;
    });
    return changed;
}

// Answers with the smaller of proposal and content, and records what list_binding_answer_moved
// needs later. For content 300, proposals of 200 and then 500 are answered 200 and 300, and the
// reach ends at 500.
double list_binding_measure_height(VuroXamlHandle list, std::optional<double> proposed, double content) {
    const double reach = proposed.value_or(std::numeric_limits<double>::infinity());
    Registry::write(list, [&](ListBinding& b) {
        const bool same = b.measured_content && std::abs(*b.measured_content - content) <= kHeightSlack;
        // While the content height holds, the largest proposal counts, since a layout pass may ask
        // several times; a new height starts the reach afresh.
        b.measured_reach = same ? std::max(b.measured_reach, reach) : reach;
        b.measured_content = content;
    });
    return std::min(reach, content);
}

// Says whether the last measure would now be answered differently. Measured at 300 with a reach of
// 500, content of 420 has moved, as 500 is above 300.5; with a reach of 200 it has not, as both
// heights are answered 200. A list not yet measured has not moved.
bool list_binding_answer_moved(VuroXamlHandle list, double content) {
    auto moved = Registry::read(list, [&](const ListBinding& b) {
        // A proposal no taller than both heights got the same answer from either.
        return b.measured_content && std::abs(*b.measured_content - content) > kHeightSlack &&
               b.measured_reach > std::min(*b.measured_content, content) + kHeightSlack;
    });
    return moved.value_or(false);
}

void list_binding_set_selection(VuroXamlHandle list, const std::vector<std::uint64_t>& rows) {
    Registry::write(list, [&](ListBinding& b) {
        b.selection = std::set<std::uint64_t>(rows.begin(), rows.end());
        // The anchor is the last row given, not the highest: rows 7 and 2 leave it at 2.
        b.anchor = rows.empty() ? std::nullopt : std::optional(rows.back());
        // The old keys belong to the previous choice. Left in place, the next reload would bring
        // that choice back, so the caller records new ones with
        // list_binding_remember_selection_keys.
        b.selected_keys.reset();
        b.anchor_key.reset();
    });
}

// To be called after a change to the selection and with the source the rows refer to, since row
// numbers are turned into keys here. Without row keys or a row count the stored keys are left
// alone.
void list_binding_remember_selection_keys(VuroXamlHandle list, const ListSource& source) {
    auto chosen = Registry::read(list, [](const ListBinding& b) { return std::pair(b.selection, b.anchor); });
    if (!chosen || !source.row_key || !source.row_count) return;
    // Keys are program code, asked for while the registry is free.
    const std::uint64_t count = source.row_count();
    std::vector<std::uint64_t> keys;
    for (std::uint64_t row : chosen->first) {
        // Rows past the end have no item to ask a key for, so they are left out of the remembered
        // choice.
        if (row < count) keys.push_back(source.row_key(row));
    }
    std::optional<std::uint64_t> anchor_key;
    if (chosen->second && *chosen->second < count) anchor_key = source.row_key(*chosen->second);
    Registry::write(list, [&](ListBinding& b) {
        b.selected_keys = std::move(keys);
        b.anchor_key = anchor_key;
    });
}

// Rebuilds the row numbers from the remembered keys. With keys 40 and 41 chosen, anchor 41 and a
// list narrowed to keys 41 and 55, the selection becomes row 0 and the anchor row 0, while both
// keys are kept. If no keys were ever remembered the row numbers stay as they are.
void list_binding_selection_follow_keys(VuroXamlHandle list, const ListSource& source) {
    auto kept = Registry::read(list, [](const ListBinding& b) { return std::pair(b.selected_keys, b.anchor_key); });
    if (!kept || !kept->first || !source.row_key || !source.row_count) return;
    const std::set<std::uint64_t> wanted(kept->first->begin(), kept->first->end());
    std::set<std::uint64_t> selection;
    std::optional<std::uint64_t> anchor;
    // Nothing chosen needs no pass over what may be a long history.
    const std::uint64_t count = wanted.empty() && !kept->second ? 0 : source.row_count();
    for (std::uint64_t row = 0; row < count; ++row) {
        // Headers cannot be chosen, so they are passed over before a key is asked for.
        if (source.row_is_header(row)) continue;
        const std::uint64_t key = source.row_key(row);
        if (wanted.contains(key)) selection.insert(row);
        // An absent anchor key compares unequal to each row's key, so the anchor then stays empty.
        if (!anchor && kept->second == key) anchor = row;
        // Keys are unique in a list: once all are placed the rest holds none.
        if (selection.size() == wanted.size() && (anchor || !kept->second)) break;
    }
    // The keys stay: a row a search hid is chosen again once it is back.
    Registry::write(list, [&](ListBinding& b) {
        b.selection = std::move(selection);
        b.anchor = anchor;
    });
}

// Renumbers the selection after a row has moved. From 2 to 5, row 2 becomes 5, rows 3 to 5 become
// 2 to 4 and row 6 stays; from 5 to 2, row 5 becomes 2 and rows 2 to 4 become 3 to 5.
void list_binding_follow_move(VuroXamlHandle list, std::uint64_t from, std::uint64_t to) {
    const auto moved = [from, to](std::uint64_t row) {
        if (row == from) return to;
        if (from < to && row > from && row <= to) return row - 1;
        if (to < from && row >= to && row < from) return row + 1;
        return row;
    };
    Registry::write(list, [&](ListBinding& b) {
        std::set<std::uint64_t> selection;
        for (std::uint64_t row : b.selection) selection.insert(moved(row));
        b.selection = std::move(selection);
        if (b.anchor) b.anchor = moved(*b.anchor);
    });
}

std::optional<PackedNode> list_binding_node(VuroXamlHandle list) {
    return Registry::read(list, [](const ListBinding& b) { return b.node; });
}

// Returns the node to post a refresh for, or nothing when one is already due. The caller must post
// whenever it gets a node, or the mark stays set and later requests wait for a refresh that does
// not come.
std::optional<PackedNode> list_binding_request_refresh(VuroXamlHandle list, bool reload) {
    std::optional<PackedNode> post_for;
    Registry::write(list, [&](ListBinding& b) {
        // Noted before the early return, so a reload asked for while a light refresh is waiting
        // turns that one into a reload.
        b.reload_requested = b.reload_requested || reload;
        if (b.refresh_scheduled) return;
        b.refresh_scheduled = true;
        post_for = b.node;
    });
    return post_for;
}

std::optional<ListRefreshSnapshot> list_binding_take_snapshot(VuroXamlHandle list, PackedNode node) {
    std::optional<ListRefreshSnapshot> snapshot;
    Registry::write(list, [&](ListBinding& b) {
        // A refresh posted for another node leaves the marks alone, as they belong to the refresh
        // of the present binding.
        if (b.node != node) return;
        // Cleared before the work starts, so that a request made during the refresh posts another
        // one.
        b.refresh_scheduled = false;
        // Without a source the reload request is not consumed and waits for the next snapshot.
        if (!b.source) return;
        snapshot = ListRefreshSnapshot{*b.source, std::exchange(b.reload_requested, false), b.cells, b.row_height,
                                       b.fixed_height};
    });
    return snapshot;
}

void list_binding_store_cells(VuroXamlHandle list, PackedNode node, ListCellMap cells) {
    Registry::write(list, [&](ListBinding& b) {
        // Swapping leaves the old map in the parameter, where it is destroyed after the write.
        // Cells gathered for another node are dropped.
        if (b.node == node) std::swap(b.cells, cells);
    });
}

std::optional<ListHeaderRecord> list_binding_header(VuroXamlHandle list) {
    auto header = Registry::read(list, [](const ListBinding& b) { return b.header; });
    return header ? *header : std::nullopt;
}

void list_binding_set_header(VuroXamlHandle list, PackedNode node, const ListHeaderRecord& header) {
    Registry::write(list, [&](ListBinding& b) {
        if (b.node == node) b.header = header;
    });
}

// Rows come out in ascending order, as the set keeps them. No binding gives an empty optional,
// while a binding with nothing chosen gives an empty vector.
std::optional<std::vector<std::int32_t>> list_binding_selection_indices(VuroXamlHandle list) {
    return Registry::read(list, [](const ListBinding& b) {
        std::vector<std::int32_t> rows;
        rows.reserve(b.selection.size());
        for (std::uint64_t row : b.selection) rows.push_back(static_cast<std::int32_t>(row & 0xFFFFFFFFu));
        return rows;
    });
}

// Both ends are included. An empty list must be handled by the caller, since row_count - 1 would
// wrap to the largest value.
std::vector<std::uint64_t> tk_selectable_rows(const ListSource& source, std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> rows;
    for (std::uint64_t row = first; row <= last; ++row) {
        if (!source.row_is_header(row)) rows.push_back(row);
        if (row == last) break;  // `last` may be the largest value
    }
    return rows;
}

// Applies a gesture to the stored selection and returns the event to send, or nothing when the
// gesture is not allowed or names no row. Activation leaves the selection alone; every other
// gesture needs the selectable flag.
std::optional<std::pair<PackedNode, PieceEvent>> list_binding_row_event(VuroXamlHandle list, std::uint32_t gesture,
                                                                        std::int64_t row, std::uint64_t row_count,
                                                                        const ListSource& source) {
    // Header judgements call program code, so they are made before the registry is borrowed.
    const bool in_range = row >= 0 && static_cast<std::uint64_t>(row) < row_count;
    // Means something only when in_range holds; selecting all is the one path that goes on without
    // that, and it does not use this value.
    const auto r = static_cast<std::uint64_t>(row);

    auto flags = Registry::read(list, [](const ListBinding& b) { return b.flags; });
    if (!flags) return std::nullopt;
    const bool may_activate = (*flags)[0] != 0;
    const bool may_select = (*flags)[1] != 0;
    const bool multiple = (*flags)[2] != 0;

    if (gesture == kRowActivate) {
        if (!may_activate || !in_range) return std::nullopt;
        auto node = list_binding_node(list);
        if (!node) return std::nullopt;
        return std::pair(*node, PieceEvent(PieceEvent::RowActivated{r}));
    }
    if (!may_select) return std::nullopt;

    std::optional<std::vector<std::uint64_t>> replace_with;
    const bool select_all = gesture == kRowSelectAll && multiple;
    if (select_all) {
        // Zero rows give an empty choice that still replaces the old one.
        replace_with = row_count == 0 ? std::vector<std::uint64_t>{} : tk_selectable_rows(source, 0, row_count - 1);
    } else if (!in_range) {
        return std::nullopt;
    }
    // Add and remove are compared as whole values, extend and toggle as bits, so the first two are
    // ruled out before the bit is tested.
    const bool extend =
        !select_all && gesture != kRowAdd && gesture != kRowRemove && (gesture & kRowExtend) && multiple;
    if (extend) {
        auto anchor = Registry::read(list, [](const ListBinding& b) { return b.anchor; });
        // Without an anchor the range is just the row itself. An extend does not move the anchor:
        // from anchor 3, row 6 chooses 3 to 6, and row 1 after that chooses 1 to 3.
        std::uint64_t a = (anchor && *anchor) ? **anchor : r;
        // The list may have shrunk since the anchor was set: anchor 9 in a list of 5 rows becomes
        // 4. in_range has already shown that there is at least one row.
        a = std::min(a, row_count - 1);
        replace_with = tk_selectable_rows(source, std::min(a, r), std::max(a, r));
    }

    std::optional<std::pair<PackedNode, PieceEvent>> result;
    Registry::write(list, [&](ListBinding& b) {
        if (replace_with) {
            b.selection = std::set<std::uint64_t>(replace_with->begin(), replace_with->end());
        } else if (gesture == kRowAdd) {
            if (!multiple) b.selection.clear();
            b.selection.insert(r);
            b.anchor = r;
        } else if (gesture == kRowRemove) {
            b.selection.erase(r);
        } else if ((gesture & kRowToggle) && multiple) {
            // erase returns how many rows it took out, so a row that was not chosen is inserted.
            // The anchor moves to the row in both cases.
            if (!b.selection.erase(r)) b.selection.insert(r);
            b.anchor = r;
        } else {
            b.selection = {r};
            b.anchor = r;
        }
        if (multiple) {
            result.emplace(b.node, PieceEvent::RowsSelected{{b.selection.begin(), b.selection.end()}});
        } else {
            // All bits set stands for no row, which happens when the only chosen row has been
            // removed.
            std::uint64_t first = b.selection.empty() ? ~std::uint64_t{0} : *b.selection.begin();
            result.emplace(b.node, PieceEvent::ItemSelected{first});
        }
    });
    return result;
}

std::optional<std::string> list_binding_delete_label(VuroXamlHandle list) {
    return Registry::read(list, [](const ListBinding& b) { return b.delete_label; });
}

// Asks the program where a drag may land, without moving anything. The answer is capped at the
// last row, so 12 in a list of 10 rows becomes 9; -1 is returned when the source cannot move or
// either row is out of range.
std::int32_t tk_list_move_target(const ListSource& source, std::int32_t from, std::int32_t to) {
    if (!source.can_move() || !row_in_range(source, from) || !row_in_range(source, to)) return -1;
    const auto last = static_cast<std::int64_t>(source.row_count()) - 1;
    std::int64_t target = source.move_target(static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to));
    return static_cast<std::int32_t>(std::min(target, last));
}

bool tk_list_invoke_action(const ListSource& source, std::int32_t row, std::uint64_t row_key, std::int32_t index,
                           std::int32_t edge) {
    if (!row_in_range(source, row) || !source.row_key) return false;
    const auto r = static_cast<std::uint64_t>(row);
    // The list may have changed under the user's finger; act only on the row that was shown.
    if (source.row_key(r) != row_key) return false;
    // A negative index is the delete action, which tk_list_on_row_actions adds with index -1.
    if (index < 0) {
        // The program is asked again here, as its answer may have changed since the actions were
        // shown.
        if (!source.can_delete || !source.delete_row || !source.can_delete(r)) return false;
        source.delete_row(r);
        return true;
    }
    if (!source.swipe_actions || !source.swipe_action_invoked) return false;
    source.swipe_action_invoked(r, edge != 0 ? 1 : 0, static_cast<std::uint64_t>(index));
    return true;
}

// True means that move_row was called, so the caller may renumber its selection; both rows are
// checked first because they come from the native side.
bool tk_list_apply_move(const ListSource& source, std::int32_t from, std::int32_t to) {
    if (!source.can_move() || !row_in_range(source, from) || !row_in_range(source, to)) return false;
    source.move_row(static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to));
    return true;
}

}  // namespace vuro
