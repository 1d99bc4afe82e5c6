// The picker: a list of labelled options and a selection signal that holds
// the chosen option's value, not its position. The node shows the first
// option whose value the signal holds; a value that no option has leaves the
// native selection as it is (at build: the first option). A picker without
// options is disabled whatever its enabled flag says.
//
// The option values live in one shared cell that the options binding
// refreshes on every run and the selection binding and the handler read, so
// a choice always maps to the values of the list the node was last given.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

struct PickerOption {
    std::uint64_t value = 0;
    PieceText label;
};

// Fixed, or computed (the callable and computed labels may read signals).
using PickerOptions = std::variant<std::vector<PickerOption>, SharedFn<std::vector<PickerOption>()>>;

struct PickerPiece {
    std::vector<std::uint64_t> tags;  // carried into the props unchanged
    PickerOptions options;
    Signal<std::optional<std::uint64_t>> selection;
    PieceFlag enabled = true;
    std::uint8_t style = 0;  // 0: a drop-down menu, whose width follows the chosen label

    NodeId build(NodeId parent) &&;
};

// A "vuro.picker" leaf under `parent`.
NodeId piece_picker_render(PickerPiece piece, NodeId parent);

}  // namespace vuro::pieces
