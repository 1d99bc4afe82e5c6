// Wrap modifiers that change how a piece is laid out. Each makes one layout
// node (no native view) around the enclosed piece, with one of the core's
// layouts or the frame's own: padding, alignment, filling the proposal,
// width limits, aspect ratio, and a fixed or computed frame.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vuro/core/container_layouts.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

struct PaddingModifier {
    Insets insets;  // top, leading, bottom, trailing
};

// The spacing scale of `padding_step`: 4, 8, 12, 16, 24.
enum class SpacingStep : std::uint8_t { ExtraSmall = 0, Small = 1, Medium = 2, Large = 3, ExtraLarge = 4 };
// A step beyond the scale takes its largest value.
double spacing_step_value(SpacingStep step);

// Index 0 to 8, top leading to bottom trailing row by row; a larger index is
// taken as 8.
struct AlignModifier {
    std::uint8_t alignment = 0;
};
inline constexpr std::uint8_t kLastAlignment = 8;

enum class FillAxis : std::uint8_t { Horizontal = 0, Vertical = 1, Both = 2 };
struct AxisFlagsModifier {
    bool fill_width = false;
    bool fill_height = false;
};
// Horizontal fills the width only, Vertical the height only, any other value both.
AxisFlagsModifier axis_flags_for(FillAxis axis);

struct MaxWidthModifier {
    double width = 0;  // NaN: no limit
};
struct MinWidthModifier {
    double width = 0;  // NaN: no limit
};
struct AspectRatioModifier {
    double ratio = 1;  // width divided by height
};

// Absent, fixed, or computed and kept current by an effect.
struct FrameDimension {
    FrameDimension() = default;
    FrameDimension(std::nullopt_t) {}                                     // NOLINT: reads as "no height"
    FrameDimension(double fixed) : fixed(fixed) {}                        // NOLINT
    FrameDimension(NumberFn computed) : computed(std::move(computed)) {}  // NOLINT
    bool is_computed() const { return static_cast<bool>(computed); }

    std::optional<double> fixed;
    NumberFn computed;
};
struct FrameModifier {
    FrameDimension width;
    FrameDimension height;
};
// A frame value as the layout uses it: NaN, infinities and negatives are 0.
double frame_value_sanitize(double value);

NodeId wrapper_build(PaddingModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(AlignModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(AxisFlagsModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(MaxWidthModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(MinWidthModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(AspectRatioModifier payload, BoxedPiece inner, NodeId parent);
// A layout boundary exactly when both dimensions are fixed.
NodeId wrapper_build(FrameModifier payload, BoxedPiece inner, NodeId parent);

}  // namespace vuro::pieces
