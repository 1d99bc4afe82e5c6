/*
 * Turns events from input controls into signal writes and application calls. A text edit is cut to
 * the length limit if there is one, stored in the shared cells and published; submitting or losing
 * focus publishes the last edit once more. Slider values are snapped to the step, picker indexes
 * are mapped to values, and toggles are written straight through. A binder ignores events of kinds
 * it does not handle.
 */
#include "vuro/pieces/bindings/input_handlers.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "vuro/base/format.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/piece_props.hpp"

namespace vuro::pieces {

namespace {

// Reads the length of a UTF-8 sequence from its first byte: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives
// 3 and 0xF0 gives 4.
std::size_t lead_byte_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Takes the pending edit, leaving none, and publishes it again.
void commit_pending(const TextFieldInput& input) {
    std::optional<std::string> pending = std::exchange(*input.cells->pending.borrow_mut(), std::nullopt);
    if (pending) input.publish(*pending);
}

// `heard` takes the uncut text first, because text_field_write sends the old `heard` along with
// the replacement. With a limit of 3, "abcd" is answered with text "abc" and heard "abcd", and
// `heard` then becomes "abc".
void accept_edit(const TextFieldInput& input, std::string text) {
    *input.cells->heard.borrow_mut() = text;
    if (input.max_chars) {
        const std::size_t cut = text_cut_length(text, *input.max_chars);
        if (cut < text.size()) {
            text.resize(cut);
            text_field_write(input.node, *input.cells, text);
        }
    }
    *input.cells->reported.borrow_mut() = text;
    *input.cells->pending.borrow_mut() = text;
    input.publish(text);
}

}  // namespace

void text_field_write(NodeId node, TextFieldCells& cells, const std::string& text) {
    // Refused, the write still leaves `heard` behind the field: the edit
    // that made it so is on its way and sets it again.
    std::string heard = std::exchange(*cells.heard.borrow_mut(), text);
    tree_update_props_boxed(node, AnyBox(PiecePropUpdate{PiecePropUpdate::Text{text, 0, std::move(heard)}}), false);
}

// The limit counts code points and the result is a byte offset. With a limit of 2, "aé€" moves
// `at` from 0 to 1 to 3, keeping 3 of its 6 bytes.
std::size_t text_cut_length(std::string_view text, std::uint32_t max_chars) {
    std::size_t at = 0;
    for (std::uint32_t taken = 0; taken < max_chars && at < text.size(); ++taken) {
        // A lead byte promising more bytes than are left ends the text.
        at = std::min(text.size(), at + lead_byte_length(static_cast<unsigned char>(text[at])));
    }
    return at;
}

void bind_text_field_input(const TextFieldInput& input, const PieceEvent& event) {
    if (const auto* changed = event.get<PieceEvent::TextChanged>()) {
        accept_edit(input, changed->text);
    } else if (const auto* submitted = event.get<PieceEvent::Submitted>()) {
        // Committed first, so that the submit action runs after the text has been published.
        commit_pending(input);
        // Shift without an action of its own falls back to on_submit.
        if (submitted->shift && input.on_submit_shift) {
            (*input.on_submit_shift)();
        } else if (input.on_submit) {
            (*input.on_submit)();
        }
    } else if (const auto* focus = event.get<PieceEvent::FocusChanged>()) {
        if (!focus->focused) commit_pending(input);
    }
}

void bind_toggle_input(const Signal<bool>& on, const PieceEvent& event) {
    if (const auto* toggled = event.get<PieceEvent::ToggleChanged>()) on.set(toggled->on != 0);
}

double slider_snap(const SliderInput& input, double v) {
    // Without a positive step, a NaN step included, the value passes through unclamped and the
    // range is not checked.
    if (!input.step || !(*input.step > 0)) return v;
    if (!(input.min <= input.max)) {
        panic(fmt::format("min > max, or either was NaN. min = {}, max = {}", format_f64_debug(input.min),
                          format_f64_debug(input.max)));
    }
    // With min 0, max 10 and step 4, 9 gives k = 2 and so 8, while 10 gives k = 3 and so 12, which
    // is then brought back to 10.
    const double k = std::round((v - input.min) / *input.step);
    v = input.min + k * *input.step;
    if (v < input.min) v = input.min;
    if (v > input.max) v = input.max;
    return v;
}

void bind_slider_input(const SliderInput& input, const PieceEvent& event) {
    if (const auto* changed = event.get<PieceEvent::SliderChanged>()) {
        input.value.set(slider_snap(input, changed->value));
    } else if (const auto* final_value = event.get<PieceEvent::SliderFinal>()) {
        input.value.set(slider_snap(input, final_value->value));
    }
}

void bind_picker_select_handler(const PickerValues& values, const Signal<std::optional<std::uint64_t>>& selection,
                                const PieceEvent& event) {
    const auto* selected = event.get<PieceEvent::ItemSelected>();
    // An index with its top bit set, such as -1 stored unsigned, selects nothing.
    if (selected == nullptr || static_cast<std::int64_t>(selected->index) < 0) return;
    std::optional<std::uint64_t> value;
    {
        // The borrow ends with this block, before `set` can run anything that borrows the list
        // itself.
        const auto list = values->borrow();
        if (selected->index >= list->size()) return;
        value = (*list)[selected->index];
    }
    selection.set(value);
}

}  // namespace vuro::pieces
