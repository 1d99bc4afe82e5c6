// The recording backend's elements: a native element measures the fixed size
// set for its handle, else for its kind, else (0, 0), whatever is proposed;
// frame requests wait for a tick; selectable and secure rebuild only when a
// test asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vuro/core/backend/elements.hpp"
#include "vuro/core_fake/recorder.hpp"

namespace vuro {

class FakeElements : public virtual TkElements, public virtual FakeRecorder {
public:
    bool rebuild_on_selectable = false;
    bool rebuild_on_secure = false;
    std::map<std::string, Size, std::less<>> kind_sizes;
    std::map<std::uintptr_t, Size> handle_sizes;  // by handle number
    std::map<std::string, double, std::less<>> kind_baselines;
    // What tk_read_native_props answers for a handle; others name their handle.
    std::map<std::uintptr_t, NativeState> native_props;  // by handle number
    // The props values handed to tk_update_props, in call order.
    std::vector<AnyBox> updates;
    // Sees the creation props of every element (they are only lent).
    SharedFn<void(std::string_view, const AnyBox&, NodeId)> create_observer;

    // Frame requests still waiting for a tick; `tick` fires them all.
    std::size_t pending_frames() const;
    void tick(double seconds);

    VuroXamlHandle tk_create_element(std::string_view kind, const AnyBox& props, NodeId node) override;
    void tk_destroy_element(VuroXamlHandle element) override;
    void tk_renderer_destroy_hook(std::string_view kind, VuroXamlHandle element) override;
    void tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t native_index) override;
    void tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) override;
    void tk_update_props(VuroXamlHandle element, std::string_view kind, AnyBox props,
                         std::optional<AnimationSpec> animation) override;
    void tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec> animation) override;
    Size tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize proposal) override;
    std::optional<double> tk_native_baseline(VuroXamlHandle element, std::string_view kind, double width,
                                             double height) override;
    void tk_set_scroll_extent(VuroXamlHandle element, double width, double height) override;
    void tk_set_native_visible(VuroXamlHandle element, std::uint8_t visible) override;
    NativeState tk_read_native_props(VuroXamlHandle element) override;
    void tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) override;
    void tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                std::optional<Size> size) override;
    FrameRequestHandle tk_request_frame(VuroXamlHandle element, FrameCallback callback) override;
    void tk_animate_opacity(VuroXamlHandle element, double opacity, std::optional<AnimationSpec> animation) override;
    void tk_animate_transform(VuroXamlHandle element, NodeTransform transform, double width, double height,
                              std::optional<AnimationSpec> animation) override;
    NativeRebuild tk_set_selectable(VuroXamlHandle element, bool on) override;
    NativeRebuild tk_set_secure(VuroXamlHandle element, bool on) override;
    void tk_set_cursor(VuroXamlHandle element, Cursor cursor) override;

private:
    struct FrameRequest {
        FrameCallback callback;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<FrameRequest>> frames_;
};

}  // namespace vuro
