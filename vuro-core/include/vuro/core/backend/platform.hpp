// The toolkit backend's application-wide services: theme and system
// settings, capabilities, presentations, sharing and URLs, the shell's
// badge, status icon, progress and jump list, fonts and text measuring,
// images and offscreen rendering (whose answers come back as events).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/image_record.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/platform_records.hpp"
#include "vuro/spec/canvas.hpp"
#include "vuro/spec/presentation.hpp"

namespace vuro {

class TkPlatform {
public:
    virtual bool tk_is_dark() = 0;
    virtual bool tk_reduce_motion() = 0;
    virtual void tk_set_layout_direction(bool right_to_left) = 0;
    virtual void tk_set_theme(std::uint8_t native_theme) = 0;               // 0 system, 1 light, 2 dark
    virtual void tk_set_badge(std::uint8_t kind, std::uint32_t count) = 0;  // 0 none, 1 count, 2 dot
    virtual std::uint8_t tk_capability_level(std::uint8_t code) = 0;
    virtual std::int32_t tk_open_url(std::string_view url) = 0;
    // Over the window whose content view is `window`; null: the window went, and the request is answered with none.
    virtual void tk_present(std::uint64_t request_id, PresentSpec spec, VuroXamlHandle window) = 0;
    virtual void xaml_dismiss(std::uint64_t request_id) = 0;
    virtual void tk_share(ShareRequest request) = 0;
    virtual void tk_set_status_icon(std::optional<StatusIcon> icon) = 0;
    virtual void tk_set_jump_list(std::vector<JumpListTask> tasks) = 0;
    virtual void xaml_set_taskbar_progress(std::int32_t state, double fraction) = 0;
    virtual std::vector<std::string> tk_font_families() = 0;
    virtual std::optional<TextMetrics> tk_measure_text(std::string_view text, std::optional<std::string> font_family,
                                                       double size, std::uint16_t weight, std::uint8_t style) = 0;
    virtual void tk_image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) = 0;
    virtual void tk_image_cache_drop(std::uint64_t image_id) = 0;
    virtual std::optional<ImageRecord> tk_image_info(std::uint64_t image_id) = 0;
    virtual void tk_export_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize> pixel_size) = 0;
    virtual void tk_render_vector_bitmap(VectorBitmapRequest request) = 0;

protected:
    ~TkPlatform() = default;
};

}  // namespace vuro
