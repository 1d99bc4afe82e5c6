// The recording backend's application-wide services: answers are fields a
// test sets.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vuro/core/backend/platform.hpp"
#include "vuro/core_fake/recorder.hpp"

namespace vuro {

// Both bases are virtual so that FakeBackend, which joins this facet with the others, ends up with
// a single FakeRecorder: one list of calls in order and one run of handle numbers.
class FakePlatform : public virtual TkPlatform, public virtual FakeRecorder {
public:
    // Read again at each tk_is_dark call, so a test can flip it halfway through.
    bool is_dark = false;
    bool reduce_motion = false;
    // Returned for every URL alike; tk_open_url records the address and opens nothing.
    std::int32_t open_url_status = 0;
    std::map<std::uint8_t, std::uint8_t> capability_levels;  // missing codes answer 0
    std::vector<std::string> fonts;

    bool tk_is_dark() override;
    bool tk_reduce_motion() override;
    void tk_set_theme(std::uint8_t native_theme) override;
    void tk_set_layout_direction(bool right_to_left) override;
    void tk_set_badge(std::uint8_t kind, std::uint32_t count) override;
    // The code is looked up without being added to capability_levels, so asking leaves the table
    // as the test set it.
    std::uint8_t tk_capability_level(std::uint8_t code) override;
    std::int32_t tk_open_url(std::string_view url) override;
    void tk_present(std::uint64_t request_id, PresentSpec spec, VuroXamlHandle window) override;
    void xaml_dismiss(std::uint64_t request_id) override;
    void tk_share(ShareRequest request) override;
    void tk_set_status_icon(std::optional<StatusIcon> icon) override;
    void tk_set_jump_list(std::vector<JumpListTask> tasks) override;
    void xaml_set_taskbar_progress(std::int32_t state, double fraction) override;
    // Hands out a copy of fonts, so what the caller does to the list leaves the field alone.
    std::vector<std::string> tk_font_families() override;
    std::optional<TextMetrics> tk_measure_text(std::string_view text, std::optional<std::string> font_family,
                                               double size, std::uint16_t weight, std::uint8_t style) override;
    void tk_image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) override;
    void tk_image_cache_drop(std::uint64_t image_id) override;
    std::optional<ImageRecord> tk_image_info(std::uint64_t image_id) override;
    void tk_export_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize> pixel_size) override;
    void tk_render_vector_bitmap(VectorBitmapRequest request) override;
};

}  // namespace vuro
