/*
 * Carries application-wide requests such as theme, dialogs, badges, images and text measuring to
 * the toolkit layer behind `platform_`. Where it adds logic, it turns enums and variants into the
 * numeric codes that layer takes, or fills in a default for a missing answer. Dialogs also need
 * the node table, from which the native root of the asking window is found. Some queries never
 * reach the toolkit and give a fixed answer.
 */
#include "vuro/core/native/platform.hpp"

#include <array>
#include <utility>

#include "vuro/base/overloaded.hpp"
#include "vuro/core/appearance.hpp"

namespace vuro {

std::optional<bool> NativePlatform::system_dark_mode() { return platform_.tk_is_dark(); }

// When the system does not say whether it is dark, the light colour is used.
Color NativePlatform::system_color(std::uint8_t role) {
    return app_system_color(role, system_dark_mode().value_or(false));
}

bool NativePlatform::reduce_motion() { return platform_.tk_reduce_motion(); }

void NativePlatform::set_theme(ThemeChoice theme) {
    switch (theme) {
        case ThemeChoice::Light: platform_.tk_set_theme(1); break;
        case ThemeChoice::System: platform_.tk_set_theme(0); break;
        // Any choice other than Light and System, including a value outside the enum, is sent as
        // 2.
        default: platform_.tk_set_theme(2); break;
    }
}

void NativePlatform::set_layout_direction(bool right_to_left) { platform_.tk_set_layout_direction(right_to_left); }

std::uint8_t NativePlatform::capability_level(std::uint8_t code) { return platform_.tk_capability_level(code); }

std::uint8_t NativePlatform::capability_level_33() { return capability_level(33); }

bool NativePlatform::supports_lifecycle_event(std::uint8_t kind) {
    // The subtraction wraps in eight bits: 4, 5 and 6 become 253, 254 and 255 and fail the test,
    // while 3 becomes 252 and 7 becomes 0, and both pass.
    return static_cast<std::uint8_t>(kind - 7) < 253;  // all but 4, 5 and 6
}

// A question stands over the window that asked it, where the layer below put
// it over whichever window was in front: a page's alert raised while Settings
// was active held Settings, not the browser window of the page.
void NativePlatform::present(std::uint64_t request_id, PresentSpec spec, std::optional<NodeId> window) {
    // Stays null when there is no table, the root is not live or it has no native element; the
    // request is still presented. Without a window given, the main root is used.
    VuroXamlHandle over = nullptr;
    if (table_ != nullptr) {
        const TreeNode* root = table_->live(window.value_or(table_->main_root()));
        if (root != nullptr && root->native) over = root->native_handle;
    }
    platform_.tk_present(request_id, std::move(spec), over);
}

void NativePlatform::dismiss_presentation(std::uint64_t request_id) { platform_.xaml_dismiss(request_id); }

std::int32_t NativePlatform::open_url_external(std::string_view url) { return platform_.tk_open_url(url); }

// This platform's share sheet has no use for the anchor.
void NativePlatform::share(std::optional<NodeId>, ShareRequest request) { platform_.tk_share(std::move(request)); }

// A fixed 0; the toolkit is not asked.
std::uint8_t NativePlatform::share_availability() { return 0; }

void NativePlatform::request_with_callback(OnceFn<void(std::optional<std::string>)> callback) {
    // The answer "nothing" is given at once, before this method returns, so the caller must be
    // ready for its callback to run inside the call. An empty callback is skipped.
    if (callback) callback(std::nullopt);
}

void NativePlatform::set_badge(AppBadge badge) {
    // The first argument says what kind of badge to show, and the second matters for a count
    // alone: Count 5 is sent as (1, 5), Dot as (2, 0). Text makes no call, so a badge set earlier
    // stays.
    std::visit(Overloaded{[&](const AppBadge::None&) { platform_.tk_set_badge(0, 0); },
                          [&](const AppBadge::Count& b) { platform_.tk_set_badge(1, b.count); },
                          [&](const AppBadge::Text&) {},  // no text badges on this platform
                          [&](const AppBadge::Dot&) { platform_.tk_set_badge(2, 0); }},
               badge.value);
}

void NativePlatform::set_status_icon(std::optional<StatusIcon> icon) { platform_.tk_set_status_icon(std::move(icon)); }

void NativePlatform::set_taskbar_progress(TaskbarProgress progress) {
    // The fraction counts only from state 2 upward: state 1 with 0.7 sends 0.0, and state 2 with
    // 0.7 sends 0.7.
    const double fraction = progress.state >= 2 ? progress.fraction : 0.0;
    platform_.xaml_set_taskbar_progress(progress.state, fraction);
}

void NativePlatform::set_jump_list(std::vector<JumpListTask> tasks) { platform_.tk_set_jump_list(std::move(tasks)); }

std::vector<std::string> NativePlatform::font_families() { return platform_.tk_font_families(); }

std::optional<TextMetrics> NativePlatform::measure_text(std::string_view text, std::optional<std::string> font_family,
                                                        double size, std::uint16_t weight, std::uint8_t style) {
    return platform_.tk_measure_text(text, std::move(font_family), size, weight, style);
}

void NativePlatform::image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) {
    platform_.tk_image_cache_put(token, image_id, std::move(bytes));
}

void NativePlatform::image_cache_drop(std::uint64_t image_id) { platform_.tk_image_cache_drop(image_id); }

std::optional<ImageRecord> NativePlatform::image_info_of(std::uint64_t image_id) {
    return platform_.tk_image_info(image_id);
}

void NativePlatform::export_canvas_bitmap(std::uint64_t token, CanvasDrawing drawing,
                                          std::optional<PixelSize> pixel_size) {
    platform_.tk_export_bitmap(token, std::move(drawing), pixel_size);
}

void NativePlatform::render_vector_bitmap(VectorBitmapRequest request) {
    platform_.tk_render_vector_bitmap(std::move(request));
}

std::optional<std::uint64_t> NativePlatform::reserved_optional_query() { return std::nullopt; }
// One zero byte, not an empty vector; a caller that checks the length sees 1.
std::vector<std::uint8_t> NativePlatform::reserved_bytes_query() { return {0}; }
bool NativePlatform::reserved_true_query() { return true; }
bool NativePlatform::reserved_false_query() { return false; }
std::optional<std::string> NativePlatform::reserved_text_query() { return std::nullopt; }
void NativePlatform::reserved_noop_1() {}
void NativePlatform::reserved_noop_2() {}
void NativePlatform::reserved_noop_3() {}
void NativePlatform::reserved_noop_4() {}
void NativePlatform::reserved_noop_5() {}
void NativePlatform::reserved_noop_6() {}

}  // namespace vuro
