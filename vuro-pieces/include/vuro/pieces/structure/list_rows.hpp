// The value types of the list piece: row actions, deletion, reordering,
// sections and the selection binding. The properties of a "vuro.list" node
// (`ListProps`) are the core's, which the toolkit reads too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

// An action a row offers on its leading or trailing side; `run` runs when
// the user picks it.
struct RowAction {
    std::optional<Color> colour;
    std::string title;
    SharedFn<void()> run;
    std::uint8_t style = 0;
    std::uint8_t icon = 255;  // none
};
using RowActionsFn = SharedFn<std::vector<RowAction>(std::size_t)>;
// Given the list's row count now, the list node, the row, the side (1
// trailing, else leading) and the action's position in that side's list.
using RowActionPerform =
    SharedFn<void(std::size_t rows, NodeId list, std::uint64_t row, std::uint8_t side, std::uint64_t action)>;

struct MoveVerdict {
    struct Allow {};
    struct Deny {};
    struct Redirect {
        std::size_t position = 0;
    };
    std::variant<Allow, Deny, Redirect> value;
};

struct RowDeletion {
    std::optional<PieceText> title;
    SharedFn<void(std::size_t)> on_delete;
    std::optional<SharedFn<bool(std::size_t)>> can_delete;
    PieceFlag enabled = true;
};

struct RowReorder {
    SharedFn<void(std::size_t, std::size_t)> on_move;
    std::optional<SharedFn<MoveVerdict(std::size_t, std::size_t)>> guard;
    PieceFlag enabled = true;
};

// One selected row bound to a number the application owns; a value picks
// the first row whose key hash equals it.
template <class K>
struct ListSelectionBinding {
    SharedFn<std::optional<std::uint64_t>()> current;
    SharedFn<void(std::optional<std::uint64_t>)> set;
    SharedFn<std::uint64_t(const K&)> value_of;
};

// Fixed heights below 1 (and NaN) are taken as 1; measured rows start at 44.
RowHeight list_row_height(std::optional<double> fixed);

// "vuro-list-first-visible" carries a row position as a number; negative,
// infinite and NaN numbers carry none, large ones saturate.
std::optional<std::uint64_t> first_visible_position(double number);
inline constexpr std::string_view kFirstVisibleEvent = "vuro-list-first-visible";

}  // namespace vuro::pieces
