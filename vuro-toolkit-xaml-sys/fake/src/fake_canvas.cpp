// The canvas, text measurement and offscreen bitmap entry points in the
// recording layer. Nothing is drawn: scripts are kept, measurement follows a
// fixed model and a render stores a small placeholder in the image cache.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/image_cache.hpp"
#include "fake_state.hpp"
#include "vuro/xaml/fake_controls.hpp"

namespace vuro::xaml::fake {

namespace {

// Counts characters by skipping UTF-8 continuation bytes, the ones whose top two bits are 10. The
// two bytes C3 A9 therefore count as 1, because A9 & C0 is 80. A combining mark counts separately,
// and a null text gives 0.
std::size_t scalar_count(const char* text) {
    std::size_t count = 0;
    for (const char* byte = text; byte != nullptr && *byte != '\0'; ++byte) {
        if ((static_cast<unsigned char>(*byte) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace

// Asks the key filter first and sends the event after a non-zero answer. The text filter is stored
// by the constructor but not consulted here.
bool press_canvas(VuroXamlHandle handle, const char* key, const char* text, std::int32_t value) {
    // Works on a copy, so a filter or event handler may change the stored record while it runs.
    const ControlRecord record = state().controls.records[element_of(handle).id];
    // Starts at 0 so that a canvas without a key filter refuses the key.
    std::int32_t wanted = 0;
    if (record.key_filter != nullptr) run_callback("canvas filter", [&] { wanted = record.key_filter(record.ctx); });
    if (wanted == 0 || record.canvas_event == nullptr) return false;
    run_callback("canvas event", [&] { record.canvas_event(record.ctx, key, text, value); });
    return true;
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

VuroXamlHandle vuro_xaml_canvas_new(VuroCtx ctx, VuroXamlCanvasFilter key_filter, VuroXamlCanvasFilter text_filter,
                                    VuroXamlCanvasEvent event) {
    // Logged before the guarded part, so the call shows in the log even when an injected failure
    // stops it.
    record("vuro_xaml_canvas_new", "{}", ctx);
    return entry<VuroXamlHandle>("vuro_xaml_canvas_new", nullptr, [&] {
        fail_if_injected("vuro_xaml_canvas_new");
        const int id = new_element("drawing");
        element_at(id).control = true;
        ControlRecord canvas;
        canvas.ctx = ctx;
        canvas.key_filter = key_filter;
        canvas.text_filter = text_filter;
        canvas.canvas_event = event;
        // Both properties exist from the start, so a canvas without a script reads as zero values
        // and no strings.
        canvas.props = {{"values", "0"}, {"strings", ""}};
        state().controls.records[id] = std::move(canvas);
        VuroXamlHandle handle = new_handle(id);
        // Extends this call's own log line, so nothing may be logged between the record at the top
        // and here.
        state().calls.back() += fmt::format(" -> {}", ref(handle));
        return handle;
    });
}

// Keeps the number of values and the strings; the values themselves are not stored. The log shows
// the count as passed, before any clamping.
void vuro_xaml_canvas_set_script(VuroXamlHandle handle, const double* values, int32_t count, const char* strings) {
    record("vuro_xaml_canvas_set_script", "{}, {}", ref(handle), count);
    entry_void("vuro_xaml_canvas_set_script", [&] {
        fail_if_injected("vuro_xaml_canvas_set_script");
        if (handle == nullptr || element_of(handle).kind != "drawing") return;
        ControlRecord& canvas = state().controls.records[element_of(handle).id];
        // A null array counts as 0 whatever the count says, and a negative count becomes 0.
        canvas.props["values"] = std::to_string(values == nullptr ? 0 : std::max(count, 0));
        canvas.props["strings"] = strings == nullptr ? "" : strings;
    });
}

// Answers 0 when the metrics were written and 1 otherwise; 1 is also the fallback handed to the
// entry wrapper.
int32_t vuro_xaml_measure_text(const char* text, double size, int32_t weight, int32_t italic, const char* family,
                               VuroXamlTextMetrics* out) {
    record("vuro_xaml_measure_text", "\"{}\", {}, {}, {}, \"{}\"", text == nullptr ? "" : text, size, weight, italic,
           family == nullptr ? "" : family);
    return entry<int32_t>("vuro_xaml_measure_text", 1, [&]() -> int32_t {
        fail_if_injected("vuro_xaml_measure_text");
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sizes. The output is left untouched on refusal.
        if (!(size > 0) || !std::isfinite(size) || out == nullptr) return 1;
        // For "abc" at size 20 the width is 0.5 * 20 * 3 = 30, the line height 25 and the baseline
        // 20.
        const double width = fake_char_width * size * static_cast<double>(scalar_count(text));
        *out = VuroXamlTextMetrics{width, 1.25 * size, size, 0.7 * size, 0, 0.3 * size, width, 0.7 * size};
        return 0;
    });
}

// Hands out a fresh malloc copy that the caller owns, or null when the allocation fails.
char* vuro_xaml_font_families(void) {
    record("vuro_xaml_font_families", "");
    // 0x1F separates the fields of a face and 0x1E the faces. The literal is split because a hex
    // escape swallows the hex digits after it: "\x1f" directly followed by 400 or by the B of Bold
    // would be read as one longer escape.
    static constexpr char families[] =
        "Segoe UI\x1fRegular\x1f"
        "400\x1f"
        "0\x1eSegoe UI\x1f"
        "Bold\x1f"
        "700\x1f"
        "0";
    auto* copy = static_cast<char*>(std::malloc(sizeof families));
    // The size includes the terminating zero, so the copy is a complete C string.
    if (copy != nullptr) std::memcpy(copy, families, sizeof families);
    return copy;
}

// Answers 1 for a non-empty path and 0 otherwise; the path is not opened or checked.
int32_t vuro_xaml_font_file_add(const char* path) {
    record("vuro_xaml_font_file_add", "\"{}\"", path != nullptr ? path : "");
    return path != nullptr && *path != '\0' ? 1 : 0;
}

int32_t vuro_xaml_canvas_render_bitmap(uint64_t image_id, const double* values, int32_t count, const char* strings,
                                       int32_t width, int32_t height, double scale) {
    (void)values;
    (void)strings;
    record("vuro_xaml_canvas_render_bitmap", "{}, {}, {}, {}, {}", image_id, count, width, height, scale);
    return entry<int32_t>("vuro_xaml_canvas_render_bitmap", 1, [&]() -> int32_t {
        fail_if_injected("vuro_xaml_canvas_render_bitmap");
        // Checked before the cache is touched, so a refused size stores nothing.
        if (!image_size_allowed(width, height)) return 1;
        // A 64 by 32 render stores the text "fake-bitmap 64x32"; script and scale leave no trace
        // in it.
        const std::string placeholder = fmt::format("fake-bitmap {}x{}", width, height);
        image_cache().put(image_id, std::vector<std::uint8_t>(placeholder.begin(), placeholder.end()));
        return 0;
    });
}

// Returns the cached bytes as they are; the maximum width and height are logged but cause no
// scaling.
uint8_t* vuro_xaml_export_bitmap(uint64_t image_id, int32_t max_width, int32_t max_height, int32_t* out_length) {
    record("vuro_xaml_export_bitmap", "{}, {}, {}", image_id, max_width, max_height);
    // Cleared first, so the null returns below leave a length of 0.
    if (out_length != nullptr) *out_length = 0;
    return entry<uint8_t*>("vuro_xaml_export_bitmap", nullptr, [&]() -> uint8_t* {
        fail_if_injected("vuro_xaml_export_bitmap");
        const ImageBytes bytes = image_cache().find(image_id);
        if (!bytes) return nullptr;
        // A separate allocation for the caller to own, so the result does not depend on the cache
        // entry staying alive.
        auto* copy = static_cast<uint8_t*>(std::malloc(bytes->size()));
        if (copy == nullptr) return nullptr;
        std::memcpy(copy, bytes->data(), bytes->size());
        if (out_length != nullptr) *out_length = static_cast<int32_t>(bytes->size());
        return copy;
    });
}

}  // extern "C"
