// The progress ring a list row may draw on a small canvas: a stroked arc from
// the top, clockwise, sweeping the row's indicator fraction of a full turn,
// in the row's colour. The binding redraws only when the commands change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/canvas.hpp"
#include "vuro/pieces/bindings/apply_on_change.hpp"
#include "vuro/pieces/navigation/list_row.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/canvas.hpp"

namespace vuro::pieces {

// A declared indicator value of one row: `present` says whether `value` means anything.
struct RowIndicator {
    std::string row_id;
    bool present = false;
    double value = 0;
};
using RowIndicatorSource = SharedFn<std::vector<RowIndicator>()>;

// The ring's fraction for the row: the first entry with the row's id, 0
// when there is none, it has no value, or the row has no id.
double row_indicator_fraction(const std::optional<std::string>& row_id, const std::vector<RowIndicator>& entries);

// The arc for a canvas of `frame` (none: not laid out yet), the fraction
// clamped into [0, 1], in `color` or the default blue.
std::vector<CanvasCommand> row_progress_ring_commands(std::optional<Size> frame, double fraction,
                                                      std::optional<Color> color);

template <class Id>
void bind_row_progress_ring(NodeId canvas_node, Signal<ListRow<Id>> row, Signal<std::optional<std::string>> row_id,
                            std::optional<RowIndicatorSource> indicators) {
    bind_on_change<std::vector<CanvasCommand>>(
        [canvas_node, row, row_id, indicators] {
            const std::optional<Rect> frame = tree_node_frame(canvas_node);
            const std::optional<std::string> id = row_id.get();
            const double fraction =
                id && indicators ? row_indicator_fraction(id, (*indicators)()) : 0.0;
            return row_progress_ring_commands(frame ? std::optional<Size>(Size{frame->width, frame->height})
                                                    : std::nullopt,
                                              fraction, row.get().color_a);
        },
        [canvas_node](const std::vector<CanvasCommand>& commands) { tree_set_canvas_commands(canvas_node, commands); },
        std::nullopt, [](const auto& a, const auto& b) { return canvas_commands_equal(a, b); });
}

}  // namespace vuro::pieces
