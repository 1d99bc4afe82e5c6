// Tree host facet: platform services that concern no node. Theme and system
// settings, capabilities and lifecycle support, presentations, sharing and
// URLs, the shell's badge, status icon, progress and jump list, fonts and
// text measuring, images and offscreen rendering.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/image_record.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/platform_records.hpp"
#include "vuro/spec/canvas.hpp"
#include "vuro/spec/color.hpp"
#include "vuro/spec/presentation.hpp"

namespace vuro {

class TreePlatform {
public:
    virtual std::optional<bool> system_dark_mode() = 0;
    virtual Color system_color(std::uint8_t role) = 0;
    virtual bool reduce_motion() = 0;
    virtual void set_theme(ThemeChoice theme) = 0;
    // The direction windows lay out and draw their controls by, open or made later.
    virtual void set_layout_direction(bool right_to_left) = 0;
    virtual std::uint8_t capability_level(std::uint8_t code) = 0;
    virtual std::uint8_t capability_level_33() = 0;
    virtual bool supports_lifecycle_event(std::uint8_t kind) = 0;

    // Over the named window root, or the main window without one.
    virtual void present(std::uint64_t request_id, PresentSpec spec, std::optional<NodeId> window) = 0;
    virtual void dismiss_presentation(std::uint64_t request_id) = 0;
    virtual std::int32_t open_url_external(std::string_view url) = 0;
    virtual void share(std::optional<NodeId> anchor, ShareRequest request) = 0;
    virtual std::uint8_t share_availability() = 0;  // 2: the platform cannot share
    virtual void request_with_callback(OnceFn<void(std::optional<std::string>)> callback) = 0;

    virtual void set_badge(AppBadge badge) = 0;
    virtual void set_status_icon(std::optional<StatusIcon> icon) = 0;
    virtual void set_taskbar_progress(TaskbarProgress progress) = 0;
    virtual void set_jump_list(std::vector<JumpListTask> tasks) = 0;

    virtual std::vector<std::string> font_families() = 0;
    virtual std::optional<TextMetrics> measure_text(std::string_view text, std::optional<std::string> font_family,
                                                    double size, std::uint16_t weight, std::uint8_t style) = 0;
    virtual void image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) = 0;
    virtual void image_cache_drop(std::uint64_t image_id) = 0;
    virtual std::optional<ImageRecord> image_info_of(std::uint64_t image_id) = 0;
    virtual void export_canvas_bitmap(std::uint64_t token, CanvasDrawing drawing,
                                      std::optional<PixelSize> pixel_size) = 0;
    virtual void render_vector_bitmap(VectorBitmapRequest request) = 0;

    // Questions and requests this platform answers with fixed values.
    virtual std::optional<std::uint64_t> reserved_optional_query() = 0;
    virtual std::vector<std::uint8_t> reserved_bytes_query() = 0;
    virtual bool reserved_true_query() = 0;
    virtual bool reserved_false_query() = 0;
    virtual std::optional<std::string> reserved_text_query() = 0;
    virtual void reserved_noop_1() = 0;
    virtual void reserved_noop_2() = 0;
    virtual void reserved_noop_3() = 0;
    virtual void reserved_noop_4() = 0;
    virtual void reserved_noop_5() = 0;
    virtual void reserved_noop_6() = 0;

protected:
    ~TreePlatform() = default;
};

}  // namespace vuro
