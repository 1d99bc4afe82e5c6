// The effects that keep an input piece's node equal to its sources. Each
// compares with what it applied last and sends nothing on an equal value;
// the seeded ones start from what the node was created with, so their
// creation run sends nothing. All belong to the owner current when they are
// made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/bindings/input_handlers.hpp"
#include "vuro/pieces/input/picker.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// Enabled states, unseeded: the creation run sends the flag, and a fixed
// flag is sent that once.
void bind_toggle_enabled(NodeId node, PieceFlag enabled);
void bind_slider_enabled(NodeId node, PieceFlag enabled);
void bind_text_field_enabled(NodeId node, PieceFlag enabled);

void bind_toggle_value(NodeId node, Signal<bool> on, bool seed);
// NaN is never equal, so a NaN value is sent on every run.
void bind_slider_value(NodeId node, Signal<double> value, double seed);

// Values and labels of the options; labels and a computed list are called
// where this is called, tracked or not.
struct PickerChoices {
    std::vector<std::uint64_t> values;
    std::vector<std::string> labels;
};
PickerChoices picker_choices_collect(const PickerOptions& options);
// The position of the first option holding `value`.
std::optional<std::size_t> picker_position(const std::vector<std::uint64_t>& values,
                                           std::optional<std::uint64_t> value);

// The flag and a non-empty option list. The list is no source: a new list
// alone does not re-run this binding.
void bind_picker_enabled(NodeId node, PieceFlag enabled, PickerValues values, bool seed);
// Refreshes the values on every run; new labels are sent with the position
// of the current selection among the new values, when it is there.
void bind_picker_options(NodeId node, PickerOptions options, PickerValues values,
                         Signal<std::optional<std::uint64_t>> selection, bool menu, std::vector<std::string> seed);
// A selection no option holds sends nothing and leaves the node as it is.
void bind_picker_selection(NodeId node, PickerValues values, Signal<std::optional<std::uint64_t>> selection, bool menu,
                           std::size_t seed);

// Hands the options to the tree: the secure flag first (it may rebuild the
// native field), then the rest to the field it ended up as.
void text_input_apply(NodeId node, const TextInputOptions& options);
// Made only when `secure` or `input_flag` is computed.
void bind_text_field_config(NodeId node, PieceFlag secure, PieceFlag input_flag, TextInputOptions seed);
// The echo of the user's latest edit is sent flagged, leaving the native
// field alone; any other text drops the pending edit and replaces the native
// one unless the field holds an edit the program has not heard yet.
void bind_text_field_text(NodeId node, Signal<std::string> text, std::shared_ptr<TextFieldCells> cells,
                          std::string seed);
// Late: each firing after the first queues a step for the end of the batch
// that, while the piece's owner lives, selects the ordered range, kept inside
// the text, at once and again from the main thread's queue unless a later
// step came first; the field takes each only while it holds the text the
// range was computed for. A field built in the round in which a field of the
// same request went with the keyboard starts with the selection that one
// showed.
void bind_text_field_selection(NodeId node, TextSelectionRequest request, Signal<std::string> text);

// The batch-end step on its own: nothing once `owner` is gone. `steps`
// counts the field's steps.
void text_field_selection_step(OwnerKey owner, NodeId node,
                               const SharedFn<std::pair<std::uint64_t, std::uint64_t>()>& range,
                               const Signal<std::string>& text, const std::shared_ptr<std::uint64_t>& steps);

}  // namespace vuro::pieces
