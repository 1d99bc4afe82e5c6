// The native tree host's platform facet: forwards to the backend, and the
// fixed answers this platform gives to the questions it has no use for. It
// keeps no state; of the node table it reads only the native view of the
// window a presentation stands over.
#pragma once

#include "vuro/core/backend/platform.hpp"
#include "vuro/core/host/platform.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

// Answers the tree's platform questions, such as theme, colours, presentations, sharing, images
// and text measurement, for the native host. It holds two non-owning links, the backend's
// TkPlatform and a read-only node table, so both must outlive it; NativeTreeHost keeps a backend
// and a table in a base that is built before its facets and destroyed after them. Inheriting
// TreePlatform virtually lets these overrides serve a host that reaches the same interface along
// another virtual path.
class NativePlatform : public virtual TreePlatform {
public:
    // Without a table `table_` stays null, and a window's node cannot be resolved to its native
    // view.
    explicit NativePlatform(TkPlatform& platform, const NodeTable* table = nullptr)
        : platform_(platform), table_(table) {}

    // Three outcomes: an empty result means no answer is known, which is not the same as false.
    std::optional<bool> system_dark_mode() override;
    Color system_color(std::uint8_t role) override;
    bool reduce_motion() override;
    void set_theme(ThemeChoice theme) override;
    void set_layout_direction(bool right_to_left) override;
    std::uint8_t capability_level(std::uint8_t code) override;
    std::uint8_t capability_level_33() override;
    bool supports_lifecycle_event(std::uint8_t kind) override;

    // `request_id` is the key that dismiss_presentation takes later, so presentations open
    // together need different ids. An empty `window` names no window to stand over.
    void present(std::uint64_t request_id, PresentSpec spec, std::optional<NodeId> window) override;
    void dismiss_presentation(std::uint64_t request_id) override;
    std::int32_t open_url_external(std::string_view url) override;
    void share(std::optional<NodeId> anchor, ShareRequest request) override;
    std::uint8_t share_availability() override;
    void request_with_callback(OnceFn<void(std::optional<std::string>)> callback) override;

    void set_badge(AppBadge badge) override;
    void set_status_icon(std::optional<StatusIcon> icon) override;
    void set_taskbar_progress(TaskbarProgress progress) override;
    void set_jump_list(std::vector<JumpListTask> tasks) override;

    std::vector<std::string> font_families() override;
    std::optional<TextMetrics> measure_text(std::string_view text, std::optional<std::string> font_family, double size,
                                            std::uint16_t weight, std::uint8_t style) override;
    // Later calls find the image by `image_id`; neither image_cache_drop nor image_info_of accepts
    // the `token`.
    void image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) override;
    void image_cache_drop(std::uint64_t image_id) override;
    std::optional<ImageRecord> image_info_of(std::uint64_t image_id) override;
    void export_canvas_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize> pixel_size) override;
    void render_vector_bitmap(VectorBitmapRequest request) override;

    std::optional<std::uint64_t> reserved_optional_query() override;
    std::vector<std::uint8_t> reserved_bytes_query() override;
    bool reserved_true_query() override;
    bool reserved_false_query() override;
    std::optional<std::string> reserved_text_query() override;
    void reserved_noop_1() override;
    void reserved_noop_2() override;
    void reserved_noop_3() override;
    void reserved_noop_4() override;
    void reserved_noop_5() override;
    void reserved_noop_6() override;

private:
    TkPlatform& platform_;
    // Pointer to const: this facet can look nodes up but cannot change them.
    const NodeTable* table_;
};

}  // namespace vuro
