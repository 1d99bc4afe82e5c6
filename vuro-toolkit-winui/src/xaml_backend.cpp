// The tree host's toolkit backend: its events, elements and the shell
// (posting, the event sink, the element tree, frames, animation, the
// theme, the shell window and quitting).

#include "vuro/toolkit/xaml_backend.hpp"

#include <limits>

#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

// Carries the tree host's calls over to the toolkit's free functions and the native vuro_xaml
// calls. On the way, node ids are packed into integers, bools become 0 or 1, scroll coordinates
// are clamped to 32 bits, and an optional animation becomes a duration and an easing. Events
// travel the other way, through the sink handed to tk_set_event_sink. Several methods share their
// name with the free function they call, so the vuro:: prefix must stay: without it the name would
// resolve to the member.
void XamlBackend::tk_post_main(OnceFn<void()> callable) { vuro::tk_post(std::move(callable)); }

// The toolkit's timer takes a 32-bit delay, so a longer wait is made of several timers in a row.
// For 5,000,000,000 ms, the first timer runs 4,294,967,295 ms and the remaining 705,032,705 ms fit
// in a second one.
void XamlBackend::tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) {
    constexpr std::uint64_t kLongest = std::numeric_limits<std::uint32_t>::max();
    if (delay_ms <= kLongest) {
        vuro::tk_post_delayed(static_cast<std::uint32_t>(delay_ms), std::move(callable));
        return;
    }
    // The callable moves into the closure and out again on the next hop, which is why the lambda
    // is mutable. It also holds the bare this pointer, so the backend has to outlive the wait.
    vuro::tk_post_delayed(static_cast<std::uint32_t>(kLongest),
                          [this, rest = delay_ms - kLongest, callable = std::move(callable)]() mutable {
                              tk_post_delayed(rest, std::move(callable));
                          });
}

void XamlBackend::tk_set_event_sink(NativeEventSink sink) { vuro::tk_set_event_sink(std::move(sink)); }

void XamlBackend::tk_emit_event(std::uint64_t packed_node, PieceEvent event) {
    vuro::tk_emit_event(packed_node, std::move(event));
}

VuroXamlHandle XamlBackend::tk_create_element(std::string_view kind, const AnyBox& props, NodeId node) {
    return vuro::tk_create_element(kind, props, node.pack());
}

void XamlBackend::tk_destroy_element(VuroXamlHandle element) { tk_release_element(element); }

// A kind with no registered renderer, or whose renderer has no destroy function, is passed over
// silently. The hook does not release the element; tk_destroy_element does that.
void XamlBackend::tk_renderer_destroy_hook(std::string_view kind, VuroXamlHandle element) {
    if (auto renderer = tk_renderer_find(kind); renderer && renderer->destroy) renderer->destroy(element);
}

void XamlBackend::tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t position) {
    // Children are placed by their frames; the position only tells a navigation view's first page.
    vuro::tk_attach_child(parent, child, position);
}

void XamlBackend::tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) {
    vuro::tk_detach_child(parent, child);
}

void XamlBackend::tk_update_props(VuroXamlHandle element, std::string_view kind, AnyBox props,
                                  std::optional<AnimationSpec> animation) {
    vuro::tk_update_props(element, kind, props, animation);
}

// The animation argument is unnamed and dropped, so the element is handed its final frame with no
// transition.
void XamlBackend::tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec>) {
    tk_place_element(element, frame);
}

Size XamlBackend::tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize proposal) {
    return tk_measure_element(element, kind, proposal);
}

// Of the two doubles only the second, the height, reaches tk_baseline. An empty result is passed
// on as it is.
std::optional<double> XamlBackend::tk_native_baseline(VuroXamlHandle element, std::string_view kind, double,
                                                      double height) {
    return tk_baseline(element, kind, height);
}

void XamlBackend::tk_set_scroll_extent(VuroXamlHandle element, double width, double height) {
    tk_set_element_size(element, width, height);
}

void XamlBackend::tk_set_native_visible(VuroXamlHandle element, std::uint8_t visible) {
    vuro_xaml_set_visible(element, visible);
}

NativeState XamlBackend::tk_read_native_props(VuroXamlHandle element) { return tk_read_native_state(element); }

// The native side scrolls one axis per call, so the rectangle is split: y and height go to the
// first call, x and width to the second. Both take the same animated flag.
void XamlBackend::tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) {
    vuro_xaml_scroll_to(element, tk_clamp_i32(rect.y), tk_clamp_i32(rect.height), animated ? 1 : 0);
    vuro_xaml_scroll_to_horizontal(element, tk_clamp_i32(rect.x), tk_clamp_i32(rect.width), animated ? 1 : 0);
}

FrameRequestHandle XamlBackend::tk_request_frame(VuroXamlHandle, FrameCallback callback) {
    return vuro::tk_request_frame(std::move(callback));
}

// tk_transition also takes an absent animation, so the animated and the plain case share this one
// native call.
void XamlBackend::tk_animate_opacity(VuroXamlHandle element, double opacity, std::optional<AnimationSpec> animation) {
    const auto [duration, easing] = tk_transition(animation);
    vuro_xaml_animate_opacity(element, opacity, duration, easing);
}

// The two unnamed doubles are ignored; only translation, scale and rotation reach the native side,
// all under one duration and easing.
void XamlBackend::tk_animate_transform(VuroXamlHandle element, NodeTransform t, double, double,
                                       std::optional<AnimationSpec> animation) {
    const auto [duration, easing] = tk_transition(animation);
    vuro_xaml_animate_transform(element, t.translate_x, t.translate_y, t.scale_x, t.scale_y, t.rotation, duration,
                                easing);
}

bool XamlBackend::tk_is_dark() { return vuro_xaml_is_dark() != 0; }

bool XamlBackend::tk_reduce_motion() { return vuro_xaml_reduce_motion() != 0; }

void XamlBackend::tk_set_theme(std::uint8_t native_theme) { vuro_xaml_set_theme(native_theme); }

void XamlBackend::xaml_ensure_shell_window(bool create) { vuro_xaml_ensure_shell_window(create ? 1 : 0); }

// The integer argument is dropped, so a caller's value has no effect on how the application quits.
void XamlBackend::xaml_post_quit(std::int32_t) { vuro_xaml_quit(); }

}  // namespace vuro
