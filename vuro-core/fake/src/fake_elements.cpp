/*
 * Turns element calls into text lines through record and answers them from maps and flags filled
 * beforehand. Handles for new or rebuilt elements come from make_handle. Frame callbacks wait in
 * frames_ until tick runs them, so frame time moves only when tick is called. Because record may
 * run a waiting hook, state changed before it is visible to that hook and state changed after it
 * is not.
 */
#include "vuro/core_fake/fake_elements.hpp"

#include <algorithm>
#include <utility>

#include "fake_format.hpp"

namespace vuro {

using detail::animation_text;
using detail::flag;
using detail::node_name;
using detail::number;
using detail::rect_text;

// Cancelled requests stay queued until the next tick, so they are left out here: three requests
// with one cancelled count as two.
std::size_t FakeElements::pending_frames() const {
    return static_cast<std::size_t>(
        std::count_if(frames_.begin(), frames_.end(), [](const auto& frame) { return !frame->cancelled; }));
}

void FakeElements::tick(double seconds) {
    // Emptying the queue first leaves a frame requested by a running callback for the next tick.
    // Looping over frames_ itself would let that push_back invalidate the iterators.
    std::vector<std::shared_ptr<FrameRequest>> due = std::exchange(frames_, {});
    // The flag is read just before each call, so a callback can cancel a later one in the same
    // tick. Taking the callback out of the request first keeps it alive if it cancels itself while
    // running.
    for (const auto& frame : due)
        if (!frame->cancelled && frame->callback) std::exchange(frame->callback, nullptr)(seconds);
}

VuroXamlHandle FakeElements::tk_create_element(std::string_view kind, const AnyBox& props, NodeId node) {
    // The observer sees the props before this element has a handle, so elements it creates take
    // their handles first.
    if (create_observer) create_observer(kind, props, node);
    VuroXamlHandle made = make_handle();
    record(fmt::format("tk_create_element({}, {}) -> {}", kind, node_name(node), handle_name(made)));
    return made;
}

void FakeElements::tk_destroy_element(VuroXamlHandle element) {
    record(fmt::format("tk_destroy_element({})", handle_name(element)));
}

void FakeElements::tk_renderer_destroy_hook(std::string_view kind, VuroXamlHandle element) {
    record(fmt::format("tk_renderer_destroy_hook({}, {})", kind, handle_name(element)));
}

void FakeElements::tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t native_index) {
    record(fmt::format("tk_attach_child({}, {}, {})", handle_name(parent), handle_name(child), native_index));
}

void FakeElements::tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) {
    record(fmt::format("tk_detach_child({}, {})", handle_name(parent), handle_name(child)));
}

void FakeElements::tk_update_props(VuroXamlHandle element, std::string_view kind, AnyBox props,
                                   std::optional<AnimationSpec> animation) {
    // Kept even when quiet, and stored before the line so that a hook run by record already finds
    // these props.
    updates.push_back(std::move(props));
    record(fmt::format("tk_update_props({}, {}, {})", handle_name(element), kind, animation_text(animation)));
}

void FakeElements::tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec> animation) {
    // Quiet skips the whole record call, not just the line, so a waiting hook is not used up here.
    if (!quiet)
        record(
            fmt::format("tk_set_frame({}, {}, {})", handle_name(element), rect_text(frame), animation_text(animation)));
}

Size FakeElements::tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize) {
    if (!quiet) record(fmt::format("tk_measure_native({}, {})", handle_name(element), kind));
    // A size set for this one handle wins over the size for its kind, and with neither the result
    // is a default Size. If h3 has 40 by 20 and its kind has 100 by 30, h3 measures 40 by 20,
    // whatever size was proposed.
    if (const auto size = handle_sizes.find(reinterpret_cast<std::uintptr_t>(element)); size != handle_sizes.end())
        return size->second;
    if (const auto size = kind_sizes.find(kind); size != kind_sizes.end()) return size->second;
    return {};
}

std::optional<double> FakeElements::tk_native_baseline(VuroXamlHandle element, std::string_view kind, double width,
                                                       double height) {
    record(
        fmt::format("tk_native_baseline({}, {}, {}, {})", handle_name(element), kind, number(width), number(height)));
    if (const auto line = kind_baselines.find(kind); line != kind_baselines.end()) return line->second;
    return std::nullopt;
}

void FakeElements::tk_set_scroll_extent(VuroXamlHandle element, double width, double height) {
    record(fmt::format("tk_set_scroll_extent({}, {}, {})", handle_name(element), number(width), number(height)));
}

void FakeElements::tk_set_native_visible(VuroXamlHandle element, std::uint8_t visible) {
    record(fmt::format("tk_set_native_visible({}, {})", handle_name(element), visible));
}

NativeState FakeElements::tk_read_native_props(VuroXamlHandle element) {
    record(fmt::format("tk_read_native_props({})", handle_name(element)));
    if (const auto set = native_props.find(reinterpret_cast<std::uintptr_t>(element)); set != native_props.end()) {
        return set->second;
    }
    // With no props set, the answer holds a single entry that names the element, such as handle
    // with h4.
    return NativeState{{{"handle", handle_name(element)}}};
}

void FakeElements::tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) {
    record(fmt::format("tk_scroll_to_rect({}, {}, {})", handle_name(element), rect_text(rect), flag(animated)));
}

void FakeElements::tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                          std::optional<Size> size) {
    record(fmt::format("tk_set_canvas_commands({}, {} commands, {})", handle_name(element), commands.size(),
                       size ? number(size->width) + "x" + number(size->height) : std::string("none")));
}

FrameRequestHandle FakeElements::tk_request_frame(VuroXamlHandle element, FrameCallback callback) {
    record(fmt::format("tk_request_frame({})", handle_name(element)));
    // The queue and the returned handle share this request, so cancelling still reaches it after
    // tick has taken it out of frames_. Cancelling also drops the callback and what it captured.
    auto request = std::make_shared<FrameRequest>(FrameRequest{std::move(callback), false});
    frames_.push_back(request);
    return FrameRequestHandle([request] {
        request->cancelled = true;
        request->callback = nullptr;
    });
}

void FakeElements::tk_animate_opacity(VuroXamlHandle element, double opacity, std::optional<AnimationSpec> animation) {
    record(fmt::format("tk_animate_opacity({}, {}, {})", handle_name(element), number(opacity),
                       animation_text(animation)));
}

void FakeElements::tk_animate_transform(VuroXamlHandle element, NodeTransform, double width, double height,
                                        std::optional<AnimationSpec> animation) {
    record(fmt::format("tk_animate_transform({}, {}, {}, {})", handle_name(element), number(width), number(height),
                       animation_text(animation)));
}

NativeRebuild FakeElements::tk_set_selectable(VuroXamlHandle element, bool on) {
    record(fmt::format("tk_set_selectable({}, {})", handle_name(element), flag(on)));
    if (!rebuild_on_selectable) return {false, element};
    // The fresh handle appears only in the answer; the recorded line names the old one.
    return {true, make_handle()};
}

NativeRebuild FakeElements::tk_set_secure(VuroXamlHandle element, bool on) {
    record(fmt::format("tk_set_secure({}, {})", handle_name(element), flag(on)));
    if (!rebuild_on_secure) return {false, element};
    return {true, make_handle()};
}

void FakeElements::tk_set_cursor(VuroXamlHandle element, Cursor) {
    record(fmt::format("tk_set_cursor({})", handle_name(element)));
}

}  // namespace vuro
