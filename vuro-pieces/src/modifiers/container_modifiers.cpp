/*
 * Wraps pieces in container nodes for backgrounds, corners, cards, opacity and overlays. Each
 * wrapper mounts a container under the parent, builds the inner piece into it and returns the
 * container, so modifiers applied afterwards act on the container. Plain decorations use a fill
 * layout, while overlays and hooks use an overlay layout. A colour given as a function, and
 * opacity in either form, reach the mounted node through effects.
 */
#include "vuro/pieces/modifiers/container_modifiers.hpp"

#include <algorithm>
#include <memory>

#include "vuro/core/container_layouts.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/modifiers/layout_modifiers.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

namespace {

NodeId container_node(NodeId parent, const ContainerProps& props, SharedLayout layout) {
    return app_mount_piece_node(parent, "vuro.container", AnyBox(props), std::move(layout), LayoutParams{}, 0);
}

NodeId container_around(const ContainerProps& props, BoxedPiece inner, NodeId parent) {
    const NodeId node = container_node(parent, props, std::make_shared<FillLayout>());
    build_boxed(std::move(inner), node);
    return node;
}

}  // namespace

// corner_set is 0, so the radius of 0 here means "not given".
ContainerProps background_props(const Color& color) {
    return {
        .has_background = 1, .background = color, .corner_radius = 0, .corner_set = 0, .style = ContainerStyle::None};
}

// The radius is marked as set even if it is 0, which keeps an explicit square corner apart from no
// corner at all.
ContainerProps corner_props(double radius) {
    return {.has_background = 0,
            .background = {0, 0, 0, 0},
            .corner_radius = radius,
            .corner_set = 1,
            .style = ContainerStyle::None};
}

ContainerProps card_props(double radius, ContainerStyle style) {
    ContainerProps props = corner_props(radius);
    props.style = style;
    return props;
}

NodeId mod_decorator_container_node(NodeId parent) {
    return container_node(parent, ContainerProps{}, std::make_shared<FillLayout>());
}

NodeId wrapper_build(BackgroundModifier payload, BoxedPiece inner, NodeId parent) {
    // Points into the payload, which lives until this function returns; the effect outlives it and
    // therefore captures a copy of the function.
    const ColorFn* fn = std::get_if<ColorFn>(&payload.color);
    const Color initial = fn != nullptr ? read_untracked(*fn) : std::get<Color>(payload.color);
    const NodeId node = container_around(background_props(initial), std::move(inner), parent);
    if (fn == nullptr) return node;
    // Unseeded: the creation run sends the colour once more.
    effect_apply_on_change_new<Color>([fn = *fn] { return fn(); },
                                      [node](const Color& color) {
                                          // Sends only the background part, so the corner and
                                          // style settings need not be repeated here.
                                          tree_update_props_boxed(node, AnyBox(ContainerBackground{1, color}), false);
                                      });
    return node;
}

NodeId wrapper_build(CornerRadiusModifier payload, BoxedPiece inner, NodeId parent) {
    return container_around(corner_props(payload.radius), std::move(inner), parent);
}

NodeId wrapper_build(CardStyleModifier payload, BoxedPiece inner, NodeId parent) {
    return container_around(card_props(payload.radius, payload.style), std::move(inner), parent);
}

NodeId wrapper_build(OpacityModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = container_around(ContainerProps{}, std::move(inner), parent);
    // A fixed number takes the same path: its effect reads no signal, so it has no reason to run
    // again after applying the value.
    effect_apply_on_change_new<double>(
        [opacity = std::move(payload.opacity)] {
            return std::holds_alternative<double>(opacity) ? std::get<double>(opacity) : std::get<NumberFn>(opacity)();
        },
        [node](double opacity) { tree_set_opacity(node, opacity); });
    return node;
}

namespace {
NodeId layered_container(std::uint8_t alignment, BoxedPiece inner, NodeId parent) {
    const NodeId node = container_node(parent, ContainerProps{},
                                       std::make_shared<OverlayLayout>(true, std::min(alignment, kLastAlignment)));
    build_boxed(std::move(inner), node);
    return node;
}
}  // namespace

NodeId wrapper_build(OverlayModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = layered_container(payload.alignment, std::move(inner), parent);
    // Built after the inner piece, which makes the overlay the later child of the same container.
    build_boxed(std::move(payload.overlay), node);
    return node;
}

NodeId wrapper_build(ContainerHookModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = layered_container(payload.alignment, std::move(inner), parent);
    // Runs once the inner piece is in place, so the hook finds it already in the container. The
    // exchange empties the payload, and the hook with its captures is released right after the
    // call.
    std::exchange(payload.hook, nullptr)(node);
    return node;
}

}  // namespace vuro::pieces
