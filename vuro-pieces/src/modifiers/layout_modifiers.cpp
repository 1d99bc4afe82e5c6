/*
 * Turns each layout modifier into a layout node under the parent, with the wrapped piece built
 * beneath it. The wrapper_build overloads choose a layout object and parameters and hand them to
 * one shared helper. The frame overload goes further: if a side is computed, it shares a value
 * cell between the layout and an effect that rewrites the cell and asks for a new layout.
 */
#include "vuro/pieces/modifiers/layout_modifiers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/modifiers/frame_layout.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

namespace {

// The node is mounted first because the inner piece needs it as its parent.
NodeId layout_node_around(SharedLayout layout, BoxedPiece inner, NodeId parent, LayoutParams params = {},
                          bool boundary = false) {
    const NodeId node = app_mount_layout_node(parent, std::move(layout), params, boundary ? 1 : 0);
    build_boxed(std::move(inner), node);
    return node;
}

// Fixed and computed values are read as they are; `read` decides whether a
// computed one is read tracked.
template <class Read>
std::optional<double> frame_dimension(const FrameDimension& dimension, Read read) {
    // A computed dimension wins over a fixed one. With neither, the side stays empty and the
    // child's own size decides it.
    if (dimension.is_computed()) return frame_value_sanitize(read(dimension.computed));
    if (dimension.fixed) return frame_value_sanitize(*dimension.fixed);
    return std::nullopt;
}

template <class Read>
FrameValues frame_values(const FrameModifier& frame, Read read) {
    return {frame_dimension(frame.width, read), frame_dimension(frame.height, read)};
}

}  // namespace

double spacing_step_value(SpacingStep step) {
    static constexpr std::array<double, 5> kScale{4, 8, 12, 16, 24};
    // Steps past the table take its last entry: step 2 gives 12, step 7 gives 24.
    return kScale[std::min<std::size_t>(static_cast<std::size_t>(step), kScale.size() - 1)];
}

// Each flag excludes just the opposite axis, so a value that is neither Vertical nor Horizontal
// fills both.
AxisFlagsModifier axis_flags_for(FillAxis axis) { return {axis != FillAxis::Vertical, axis != FillAxis::Horizontal}; }

// NaN and infinity become 0, which std::max alone would not ensure; -5 also gives 0, while 12.5 is
// kept.
double frame_value_sanitize(double value) { return std::isfinite(value) ? std::max(value, 0.0) : 0.0; }

NodeId wrapper_build(PaddingModifier payload, BoxedPiece inner, NodeId parent) {
    return layout_node_around(std::make_shared<PaddingLayout>(payload.insets), std::move(inner), parent);
}

NodeId wrapper_build(AlignModifier payload, BoxedPiece inner, NodeId parent) {
    // Out-of-range alignments fall back to the last valid one.
    const std::uint8_t alignment = std::min(payload.alignment, kLastAlignment);
    return layout_node_around(std::make_shared<AlignLayout>(alignment), std::move(inner), parent);
}

NodeId wrapper_build(AxisFlagsModifier payload, BoxedPiece inner, NodeId parent) {
    LayoutParams params;
    params.expands_horizontally = payload.fill_width ? 1 : 0;
    params.expands_vertically = payload.fill_height ? 1 : 0;
    return layout_node_around(std::make_shared<AxisFlagsLayout>(payload.fill_width, payload.fill_height),
                              std::move(inner), parent, params);
}

NodeId wrapper_build(MaxWidthModifier payload, BoxedPiece inner, NodeId parent) {
    // NaN means there is no width to limit by, so the piece gets a fill layout instead.
    if (std::isnan(payload.width)) return layout_node_around(std::make_shared<FillLayout>(), std::move(inner), parent);
    return layout_node_around(std::make_shared<MaxWidthLayout>(payload.width), std::move(inner), parent);
}

NodeId wrapper_build(MinWidthModifier payload, BoxedPiece inner, NodeId parent) {
    if (std::isnan(payload.width)) return layout_node_around(std::make_shared<FillLayout>(), std::move(inner), parent);
    return layout_node_around(std::make_shared<MinWidthLayout>(payload.width), std::move(inner), parent);
}

NodeId wrapper_build(AspectRatioModifier payload, BoxedPiece inner, NodeId parent) {
    return layout_node_around(std::make_shared<AspectRatioLayout>(payload.ratio), std::move(inner), parent);
}

NodeId wrapper_build(FrameModifier payload, BoxedPiece inner, NodeId parent) {
    const bool dynamic = payload.width.is_computed() || payload.height.is_computed();
    // Untracked, so that mounting a frame does not subscribe the surrounding computation to its
    // numbers.
    const FrameValues initial = frame_values(payload, [](const NumberFn& fn) { return read_untracked(fn); });
    auto values = std::make_shared<RefCell<FrameValues>>(initial);
    // With both sides fixed for good, nothing inside can change this node's size, so it can be a
    // layout boundary. One open or computed side rules that out.
    const bool boundary = !dynamic && initial.width && initial.height;
    const NodeId node = layout_node_around(std::make_shared<SharedFrameLayout>(values), std::move(inner), parent,
                                           LayoutParams{}, boundary);
    if (!dynamic) return node;
    // The compute step reads tracked, so a change in either number reruns it. The values used at
    // mount are passed as the starting point.
    effect_apply_on_change_new<FrameValues>(
        [frame = std::move(payload)] { return frame_values(frame, [](const NumberFn& fn) { return fn(); }); },
        [values, node](const FrameValues& now) {
            *values->borrow_mut() = now;
            // The cell is written before this mark, so the next layout pass measures with the new
            // values.
            tree_mark_needs_layout(node);
        },
        initial);
    return node;
}

}  // namespace vuro::pieces
