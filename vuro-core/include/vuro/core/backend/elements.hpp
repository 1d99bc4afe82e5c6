// The toolkit backend's native elements: creation, nesting, properties,
// frames and measuring, drawing and the visual effects of one element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vuro/base/type_key.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/spec/canvas.hpp"

namespace vuro {

// The answer of a property change that may replace the native element.
struct NativeRebuild {
    // Test this before using `element`; while it is false, the handle passed to the call is still
    // the one to use.
    bool rebuilt = false;
    VuroXamlHandle element = nullptr;  // the new element when rebuilt
};

class TkElements {
public:
    // The props are only borrowed here, while tk_update_props takes its box by value, so a caller
    // there can move it in.
    virtual VuroXamlHandle tk_create_element(std::string_view kind, const AnyBox& props, NodeId node) = 0;
    virtual void tk_destroy_element(VuroXamlHandle element) = 0;
    virtual void tk_renderer_destroy_hook(std::string_view kind, VuroXamlHandle element) = 0;
    virtual void tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t native_index) = 0;
    virtual void tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) = 0;
    // Two values of `animation` mean an immediate change: none, and a spec whose duration_ms is 0.
    // That is the default, so passing AnimationSpec{} sets the properties at once just as
    // std::nullopt does.
    virtual void tk_update_props(VuroXamlHandle element, std::string_view kind, AnyBox props,
                                 std::optional<AnimationSpec> animation) = 0;
    virtual void tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec> animation) = 0;
    virtual Size tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize proposal) = 0;
    // None means the element has no baseline, which is not the same as a baseline of 0.
    virtual std::optional<double> tk_native_baseline(VuroXamlHandle element, std::string_view kind, double width,
                                                     double height) = 0;
    virtual void tk_set_scroll_extent(VuroXamlHandle element, double width, double height) = 0;
    virtual void tk_set_native_visible(VuroXamlHandle element, std::uint8_t visible) = 0;
    virtual NativeState tk_read_native_props(VuroXamlHandle element) = 0;
    virtual void tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) = 0;
    virtual void tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                        std::optional<Size> size) = 0;
    // The callback is one-shot, so drawing that continues over several frames needs a new request
    // for each of them.
    virtual FrameRequestHandle tk_request_frame(VuroXamlHandle element, FrameCallback callback) = 0;
    virtual void tk_animate_opacity(VuroXamlHandle element, double opacity, std::optional<AnimationSpec> animation) = 0;
    virtual void tk_animate_transform(VuroXamlHandle element, NodeTransform transform, double width, double height,
                                      std::optional<AnimationSpec> animation) = 0;
    // The change may replace the native element, so the answer must not be dropped: when `rebuilt`
    // is set, later calls have to use the returned handle.
    virtual NativeRebuild tk_set_selectable(VuroXamlHandle element, bool on) = 0;
    virtual NativeRebuild tk_set_secure(VuroXamlHandle element, bool on) = 0;
    virtual void tk_set_cursor(VuroXamlHandle element, Cursor cursor) = 0;

protected:
    // Protected and not virtual: deleting through a TkElements pointer does not compile, so
    // whoever owns the concrete backend destroys it by its own type.
    ~TkElements() = default;
};

}  // namespace vuro
