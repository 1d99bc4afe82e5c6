#include "vuro/toolkit/xaml_backend.hpp"

#include <cmath>
#include <limits>

#include "vuro/toolkit/drop_target.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/list_binding.hpp"
#include "vuro/toolkit/list_native.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/toolkit/share.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/tree_binding.hpp"
#include "vuro/toolkit/tree_native.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

// Events

void XamlBackend::tk_post_main(OnceFn<void()> callable) { vuro::tk_post(std::move(callable)); }

void XamlBackend::tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) {
    constexpr std::uint64_t kLongest = std::numeric_limits<std::uint32_t>::max();
    if (delay_ms <= kLongest) {
        vuro::tk_post_delayed(static_cast<std::uint32_t>(delay_ms), std::move(callable));
        return;
    }
    vuro::tk_post_delayed(static_cast<std::uint32_t>(kLongest),
                          [this, rest = delay_ms - kLongest, callable = std::move(callable)]() mutable {
                              tk_post_delayed(rest, std::move(callable));
                          });
}

void XamlBackend::tk_set_event_sink(NativeEventSink sink) { vuro::tk_set_event_sink(std::move(sink)); }

void XamlBackend::tk_emit_event(std::uint64_t packed_node, PieceEvent event) {
    vuro::tk_emit_event(packed_node, std::move(event));
}

// Elements

VuroXamlHandle XamlBackend::tk_create_element(std::string_view kind, const AnyBox& props, NodeId node) {
    return vuro::tk_create_element(kind, props, node.pack());
}

void XamlBackend::tk_destroy_element(VuroXamlHandle element) { tk_release_element(element); }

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

void XamlBackend::tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec>) {
    tk_place_element(element, frame);
}

Size XamlBackend::tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize proposal) {
    return tk_measure_element(element, kind, proposal);
}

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

void XamlBackend::tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) {
    vuro_xaml_scroll_to(element, tk_clamp_i32(rect.y), tk_clamp_i32(rect.height), animated ? 1 : 0);
    vuro_xaml_scroll_to_horizontal(element, tk_clamp_i32(rect.x), tk_clamp_i32(rect.width), animated ? 1 : 0);
}

void XamlBackend::tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                         std::optional<Size>) {
    vuro::tk_set_canvas_commands(element, commands);
}

FrameRequestHandle XamlBackend::tk_request_frame(VuroXamlHandle, FrameCallback callback) {
    return vuro::tk_request_frame(std::move(callback));
}

void XamlBackend::tk_animate_opacity(VuroXamlHandle element, double opacity, std::optional<AnimationSpec> animation) {
    const auto [duration, easing] = tk_transition(animation);
    vuro_xaml_animate_opacity(element, opacity, duration, easing);
}

void XamlBackend::tk_animate_transform(VuroXamlHandle element, NodeTransform t, double, double,
                                       std::optional<AnimationSpec> animation) {
    const auto [duration, easing] = tk_transition(animation);
    vuro_xaml_animate_transform(element, t.translate_x, t.translate_y, t.scale_x, t.scale_y, t.rotation, duration,
                                easing);
}

NativeRebuild XamlBackend::tk_set_selectable(VuroXamlHandle element, bool on) {
    vuro_xaml_label_set_selectable(element, on ? 1 : 0);
    return {};
}

NativeRebuild XamlBackend::tk_set_secure(VuroXamlHandle element, bool on) {
    auto fresh = vuro::tk_set_secure(element, on);
    if (!fresh) return {};
    return {true, *fresh};
}

void XamlBackend::tk_set_cursor(VuroXamlHandle element, Cursor cursor) {
    vuro_xaml_set_cursor(element, tk_cursor_code(cursor));
}

// Semantics

void XamlBackend::tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) {
    tk_set_semantics(element, semantics);
}

void XamlBackend::tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) {
    vuro::tk_enable_gesture(element, node.pack(), kind);
}

void XamlBackend::tk_set_focused(VuroXamlHandle element, NodeId, bool focused) {
    vuro_xaml_set_focused(element, focused ? 1 : 0);
}

void XamlBackend::tk_announce(std::string_view text, std::uint8_t priority) {
    vuro_xaml_announce(tk_c_text(text).c_str(), priority);
}

