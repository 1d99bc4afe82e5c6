// The small leaf pieces every view uses: the push button, the progress bar
// or ring, the divider line and the spacer that takes a stack's free space.
// A button reads its enabled flag again at each press, so a press that
// arrives before the native button learned it was disabled does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace vuro::pieces {

// 0 plain, 1, 2 accent, 3 tinted (with the colour), 4 (looks like 0), 5.
struct ButtonStyle {
    std::uint8_t tag = 0;
    Color tint{0, 0, 0, 0};  // read for tag 3
};

// A named symbol image or a symbol code; a computed icon is read at build
// and followed afterwards.
using ButtonIcon = std::optional<std::string>;
using ButtonIconSource = std::variant<ButtonIcon, SharedFn<ButtonIcon()>>;

struct ButtonPiece {
    PieceColor tint;  // given: the button is tinted and `style` is not used
    ButtonStyle style;
    PieceText label;
    ButtonIconSource icon;
    std::optional<SharedFn<void()>> action;
    PieceFlag enabled = true;
    PieceFlag highlighted = false;
    bool icon_only = false;

    NodeId build(NodeId parent) &&;
};

struct ProgressPiece {
    std::optional<PieceNumber> value;  // none: an indeterminate ring
    PieceFlag active = true;
    bool large = false;

    NodeId build(NodeId parent) &&;
};

struct DividerPiece {
    std::uint8_t axis = 0;  // 0 horizontal, 1 vertical
    NodeId build(NodeId parent) &&;
};

struct SpacerPiece {
    NodeId build(NodeId parent) &&;
};

NodeId piece_button_render(ButtonPiece piece, NodeId parent);
NodeId piece_progress_render(ProgressPiece piece, NodeId parent);
NodeId piece_divider_render(std::uint8_t axis, NodeId parent);
NodeId piece_spacer_render(NodeId parent);

}  // namespace vuro::pieces
