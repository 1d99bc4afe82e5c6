// The tree host's toolkit backend over the native layer, its elements facet:
// native elements: creation, nesting, properties, frames and measuring,
// drawing, selection and secure text, cursors and the visual effects of one
// element.

#include "vuro/toolkit/xaml_backend.hpp"

#include <cstdint>
#include <utility>

#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

// Handles one native element from creation to release: nesting, properties, placing, measuring,
// drawing and effects. The caller holds the handle returned by tk_create_element and passes it to
// the other methods, which keep no record of it themselves. The kind string travels along where
// the work depends on the sort of element, as in measuring, updating and the renderer's destroy
// hook. Secure text can swap the element for a new one, after which the old handle must no longer
// be used.
VuroXamlHandle XamlBackend::tk_create_element(std::string_view kind, const AnyBox& props, NodeId node) {
    return vuro::tk_create_element(kind, props, node.pack());
}

void XamlBackend::tk_destroy_element(VuroXamlHandle element) { tk_release_element(element); }

// Runs the extra cleanup a renderer may have registered for its kind. Both checks are needed,
// since a kind may have no renderer and a renderer may leave destroy unset.
void XamlBackend::tk_renderer_destroy_hook(std::string_view kind, VuroXamlHandle element) {
    if (auto renderer = tk_renderer_find(kind); renderer && renderer->destroy) renderer->destroy(element);
}

void XamlBackend::tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t position) {
    // Frames place children on screen; the position keeps their native order, which Tab and screen readers follow,
    // and tells a navigation view's first page.
    vuro::tk_attach_child(parent, child, position);
}

void XamlBackend::tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) { vuro::tk_detach_child(parent, child); }

void XamlBackend::tk_update_props(VuroXamlHandle element, std::string_view kind, AnyBox props,
                                  std::optional<AnimationSpec> animation) {
    vuro::tk_update_props(element, kind, props, animation);
}

// Placing takes the frame only; the animation is accepted to fit the interface and then ignored.
void XamlBackend::tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec>) {
    tk_place_element(element, frame);
}

Size XamlBackend::tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize proposal) {
    return tk_measure_element(element, kind, proposal);
}

// The first double is unnamed and unused, so the baseline is asked for by element, kind and
// height.
std::optional<double> XamlBackend::tk_native_baseline(VuroXamlHandle element, std::string_view kind, double,
                                                      double height) {
    return tk_baseline(element, kind, height);
}

// The extent is applied as the size of the very element passed in, through the same kind of size
// call an ordinary element would get.
void XamlBackend::tk_set_scroll_extent(VuroXamlHandle element, double width, double height) {
    tk_set_element_size(element, width, height);
}

void XamlBackend::tk_set_native_visible(VuroXamlHandle element, std::uint8_t visible) {
    vuro_xaml_set_visible(element, visible);
}

NativeState XamlBackend::tk_read_native_props(VuroXamlHandle element) { return tk_read_native_state(element); }

// Vertical and horizontal scrolling are separate native calls, so both must be made to bring the
// whole rectangle into view. The doubles pass through tk_clamp_i32 because the native side takes
// 32-bit integers.
void XamlBackend::tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) {
    vuro_xaml_scroll_to(element, tk_clamp_i32(rect.y), tk_clamp_i32(rect.height), animated ? 1 : 0);
    vuro_xaml_scroll_to_horizontal(element, tk_clamp_i32(rect.x), tk_clamp_i32(rect.width), animated ? 1 : 0);
}

// The element is not used: the frame request is made for the toolkit as a whole, and the returned
// handle stands for that request.
FrameRequestHandle XamlBackend::tk_request_frame(VuroXamlHandle, FrameCallback callback) {
    return vuro::tk_request_frame(std::move(callback));
}

void XamlBackend::tk_animate_opacity(VuroXamlHandle element, double opacity, std::optional<AnimationSpec> animation) {
    // The optional is resolved here into the plain duration and easing the native call needs, with
    // or without an animation.
    const auto [duration, easing] = tk_transition(animation);
    vuro_xaml_animate_opacity(element, opacity, duration, easing);
}

// The two doubles after the transform are left out of the native call, which gets only the
// transform's five values and the timing.
void XamlBackend::tk_animate_transform(VuroXamlHandle element, NodeTransform t, double, double,
                                       std::optional<AnimationSpec> animation) {
    const auto [duration, easing] = tk_transition(animation);
    vuro_xaml_animate_transform(element, t.translate_x, t.translate_y, t.scale_x, t.scale_y, t.rotation, duration,
                                easing);
}

// The optional size is ignored, so the commands reach the canvas with their coordinates unscaled
// by this method.
void XamlBackend::tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                         std::optional<Size>) {
    vuro::tk_set_canvas_commands(element, commands);
}

NativeRebuild XamlBackend::tk_set_selectable(VuroXamlHandle element, bool on) {
    vuro_xaml_label_set_selectable(element, on ? 1 : 0);
    return {};
}

// Reports a rebuild only when the toolkit returns a fresh handle. The default result means the
// element given is still the one in use.
NativeRebuild XamlBackend::tk_set_secure(VuroXamlHandle element, bool on) {
    auto fresh = vuro::tk_set_secure(element, on);
    if (!fresh) return {};
    return {true, *fresh};
}

void XamlBackend::tk_set_cursor(VuroXamlHandle element, Cursor cursor) {
    vuro_xaml_set_cursor(element, tk_cursor_code(cursor));
}

}  // namespace vuro