// Menus

void XamlBackend::tk_set_menu_bar(std::vector<MenuItem> items) { vuro::tk_set_menu_bar(items); }

void XamlBackend::tk_set_context_menu(VuroXamlHandle element, NodeId, std::vector<MenuItem> items) {
    vuro::tk_set_context_menu(element, items);
}

void XamlBackend::tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key,
                                            SharedMenuProvider provider) {
    // The replaced entry is released here, outside the table.
    if (auto previous = tk_menu_provider_set(node_key, element, std::move(provider))) previous->provider.reset();
}

std::uint32_t XamlBackend::tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarEntry> entries) {
    return tk_set_toolbar(element, entries);
}

void XamlBackend::tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) {
    vuro::tk_update_toolbar_item(element, update);
}

void XamlBackend::tk_set_drag_source(VuroXamlHandle element, DragDataProvider provider) {
    tk_drag_source_set(element, std::move(provider));
}

void XamlBackend::tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) {
    tk_drop_target_set(element, std::move(spec));
}

// Collections

void XamlBackend::tk_list_setup(VuroXamlHandle list, AnyBox setup) {
    if (auto* source = setup.get<ListSource>()) tk_list_set_source(list, std::move(*source));
    else if (const auto* callbacks = setup.get<ListCallbacks>()) tk_list_set_source(list, tk_list_source(*callbacks));
}

void XamlBackend::tk_tree_setup(VuroXamlHandle tree, AnyBox setup) {
    if (auto* source = setup.get<TreeSource>()) tk_tree_set_source(tree, std::move(*source));
}

// Windows

std::optional<VuroXamlHandle> XamlBackend::tk_open_window(NodeId root, const WindowSpec& spec, bool owned) {
    return tk_window_open(root.pack(), spec, owned);
}

// The window reports the request, hides, and waits for the framework's
// teardown, which releases its root and so destroys it.
void XamlBackend::tk_close_window(VuroXamlHandle content) {
    if (auto entry = tk_secondary_window(content)) vuro_xaml_window_post_close(entry->window);
}

void XamlBackend::tk_activate_window(VuroXamlHandle content) { vuro_xaml_window_activate(tk_window_for(content)); }

void XamlBackend::tk_set_window_title(VuroXamlHandle content, std::string_view title) {
    vuro_xaml_window_set_title(tk_window_for(content), tk_c_text(title).c_str());
}

void XamlBackend::tk_window_command(VuroXamlHandle content, WindowCommand command) {
    tk_window_apply(content, command);
}

std::optional<Rect> XamlBackend::tk_window_frame(VuroXamlHandle content) { return vuro::tk_window_frame(content); }

std::expected<std::vector<std::uint8_t>, std::string> XamlBackend::tk_capture_main_window() {
    return tk_snapshot(nullptr);
}

std::expected<std::vector<std::uint8_t>, std::string> XamlBackend::tk_capture_window_element(VuroXamlHandle content) {
    return tk_snapshot(content);
}

std::optional<std::pair<double, double>> XamlBackend::tk_main_window_info() {
    if (tk_main_window() == nullptr) return std::nullopt;
    double width = 0;
    double height = 0;
    vuro_xaml_window_metrics(tk_main_window(), &width, &height);
    return std::pair{width, height};
}

std::vector<MonitorInfo> XamlBackend::tk_list_monitors() { return tk_monitors(); }

void XamlBackend::tk_track_element(VuroXamlHandle element, bool on) {
    tk_track_set(element, on);
    vuro_xaml_track_element(element, on ? 1 : 0);
}

bool XamlBackend::tk_dismiss_tracked_element() {
    const auto layers = tk_layers();
    if (layers.empty()) return false;
    vuro::tk_emit_event(layers.back().node, PieceEvent::DismissRequest{0});
    return true;
}

bool XamlBackend::tk_toggle_sidebar() { return vuro_xaml_toggle_sidebar() != 0; }

void XamlBackend::xaml_ensure_shell_window(bool create) { vuro_xaml_ensure_shell_window(create ? 1 : 0); }

void XamlBackend::xaml_post_quit(std::int32_t) { vuro_xaml_quit(); }

