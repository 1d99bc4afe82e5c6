// Outlines: the core side of every "vuro.tree" node. A tree piece describes
// its outline once (TreeSpec: callbacks over the rows it hands out); the core
// installs it with the tree host and turns it into the callbacks the native
// outline calls: row queries forwarded to the description, cell binding against the
// tree, and, for a movable outline, the move guard and the move.
//
// The native outline may call back while a tree call is in progress; the
// cell callbacks then do nothing (height answers none).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

// What the native outline calls, built per outline node. `row_extra` is set
// only when the description has it; `move_guard` and `move` only when it is movable.
struct OutlineCallbacks {
    SharedFn<std::uint64_t(bool, std::uint64_t)> child_count;
    SharedFn<std::uint64_t(bool, std::uint64_t, std::uint64_t)> child_at;
    std::array<SharedFn<std::uint8_t(std::uint64_t)>, 3> attributes;
    // (row, cell key, native cell handle)
    SharedFn<void(std::uint64_t, std::uint64_t, VuroXamlHandle)> bind_cell;
    SharedFn<void(std::uint64_t)> release_cell;
    SharedFn<void(std::uint64_t, double)> set_cell_width;
    SharedFn<void(std::uint64_t, double, double)> set_cell_size;
    SharedFn<std::optional<double>(std::uint64_t)> cell_height;
    SharedFn<std::string(std::uint64_t)> row_title;
    SharedFn<std::uint8_t(std::uint64_t)> row_extra;
    SharedFn<bool(const OutlineMoveRequest&)> move_guard;
    SharedFn<void(const OutlineMoveRequest&)> move;
};

inline constexpr std::string_view kNoTreeAtNode = "no tree at this node";
inline constexpr std::string_view kTreeNotMovable = "tree is not movable";
inline constexpr std::string_view kMoveDenied = "move denied by the guard";
inline constexpr std::string_view kMoveIntoOwnSubtree = "move would make the row its own ancestor";

// For the tree host's set-up.
OutlineCallbacks tree_outline_callbacks(std::shared_ptr<const TreeSpec> spec, NodeId outline);

// Automation's move. A move under the row itself or under one of its
// descendants is refused before the guard is asked.
std::expected<void, std::string_view> tree_outline_move(NodeId outline, const OutlineMoveRequest& request);

// Tree accessors for outlines. The try-borrow ones answer nothing (or do
// nothing) while the tree is in use.
void tree_outline_install(NodeId outline, TreeSpec spec);
std::shared_ptr<const TreeSpec> tree_outline_state_of(NodeId outline);  // null: none
void tree_outline_command(NodeId outline);                              // reload
void tree_outline_send_value(NodeId outline, std::uint64_t row);        // reveal the row
// Expands (or collapses) each of the rows.
void tree_outline_set_keys(NodeId outline, std::vector<std::uint64_t> rows, bool expanded);
void tree_outline_update(NodeId outline, std::vector<std::uint64_t> rows);  // select the rows
void tree_outline_cell_register(NodeId outline, std::uint64_t cell_key, NodeId cell, ListCellBinding binding);
void tree_outline_cell_measure(NodeId outline, std::uint64_t cell_key);
std::optional<CellAcquisition> tree_outline_cell_binder(NodeId outline, std::uint64_t cell_key, VuroXamlHandle handle);
void tree_outline_cell_release(NodeId outline, std::uint64_t cell_key);
void tree_outline_cell_set_width(NodeId outline, std::uint64_t cell_key, double width);
void tree_outline_cell_set_size(NodeId outline, std::uint64_t cell_key, double width, double height);
std::optional<double> tree_outline_cell_height(NodeId outline, std::uint64_t cell_key);

}  // namespace vuro
