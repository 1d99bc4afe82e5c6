/*
 * Looks up a row's progress and draws it as an arc that grows from the top of the ring. The lookup
 * returns the stored value as it is; the drawing step limits it to the range 0 to 1.
 */
#include "vuro/pieces/bindings/row_progress_ring.hpp"

#include <algorithm>

namespace vuro::pieces {

namespace {

constexpr Color kDefaultRingColor{10.0 / 255.0, 132.0 / 255.0, 1.0, 1.0};
constexpr double kRingLineWidth = 2.0;
constexpr double kTop = -90.0;

}  // namespace

// A missing id, an unknown row and an entry that is not present all give 0; with duplicate ids the
// first entry decides.
double row_indicator_fraction(const std::optional<std::string>& row_id, const std::vector<RowIndicator>& entries) {
    if (!row_id) return 0;
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const RowIndicator& e) { return e.row_id == *row_id; });
    if (entry == entries.end() || !entry->present) return 0;
    return entry->value;
}

std::vector<CanvasCommand> row_progress_ring_commands(std::optional<Size> frame, double fraction,
                                                      std::optional<Color> color) {
    // The arc's box is inset by 1 on each side, half the line width, so the stroke stays within
    // the frame: 20 by 20 leaves a box of 18 by 18 at (1, 1).
    const double width = frame ? std::max(frame->width - 2, 0.0) : 0.0;
    const double height = frame ? std::max(frame->height - 2, 0.0) : 0.0;
    // NaN falls to 0 like a negative fraction.
    const double sweep = (fraction > 0 ? std::min(fraction, 1.0) : 0.0) * 360.0;
    std::vector<CanvasCommand> commands;
    canvas_stroke_shape(commands, CanvasShape{CanvasShape::Arc{kTop, sweep, 1, 1, width, height}},
                        color.value_or(kDefaultRingColor), kRingLineWidth);
    return commands;
}

}  // namespace vuro::pieces