// Platform

bool XamlBackend::tk_is_dark() { return vuro_xaml_is_dark() != 0; }

bool XamlBackend::tk_reduce_motion() { return vuro_xaml_reduce_motion() != 0; }

void XamlBackend::tk_set_theme(std::uint8_t native_theme) { vuro_xaml_set_theme(native_theme); }

void XamlBackend::tk_set_badge(std::uint8_t kind, std::uint32_t count) {
    vuro_xaml_set_badge(kind, tk_clamp_i32(double(count)));
}

std::uint8_t XamlBackend::tk_capability_level(std::uint8_t code) { return vuro::tk_capability_level(code); }

std::int32_t XamlBackend::tk_open_url(std::string_view url) {
    vuro_xaml_open_url(tk_c_text(url).c_str());
    return 0;
}

void XamlBackend::tk_present(std::uint64_t request_id, PresentSpec spec) { vuro::tk_present(request_id, spec); }

void XamlBackend::xaml_dismiss(std::uint64_t request_id) { vuro_xaml_dismiss(request_id); }

void XamlBackend::tk_share(ShareRequest request) { tk_share_link(request.text, request.title); }

// The core hands at most one icon; it is the whole list (its id defaults to "main").
void XamlBackend::tk_set_status_icon(std::optional<StatusIcon> icon) {
    std::vector<StatusIcon> icons;
    if (icon) icons.push_back(std::move(*icon));
    tk_set_status_icons(icons);
}

void XamlBackend::tk_set_jump_list(std::vector<JumpListTask> tasks) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const JumpListTask& task : tasks) {
        if (task.fields.size() < 2) continue;
        entries.emplace_back(task.fields[0], task.fields[1]);
    }
    tk_register_jump_list(entries);
}

void XamlBackend::xaml_set_taskbar_progress(std::int32_t state, double fraction) {
    vuro_xaml_set_taskbar_progress(state, state >= 2 && state <= 4 ? fraction : 0);
}

std::vector<std::string> XamlBackend::tk_font_families() { return vuro::tk_font_families(); }

std::optional<TextMetrics> XamlBackend::tk_measure_text(std::string_view text, std::optional<std::string> font_family,
                                                        double size, std::uint16_t weight, std::uint8_t style) {
    return vuro::tk_measure_text(text, font_family, size, weight, style != 0);
}

void XamlBackend::tk_image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) {
    auto record = tk_register_image(image_id, bytes);
    vuro::tk_emit_event(APP_NODE, PieceEvent::ImageCached{token, record});
}

void XamlBackend::tk_image_cache_drop(std::uint64_t image_id) {
    tk_image_info_remove(image_id);
    vuro_xaml_image_cache_drop(image_id);
}

std::optional<ImageRecord> XamlBackend::tk_image_info(std::uint64_t image_id) {
    auto info = vuro::tk_image_info(image_id);
    if (!info) return std::nullopt;
    return ImageRecord{info->width, info->height, info->scale, info->format, info->may_be_transparent};
}

void XamlBackend::tk_export_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize> pixel_size) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (!tk_render_offscreen(token, drawing.commands, drawing.width, drawing.height, 1.0)) {
        bytes = tk_export_image(token, pixel_size);
        vuro_xaml_image_cache_drop(token);
    }
    vuro::tk_emit_event(APP_NODE, PieceEvent::BitmapExported{std::move(bytes), token});
}

void XamlBackend::tk_render_vector_bitmap(VectorBitmapRequest request) {
    const std::int32_t status = vuro_xaml_canvas_render_bitmap(
        request.image_id, nullptr, 0, tk_c_text(request.commands).c_str(), tk_clamp_i32(std::ceil(request.width)),
        tk_clamp_i32(std::ceil(request.height)), request.scale);
    PieceEvent::VectorRendered rendered{request.token, request.image_id, std::nullopt, std::nullopt};
    if (status == 0) {
        rendered.record = ImageRecord{std::ceil(request.width * request.scale), std::ceil(request.height * request.scale),
                                      request.scale, 0, true};
    } else {
        rendered.error = std::to_string(status);
    }
    vuro::tk_emit_event(APP_NODE, std::move(rendered));
}

}  // namespace vuro
