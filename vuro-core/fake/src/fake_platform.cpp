/*
 * Logs platform calls and answers queries from preset fields such as is_dark, capability_levels
 * and fonts. Setters leave those fields alone: tk_set_theme, for one, does not change what
 * tk_is_dark answers. Text measuring and image lookups have no preset and answer with nothing.
 * Calls that carry a token or request id only log it, and no completion is raised from here.
 */
#include "vuro/core_fake/fake_platform.hpp"

#include <algorithm>
#include <utility>

#include "fake_format.hpp"

namespace vuro {

using detail::number;

bool FakePlatform::tk_is_dark() {
    record("tk_is_dark()");
    return is_dark;
}

bool FakePlatform::tk_reduce_motion() {
    record("tk_reduce_motion()");
    return reduce_motion;
}

void FakePlatform::tk_set_theme(std::uint8_t native_theme) { record(fmt::format("tk_set_theme({})", native_theme)); }

void FakePlatform::tk_set_layout_direction(bool right_to_left) {
    record(fmt::format("tk_set_layout_direction({})", right_to_left));
}

void FakePlatform::tk_set_badge(std::uint8_t kind, std::uint32_t count) {
    record(fmt::format("tk_set_badge({}, {})", kind, count));
}

std::uint8_t FakePlatform::tk_capability_level(std::uint8_t code) {
    record(fmt::format("tk_capability_level({})", code));
    const auto found = capability_levels.find(code);
    // A code with no entry answers level 0, so a caller has to fill the map to get another level.
    return found != capability_levels.end() ? found->second : 0;
}

std::int32_t FakePlatform::tk_open_url(std::string_view url) {
    record(fmt::format("tk_open_url({})", url));
    return open_url_status;
}

void FakePlatform::tk_present(std::uint64_t request_id, PresentSpec spec, VuroXamlHandle window) {
    // The spec shows up as the index of its alternative, so its contents cannot be checked from
    // the line.
    record(fmt::format("tk_present({}, kind {}, {})", request_id, spec.value.index(), handle_name(window)));
}

void FakePlatform::tk_share(ShareRequest request) {
    record(fmt::format("tk_share({}, {})", request.title, request.text));
}

void FakePlatform::tk_set_status_icon(std::optional<StatusIcon> icon) {
    // A missing icon prints as none, the same text as an icon whose tooltip is the word none.
    record(fmt::format("tk_set_status_icon({})", icon ? icon->tooltip : std::string("none")));
}

void FakePlatform::tk_set_jump_list(std::vector<JumpListTask> tasks) {
    record(fmt::format("tk_set_jump_list({} tasks)", tasks.size()));
}

std::vector<std::string> FakePlatform::tk_font_families() {
    record("tk_font_families()");
    return fonts;
}

std::optional<TextMetrics> FakePlatform::tk_measure_text(std::string_view text, std::optional<std::string>, double size,
                                                         std::uint16_t weight, std::uint8_t style) {
    record(fmt::format("tk_measure_text({}, {}, {}, {})", text, number(size), weight, style));
    // An empty answer means the caller gets no metrics from this backend. The unnamed optional
    // string is not in the line, so calls that differ only there look alike.
    return std::nullopt;
}

void FakePlatform::tk_image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) {
    record(fmt::format("tk_image_cache_put({}, {}, {} bytes)", token, image_id, bytes.size()));
}

void FakePlatform::tk_image_cache_drop(std::uint64_t image_id) {
    record(fmt::format("tk_image_cache_drop({})", image_id));
}

std::optional<ImageRecord> FakePlatform::tk_image_info(std::uint64_t image_id) {
    record(fmt::format("tk_image_info({})", image_id));
    // Stays empty even for an id given to tk_image_cache_put earlier, since that call logs the
    // byte count and keeps nothing.
    return std::nullopt;
}

void FakePlatform::tk_export_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize>) {
    record(fmt::format("tk_export_bitmap({}, {} commands)", token, drawing.commands.size()));
}

void FakePlatform::tk_render_vector_bitmap(VectorBitmapRequest request) {
    record(fmt::format("tk_render_vector_bitmap({}, {})", request.token, request.image_id));
}

void FakePlatform::xaml_dismiss(std::uint64_t request_id) { record(fmt::format("xaml_dismiss({})", request_id)); }

void FakePlatform::xaml_set_taskbar_progress(std::int32_t state, double fraction) {
    record(fmt::format("xaml_set_taskbar_progress({}, {})", state, number(fraction)));
}

}  // namespace vuro
