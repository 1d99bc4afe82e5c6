// What the input pieces do with their node's events: the toggle's flip, the
// slider's value, the picker's choice and the text field's edits, submits
// and focus changes. Each is installed under the piece's owner (a disposed
// owner's handler does nothing) and looks only at its own event kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// The text field's cells, shared by its handler and its text binding.
// `reported` holds the native field's latest report until the binding takes
// it to recognise the echo of that edit; `pending` holds the user's edit
// until a submit or focus loss publishes it again, or the program writes
// another text; `heard` is what the program last heard from the field or
// wrote into it, which every write carries so that the field can keep an
// edit the program has not heard yet.
struct TextFieldCells {
    RefCell<std::optional<std::string>> reported;
    RefCell<std::optional<std::string>> pending;
    RefCell<std::string> heard;
};

// Replaces the field's text unless it holds an edit not heard yet.
void text_field_write(NodeId node, TextFieldCells& cells, const std::string& text);

// Where an accepted text goes: the text signal, or the application's action.
using TextPublish = SharedFn<void(const std::string&)>;

struct TextFieldInput {
    std::optional<std::uint32_t> max_chars;
    NodeId node;
    std::shared_ptr<TextFieldCells> cells;
    TextPublish publish;
    std::optional<SharedFn<void()>> on_submit;
    std::optional<SharedFn<void()>> on_submit_shift;
};

// Bytes taken by the first `max_chars` characters of `text`, each as long as
// its lead byte says but never running past the end.
std::size_t text_cut_length(std::string_view text, std::uint32_t max_chars);

void bind_text_field_input(const TextFieldInput& input, const PieceEvent& event);

void bind_toggle_input(const Signal<bool>& on, const PieceEvent& event);

struct SliderInput {
    std::optional<double> step;
    Signal<double> value;
    double min = 0;
    double max = 1;
};

// The value a slider writes for a reported `v`: snapped to min + k * step
// (halves away from zero) and clamped when a step above 0 is given, else `v`.
// Stops when a stepped slider's range is empty or has a NaN bound.
double slider_snap(const SliderInput& input, double v);
// Value changes and final values alike.
void bind_slider_input(const SliderInput& input, const PieceEvent& event);

// The option values a picker's node was last given, in option order.
using PickerValues = std::shared_ptr<RefCell<std::vector<std::uint64_t>>>;

// A choice inside the option list writes that option's value; any other
// position is dropped.
void bind_picker_select_handler(const PickerValues& values, const Signal<std::optional<std::uint64_t>>& selection,
                                const PieceEvent& event);

}  // namespace vuro::pieces
