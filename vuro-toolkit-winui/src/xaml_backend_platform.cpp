// The tree host's toolkit backend over the native layer, its platform facet:
// application-wide services: theme and system settings, capabilities,
// presentations, sharing and URLs, the shell's badge, status icon, progress
// and jump list, fonts and text measuring, images and offscreen bitmaps.

#include "vuro/toolkit/xaml_backend.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/share.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

// Offers the services that belong to the application and not to one element: theme, fonts, images,
// dialogs, sharing and the shell's badge, progress and jump list. Queries answer directly, while
// image and bitmap work answers with an event on APP_NODE that carries the caller's token.
// Presentations are known by a request id, the same one xaml_dismiss takes. Most other methods
// only convert their arguments to what the native call accepts.
bool XamlBackend::tk_is_dark() { return vuro_xaml_is_dark() != 0; }

bool XamlBackend::tk_reduce_motion() { return vuro_xaml_reduce_motion() != 0; }

void XamlBackend::tk_set_theme(std::uint8_t native_theme) { vuro_xaml_set_theme(native_theme); }

void XamlBackend::tk_set_layout_direction(bool right_to_left) { vuro_xaml_set_layout_direction(right_to_left ? 1 : 0); }

std::vector<std::string> XamlBackend::tk_font_families() { return vuro::tk_font_families(); }

std::optional<TextMetrics> XamlBackend::tk_measure_text(std::string_view text, std::optional<std::string> font_family,
                                                        double size, std::uint16_t weight, std::uint8_t style) {
    return vuro::tk_measure_text(text, font_family, size, weight, style != 0);
}

void XamlBackend::tk_image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) {
    // Registering comes first because its result is the content of the event.
    auto record = tk_register_image(image_id, bytes);
    vuro::tk_emit_event(APP_NODE, PieceEvent::ImageCached{token, record});
}

// The stored facts and the native image are two separate entries under one id. Removing only the
// first would leave the native image in its cache.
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
    // The drawing is rendered at scale 1.0 under the token as image id, exported, then dropped
    // from the cache. If rendering returns a nonzero value, the event goes out with no bytes.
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
        // The record holds pixels, so the scale is applied before rounding up: 20.5 wide at scale
        // 2 gives 41. The last two values set the format to 0 and mark the bitmap as possibly
        // transparent.
        rendered.record = ImageRecord{std::ceil(request.width * request.scale),
                                      std::ceil(request.height * request.scale), request.scale, 0, true};
    } else {
        // The error text is just the native status as a number, so a status of -5 arrives as "-5".
        rendered.error = std::to_string(status);
    }
    vuro::tk_emit_event(APP_NODE, std::move(rendered));
}

void XamlBackend::tk_present(std::uint64_t request_id, PresentSpec spec, VuroXamlHandle window) {
    vuro::tk_present(request_id, spec, window);
}

void XamlBackend::xaml_dismiss(std::uint64_t request_id) { vuro_xaml_dismiss(request_id); }

void XamlBackend::tk_set_badge(std::uint8_t kind, std::uint32_t count) {
    // An unsigned count such as 3,000,000,000 does not fit a signed 32-bit integer, hence the
    // clamp. A double holds every 32-bit value exactly, so the conversion loses nothing.
    vuro_xaml_set_badge(kind, tk_clamp_i32(double(count)));
}

std::uint8_t XamlBackend::tk_capability_level(std::uint8_t code) { return vuro::tk_capability_level(code); }

void XamlBackend::tk_share(ShareRequest request) { tk_share_link(request.text, request.title); }

// The core hands at most one icon; it is the whole list (its id defaults to "main").
void XamlBackend::tk_set_status_icon(std::optional<StatusIcon> icon) {
    // With no icon the list stays empty and is still handed over, so removing the icon takes the
    // same path as setting one.
    std::vector<StatusIcon> icons;
    if (icon) icons.push_back(std::move(*icon));
    tk_set_status_icons(icons);
}

void XamlBackend::tk_set_jump_list(std::vector<JumpListTask> tasks) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const JumpListTask& task : tasks) {
        // Both of the first two fields are read below, so a shorter task is skipped instead of
        // being read out of range. Further fields are ignored, and the remaining tasks keep their
        // order.
        if (task.fields.size() < 2) continue;
        entries.emplace_back(task.fields[0], task.fields[1]);
    }
    tk_register_jump_list(entries);
}

void XamlBackend::xaml_set_taskbar_progress(std::int32_t state, double fraction) {
    // The fraction counts only in states 2 to 4; other states send 0. State 3 with 0.7 sends 0.7,
    // while state 1 with 0.7 sends 0.
    vuro_xaml_set_taskbar_progress(state, state >= 2 && state <= 4 ? fraction : 0);
}

std::int32_t XamlBackend::tk_open_url(std::string_view url) {
    // A string_view need not end in a null character, so the URL is converted first; the temporary
    // lives until the native call returns.
    vuro_xaml_open_url(tk_c_text(url).c_str());
    return 0;
}

}  // namespace vuro
