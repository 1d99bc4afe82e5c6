// The list model: the core side of every "vuro.list" node. A list piece
// describes its list once (ListSpec) and afterwards sends a few commands; the
// core installs that description on the node, builds the callbacks the native list
// calls while it virtualises its rows, and answers automation's row
// operations with fixed rules and fixed error texts.
//
// The native list speaks in display positions; for a list with sections they
// go through the list's row map (list_sections.hpp), for any other list a
// position is a row index. The native list may call back while a tree call
// is in progress: cell callbacks then do nothing (bind, unbind, width),
// answer 0 (height), or wait until the tree is free (discard).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

// What the native list calls, built per list node. The optional groups are
// empty callables when the description has no such pair (delete also for a
// list with sections), `first_visible` unless it tracks it and `is_header`
// unless the list has sections.
struct ListCallbacks {
    SharedFn<std::size_t()> row_count;
    SharedFn<std::uint64_t(std::size_t)> key_at;
    // (position, cell key, native cell handle)
    SharedFn<void(std::size_t, std::uint64_t, VuroXamlHandle)> bind_cell;
    SharedFn<void(std::size_t, std::uint64_t, VuroXamlHandle)> rebind_cell;
    SharedFn<void(std::uint64_t)> unbind_cell;
    SharedFn<void(std::uint64_t)> discard_cell;
    SharedFn<void(std::uint64_t, double)> set_cell_width;
    SharedFn<double(std::uint64_t)> cell_height;
    SharedFn<void(std::size_t)> first_visible;
    SharedFn<bool(std::size_t)> is_header;
    SharedFn<std::int64_t(std::size_t, std::size_t)> reorder_guard;
    SharedFn<void(std::size_t, std::size_t)> move;
    SharedFn<bool(std::size_t)> can_delete;
    SharedFn<void(std::size_t)> remove;
    SharedFn<std::vector<ListSwipeAction>(std::size_t, std::uint8_t)> swipe_offers;
    SharedFn<void(std::size_t, std::uint8_t, std::size_t)> perform_swipe;
};

// Error texts of the automation operations.
inline constexpr std::string_view kNoListAtNode = "no list at this node";
inline constexpr std::string_view kListNotDeletable = "list is not deletable";
inline constexpr std::string_view kRowOutOfBounds = "row index out of bounds";
inline constexpr std::string_view kDeleteDenied = "delete denied by the guard";
inline constexpr std::string_view kListNotReorderable = "list is not reorderable";
inline constexpr std::string_view kReorderDenied = "reorder denied by the guard";
inline constexpr std::string_view kReorderLeavesSection = "reorder would leave the row's section";
inline constexpr std::string_view kNoSwipeActions = "list has no swipe actions";
inline constexpr std::string_view kNoSuchSwipeAction = "no such action in this row's offer";

// A piece that manages reordering itself (from row, to row) -> final row or an error text.
using ListReorderHandler = SharedFn<std::expected<std::size_t, std::string_view>(std::size_t, std::size_t)>;

// Commands of list pieces.
// The keys of the rows at `indices`, in order; negative indices and those
// past the last row are left out.
std::vector<std::uint64_t> app_list_row_keys(std::span<const std::int64_t> indices, const ListSpec& spec);

void app_list_apply_spec(NodeId list, ListSpec spec);
void app_list_reload_rows(NodeId list);
void app_list_initial_scroll(NodeId list);
void app_list_scroll_to_row(NodeId list, std::uint64_t row);
void app_list_select_rows(NodeId list, std::vector<std::uint64_t> rows);
void app_list_set_editing(NodeId list, bool editing);

// Automation's row operations; rows are row indices, also with sections.
std::expected<void, std::string_view> app_list_delete_row(NodeId list, std::size_t row);
std::expected<std::size_t, std::string_view> app_list_reorder_row(NodeId list, std::size_t from, std::size_t to);
std::expected<std::string, std::string> app_list_swipe_row(NodeId list, std::size_t row, std::uint8_t edge,
                                                           std::size_t action,
                                                           std::optional<std::string_view> expected_label);

// For the tree host's set-up; `row_map` is the list's layout when it has sections.
ListCallbacks app_list_build_callbacks(NodeId list, std::shared_ptr<const ListSpec> spec,
                                       std::shared_ptr<ListRowMap> row_map);

void app_list_register_reorder_handler(NodeId list, ListReorderHandler handler);
std::optional<ListReorderHandler> app_list_reorder_handler_of(NodeId list);

// Tree accessors for lists. The try-borrow ones answer nothing (or do
// nothing) while the tree is in use.
std::shared_ptr<const ListSpec> tree_list_state_of(NodeId list);  // null: none
void tree_list_install(NodeId list, ListSpec spec);
void tree_list_command(NodeId list);  // reload
void tree_list_set_editing(NodeId list, bool editing);
void tree_list_reveal_last(NodeId list);
void tree_list_scroll_to_row(NodeId list, std::uint64_t row);
void tree_list_select_rows(NodeId list, std::vector<std::uint64_t> rows);
void tree_list_cell_register(NodeId list, std::uint64_t cell_key, NodeId cell, bool header, ListCellBinding binding);
// Lays the cell out; a rebound cell is first marked for measuring again.
void tree_list_cell_finish(NodeId list, std::uint64_t cell_key, NodeId cell, bool rebound);
std::optional<CellAcquisition> tree_list_cell_binder(NodeId list, std::uint64_t cell_key, VuroXamlHandle handle,
                                                     bool header);
void tree_list_cell_set_width(NodeId list, std::uint64_t cell_key, double width);
std::optional<double> tree_list_cell_height(NodeId list, std::uint64_t cell_key);
void tree_list_cell_unbind(NodeId list, std::uint64_t cell_key);
void tree_list_cell_discard(NodeId list, std::uint64_t cell_key);

}  // namespace vuro
