// The single-line text field bound to a text signal both ways.
//
// Every edit the user makes is published at once (cut to `max_length`
// characters first, and the cut text put back into the native field), and
// published again on submit or focus loss unless the program replaced the
// text in between. The program's own writes reach the native field, except
// the echo of the user's latest edit, which the field already shows. A
// secure field hides its characters; where the platform cannot, the field
// is not shown at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/trigger.hpp"

namespace vuro::pieces {

// Selects a range whenever the trigger fires: two character positions, in
// either order, kept inside the text when applied.
struct TextSelectionRequest {
    Trigger trigger;
    SharedFn<std::pair<std::uint64_t, std::uint64_t>()> range;
};

struct TextFieldPiece {
    Signal<std::string> text;
    // Given: the user's text goes here instead of into `text` (the
    // application then writes `text` itself), and a pending edit is handed
    // over when the field's owner goes.
    std::optional<SharedFn<void(const std::string&)>> on_text;
    std::optional<PieceText> placeholder;
    std::optional<std::uint32_t> max_length;  // in characters
    std::optional<SharedFn<void()>> on_submit;
    // Shift+Enter; without one it submits as Enter does.
    std::optional<SharedFn<void()>> on_submit_shift;
    PieceFlag secure = false;
    PieceFlag input_flag = false;  // the native field's read-only input flag
    PieceFlag enabled = true;
    std::optional<TextSelectionRequest> selection;
    std::uint8_t input_extra = 0;
    std::uint8_t keyboard = 0;  // 0-11, the toolkit's keyboard table

    NodeId build(NodeId parent) &&;
};

// A "vuro.text_field" leaf under `parent`, filling its width.
NodeId piece_text_field_render(TextFieldPiece piece, NodeId parent);

}  // namespace vuro::pieces
