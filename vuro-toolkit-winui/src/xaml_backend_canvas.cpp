// The tree host's toolkit backend: canvases, fonts and text measurement,
// the image cache and offscreen bitmaps.

#include "vuro/toolkit/xaml_backend.hpp"

#include <cmath>

#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

// Draws canvases, measures text, and keeps images and offscreen bitmaps. Caching, exporting and
// vector rendering return nothing to the caller; each emits an event on APP_NODE that carries the
// request's token, by which the answer is matched. What is known about an image is kept apart from
// the native image cache, so dropping an image has to clear both.
void XamlBackend::tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                         std::optional<Size>) {
    vuro::tk_set_canvas_commands(element, commands);
}

std::vector<std::string> XamlBackend::tk_font_families() { return vuro::tk_font_families(); }

std::optional<TextMetrics> XamlBackend::tk_measure_text(std::string_view text, std::optional<std::string> font_family,
                                                        double size, std::uint16_t weight, std::uint8_t style) {
    // The style number is reduced to a yes or no here: every value but 0 counts as true.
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
    // A zero result leads on to the export. Otherwise bytes stays empty, and the event is still
    // emitted so that the request gets its answer.
    if (!tk_render_offscreen(token, drawing.commands, drawing.width, drawing.height, 1.0)) {
        bytes = tk_export_image(token, pixel_size);
        // The token doubles as the id of the temporary image, which is needed only until its bytes
        // are read.
        vuro_xaml_image_cache_drop(token);
    }
    vuro::tk_emit_event(APP_NODE, PieceEvent::BitmapExported{std::move(bytes), token});
}

void XamlBackend::tk_render_vector_bitmap(VectorBitmapRequest request) {
    // Sizes are rounded up so that a fractional edge still has room: a width of 20.5 gives 21. The
    // string made by tk_c_text lives until the call returns, which keeps its c_str pointer valid.
    const std::int32_t status = vuro_xaml_canvas_render_bitmap(
        request.image_id, nullptr, 0, tk_c_text(request.commands).c_str(), tk_clamp_i32(std::ceil(request.width)),
        tk_clamp_i32(std::ceil(request.height)), request.scale);
    // Record and error both start empty, and exactly one is filled below, depending on the status.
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
