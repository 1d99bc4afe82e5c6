// The label shows text, plain, styled by runs over byte ranges, or written
// as inline markdown; the link is a label that follows a target when
// clicked. Runs that do not fit the text are dropped with a warning and the
// text shows unstyled. A computed text keeps the node current: a markdown
// label resends its runs with every text, a plain one sends the text alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/spec/label_run.hpp"

namespace vuro::pieces {

inline constexpr std::uint8_t kWeightFromStyle = 255;
inline constexpr std::uint8_t kLinkCapability = 30;
inline constexpr Color kLinkAccent{0.0, 0.478, 1.0, 1.0};
inline constexpr std::uint8_t kTextLeftToRight = 1;
inline constexpr std::uint8_t kTextOwnDirection = 2;

struct LabelPiece {
    PieceColor color;  // none: the theme's text colour
    LabelFont style;
    std::vector<LabelRun> runs;
    PieceText text;
    double size_factor = 1.0;
    std::optional<SharedFn<void(std::string_view)>> on_link;  // takes clicked links instead of following them
    std::uint32_t field = 0;
    bool italic = false;
    bool strikethrough = false;
    bool third_flag = false;
    bool wrap = false;
    std::uint8_t max_lines = 0;  // with `wrap`: at most this many lines, the last ending in an ellipsis; 0: all
    bool secondary = false;
    bool markdown = false;
    std::uint8_t alignment = 0;  // 0 leading, 1 centre, 2 trailing
    // The order the text reads in, while the alignment keeps the layout's
    // side: 0 the layout's, kTextLeftToRight (an address), kTextOwnDirection
    // (its first strong letter's, for text that may be an address).
    std::uint8_t text_direction = 0;
    std::uint8_t weight = kWeightFromStyle;

    NodeId build(NodeId parent) &&;
};

struct LinkPiece {
    LabelPiece label;
    std::string target;

    NodeId build(NodeId parent) &&;
};

NodeId piece_label_render(LabelPiece piece, NodeId parent);
NodeId piece_link_render(LinkPiece piece, NodeId parent);

// The point size of a text style (11 and 12 carry their own).
double label_text_size(const LabelFont& style);
// The font weight a weight code stands for; 255 takes the style's own.
std::uint16_t label_font_weight(std::uint8_t code, const LabelFont& style);

}  // namespace vuro::pieces
