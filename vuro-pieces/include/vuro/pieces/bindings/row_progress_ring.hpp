// The progress ring a list row may draw on a small canvas: a stroked arc from
// the top, clockwise, sweeping the row's indicator fraction of a full turn,
// in the row's colour. The binding redraws only when the commands change;
// the ring piece also redraws when its canvas is resized.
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
#include "vuro/pieces/basic/canvas_handlers.hpp"
#include "vuro/pieces/navigation/list_row.hpp"
#include "vuro/pieces/navigation/sidebar_row.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/trigger.hpp"
#include "vuro/reactive/watch.hpp"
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

// The row's id text; none on a section header.
using RowIdSource = SharedFn<std::optional<std::string>()>;

// `resized`, when given, is notified on every new size of the canvas.
template <class Id>
void bind_row_progress_ring(NodeId canvas_node, Signal<ListRow<Id>> row, RowIdSource row_id,
                            std::optional<RowIndicatorSource> indicators,
                            std::optional<Trigger> resized = std::nullopt) {
    effect_apply_on_change_new<std::vector<CanvasCommand>>(
        [canvas_node, row, row_id, indicators, resized] {
            if (resized) reactive_track(resized->key);
            const std::optional<Rect> frame = tree_node_frame(canvas_node);
            const std::optional<std::string> id = row_id();
            const double fraction = id && indicators ? row_indicator_fraction(id, (*indicators)()) : 0.0;
            return row_progress_ring_commands(
                frame ? std::optional<Size>(Size{frame->width, frame->height}) : std::nullopt, fraction,
                row.get().color_a);
        },
        [canvas_node](const std::vector<CanvasCommand>& commands) { tree_set_canvas_commands(canvas_node, commands); },
        std::nullopt, [](const auto& a, const auto& b) { return canvas_commands_equal(a, b); });
}

// A canvas filling its frame with the ring of the row's indicator value.
template <class Id>
struct RowProgressRing {
    Signal<ListRow<Id>> row;
    RowIndicatorSource indicators;

    NodeId build(NodeId parent) && {
        LayoutParams params;
        params.expands_horizontally = 1;
        params.expands_vertically = 1;
        const NodeId node = app_mount_leaf_node(parent, "vuro.canvas", AnyBox(std::vector<CanvasCommand>{}), params, 0);
        const Trigger resized = reactive_trigger_new();
        install_canvas_resize(node, resized);
        bind_row_progress_ring<Id>(
            node, row,
            [row = row]() -> std::optional<std::string> {
                const std::optional<Id> id = row.get().id;
                if (!id) return std::nullopt;
                return std::string(nav_id_text(*id));
            },
            indicators, resized);
        return node;
    }
};

}  // namespace vuro::pieces
