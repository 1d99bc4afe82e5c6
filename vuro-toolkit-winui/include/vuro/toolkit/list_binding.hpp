// One record per native virtualised list, kept in a per-thread registry keyed
// by the list's handle: the list's node, its selection, the latest row source
// handed to it, its frame, and whether a refresh is on its way.
//
// Refresh requests coalesce: any number of them between two refreshes cost
// one posted refresh, which carries the node id it was posted for; a refresh
// posted for a node that no longer owns the handle takes nothing. No
// operation calls program or native code while the registry is borrowed:
// callers copy the source out (`list_binding_source`) and call it afterwards.
// An unregistered handle is never an error: reads answer empty, writes do
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

enum class ListRowHeight : std::uint8_t { Fixed = 0, Measured = 1 };

// What the list's node props give its binding.
struct ListBindingProps {
    ListRowHeight row_height = ListRowHeight::Measured;
    double fixed_height = 0;
    std::string delete_label;
    // 0 allows activation, 1 allows selection, 2 makes selection multiple,
    // 3 lets the user reorder rows (handed to the native list only).
    std::array<std::uint8_t, 10> flags{};
};

struct SwipeAction {
    std::optional<std::array<double, 4>> colour;
    std::string title;
    std::uint8_t style = 0;
    std::uint8_t symbol = 255;  // 255: none
};

// The rows of a list as shared callables; copying copies the handles.
struct ListSource {
    SharedFn<std::size_t()> row_count;
    SharedFn<std::uint64_t(std::uint64_t)> row_key;
    SharedFn<void(std::uint64_t, std::uint64_t)> bind_cell;    // (row, cell)
    SharedFn<void(std::uint64_t, std::uint64_t)> bind_header;  // (row, cell)
    SharedFn<void(std::uint64_t)> release_cell;
    SharedFn<void(std::uint64_t, double)> set_cell_width;
    SharedFn<double(std::uint64_t)> cell_height;
    SharedFn<void(std::uint64_t)> rows_shown;  // optional
    SharedFn<bool(std::uint64_t)> is_header;   // optional
    // Each pair is present or absent as a whole.
    SharedFn<std::int64_t(std::uint64_t, std::uint64_t)> move_target;
    SharedFn<void(std::uint64_t, std::uint64_t)> move_row;
    SharedFn<bool(std::uint64_t)> can_delete;
    SharedFn<void(std::uint64_t)> delete_row;
    SharedFn<std::vector<SwipeAction>(std::uint64_t, std::uint8_t)> swipe_actions;
    SharedFn<void(std::uint64_t, std::uint8_t, std::uint64_t)> swipe_action_invoked;

    bool row_is_header(std::uint64_t row) const { return is_header && is_header(row); }
    bool can_move() const { return move_target && move_row; }
};

struct ListCellRecord {
    std::int64_t row = 0;
    void* element = nullptr;
    std::uint64_t row_key = 0;
    double width = 0;
    std::uint64_t token = 0;  // the native cell's token when it was bound
};

struct ListHeaderRecord {
    std::uint64_t cell = 0;
    std::int64_t row = 0;
    std::uint64_t row_key = 0;
    double width = 0;
};

using ListCellMap = std::unordered_map<std::uint64_t, ListCellRecord>;

struct ListRefreshSnapshot {
    ListSource source;
    bool reload = false;
    ListCellMap cells;
    ListRowHeight row_height = ListRowHeight::Measured;
    double fixed_height = 0;
};

// Gesture bits of a row event.
inline constexpr std::uint32_t kRowToggle = 1;
inline constexpr std::uint32_t kRowExtend = 2;
inline constexpr std::uint32_t kRowActivate = 4;
inline constexpr std::uint32_t kRowSelectAll = 16;
inline constexpr std::uint32_t kRowAdd = 32;
inline constexpr std::uint32_t kRowRemove = 64;

// Replaces any binding under the handle.
void list_binding_register(VuroXamlHandle list, PackedNode node, const ListBindingProps& props);
void list_binding_remove(VuroXamlHandle list);
std::optional<ListSource> list_binding_source(VuroXamlHandle list);
void list_binding_set_source(VuroXamlHandle list, ListSource source);
// True when the width or height moved (NaN always counts as moved).
bool list_binding_set_frame(VuroXamlHandle list, double width, double height);
// The height the list answers a proposal with, given the height of its rows:
// the rows' height, no more than the proposed height. What was measured is
// kept, so a later change of the rows can tell whether an answer would move.
double list_binding_measure_height(VuroXamlHandle list, std::optional<double> proposed, double content);
// True when rows of this height would change the answer to some proposal
// made since the rows last changed height (by more than half a pixel);
// false before the first measure.
bool list_binding_answer_moved(VuroXamlHandle list, double content);
// The anchor becomes the last index as given, not the largest.
void list_binding_set_selection(VuroXamlHandle list, const std::vector<std::uint64_t>& rows);
// Notes the keys of the selected rows and of the anchor, by the source's
// rows as they are now.
void list_binding_remember_selection_keys(VuroXamlHandle list, const ListSource& source);
// After the rows were given anew: the selection and the anchor go to the
// rows that now hold the noted keys; without noted keys they stay put.
void list_binding_selection_follow_keys(VuroXamlHandle list, const ListSource& source);
// A row moved from one index to another: the selection and the anchor stay
// on the rows they were on, which now sit at other indices.
void list_binding_follow_move(VuroXamlHandle list, std::uint64_t from, std::uint64_t to);
std::optional<PackedNode> list_binding_node(VuroXamlHandle list);
// The node id to post one refresh for, or none when one is already scheduled.
std::optional<PackedNode> list_binding_request_refresh(VuroXamlHandle list, bool reload);
std::optional<ListRefreshSnapshot> list_binding_take_snapshot(VuroXamlHandle list, PackedNode node);
void list_binding_store_cells(VuroXamlHandle list, PackedNode node, ListCellMap cells);
std::optional<ListHeaderRecord> list_binding_header(VuroXamlHandle list);
void list_binding_set_header(VuroXamlHandle list, PackedNode node, const ListHeaderRecord& header);
// The selection ascending, each cut to its low 32 bits, as the native list takes it.
std::optional<std::vector<std::int32_t>> list_binding_selection_indices(VuroXamlHandle list);
// Applies one row event to the selection and answers the event to emit.
std::optional<std::pair<PackedNode, PieceEvent>> list_binding_row_event(VuroXamlHandle list, std::uint32_t gesture,
                                                                        std::int64_t row, std::uint64_t row_count,
                                                                        const ListSource& source);
std::optional<std::string> list_binding_delete_label(VuroXamlHandle list);

// Rows in [first, last] that are not section headers.
std::vector<std::uint64_t> tk_selectable_rows(const ListSource& source, std::uint64_t first, std::uint64_t last);

// The move-target query: where a row dragged from `from` over `to` may land,
// reduced to the last row; -1 without a move pair or with a row out of range.
std::int32_t tk_list_move_target(const ListSource& source, std::int32_t from, std::int32_t to);

// A row action invoked natively, for a row still showing `row_key`: a
// negative index deletes the row (when the source allows it), any other goes
// to the swipe handler with the edge reduced to 0 or 1. Answers whether the
// rows must be reloaded; a key that no longer matches does nothing.
bool tk_list_invoke_action(const ListSource& source, std::int32_t row, std::uint64_t row_key, std::int32_t index,
                           std::int32_t edge);

// Performs a native row move; answers whether the rows must be reloaded.
bool tk_list_apply_move(const ListSource& source, std::int32_t from, std::int32_t to);

}  // namespace vuro
