/*
 * Stands in for a real toolkit by turning host calls into text lines and giving canned answers. A
 * call formats its arguments, passes the line to record, and then returns a field the test set, a
 * fresh handle number or an empty value. Two kinds of work are held back until a test asks for
 * them: posted callables run in run_posted, and frame callbacks run in tick. Native events take
 * the opposite path, from the test through tk_emit_event into the sink the host installed, and
 * leave no line of their own.
 */
#include "vuro/core_fake/fake_backend.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vuro/base/format.hpp"

namespace vuro {

namespace {

// Index 7 prints as n7 in generation 1 and as n7g3 in generation 3, so two ids that share an index
// stay apart in the recorded lines.
std::string node_name(NodeId id) {
    if (id.generation == 1) return fmt::format("n{}", id.index);
    return fmt::format("n{}g{}", id.index, id.generation);
}

std::string number(double value) { return format_f64(value); }

// A doubled brace in the format prints as one literal brace, so the text reads {x, y, width,
// height}.
std::string rect_text(const Rect& rect) {
    return fmt::format("{{{}, {}, {}, {}}}", number(rect.x), number(rect.y), number(rect.width), number(rect.height));
}

// Only the kind and the duration are printed; two animations that differ in anything else give the
// same text.
std::string animation_text(const std::optional<AnimationSpec>& animation) {
    if (!animation) return "none";
    return fmt::format("anim({}, {}ms)", animation->kind, animation->duration_ms);
}

const char* flag(bool on) { return on ? "true" : "false"; }

}  // namespace

// The number itself becomes the handle's value and points at no object, so these handles may be
// compared and printed but not dereferenced. Number 0 gives the null handle.
VuroXamlHandle FakeBackend::handle(std::uintptr_t number) { return reinterpret_cast<VuroXamlHandle>(number); }

std::string FakeBackend::handle_name(VuroXamlHandle handle) {
    return fmt::format("h{}", reinterpret_cast<std::uintptr_t>(handle));
}

std::vector<std::string> FakeBackend::calls_of(std::string_view op) const {
    std::vector<std::string> found;
    // The bracket is part of the prefix so that a shorter name does not match longer ones: asking
    // for tk_set finds nothing, although many operations begin that way.
    const std::string prefix = std::string(op) + "(";
    for (const std::string& line : calls_)
        if (line.starts_with(prefix)) found.push_back(line);
    return found;
}

void FakeBackend::record(std::string line) {
    // The line is stored before the hook runs, so lines caused by the hook come after the call
    // that triggered it.
    calls_.push_back(std::move(line));
    // The hook is taken out of the field before it is called. If it makes recorded calls itself,
    // they re-enter record and find no hook, so it runs once and does not recurse. It also runs
    // before the outer call has returned, so a canned answer that the hook changes can still
    // affect that call's result.
    if (auto hook = std::exchange(during_next_call, nullptr)) hook();
}

// Runs callables in posting order until the queue is empty, including those posted by the
// callables themselves. One that posts itself again each time would keep this loop from ending.
void FakeBackend::run_posted() {
    while (!posted_.empty()) {
        // Moved out and popped before the call, so the queue is consistent if the callable posts
        // more work or runs the queue itself.
        OnceFn<void()> callable = std::move(posted_.front());
        posted_.pop_front();
        callable();
    }
}

// Cancelled requests stay in the list until the next tick, so they have to be skipped here instead
// of taking the list's size.
std::size_t FakeBackend::pending_frames() const {
    return static_cast<std::size_t>(
        std::count_if(frames_.begin(), frames_.end(), [](const auto& frame) { return !frame->cancelled; }));
}

void FakeBackend::tick(double seconds) {
    // The list is swapped for an empty one first. A callback that requests another frame adds it
    // to the new list, where it waits for the next tick and does not disturb this loop.
    std::vector<std::shared_ptr<FrameRequest>> due = std::exchange(frames_, {});
    // Cancellation is checked when a request's turn comes, so an earlier callback can still cancel
    // a later one in the same tick. Taking the callback out before calling it means that
    // cancelling its own request from inside clears an empty field and not the function that is
    // running.
    for (const auto& frame : due)
        if (!frame->cancelled && frame->callback) std::exchange(frame->callback, nullptr)(seconds);
}

void FakeBackend::tk_post_main(OnceFn<void()> callable) {
    record("tk_post_main()");
    // Queued after recording: a callable that the record hook posts gets in ahead of this one.
    posted_.push_back(std::move(callable));
}

// The delay is recorded but not applied. Delayed and immediate callables share one queue, so a 500
// ms post followed by a 10 ms post runs the 500 ms one first.
void FakeBackend::tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) {
    record(fmt::format("tk_post_delayed({})", delay_ms));
    posted_.push_back(std::move(callable));
}

void FakeBackend::tk_set_event_sink(NativeEventSink sink) {
    record("tk_set_event_sink()");
    // A later sink replaces the earlier one; events go to one sink at a time.
    sink_ = std::move(sink);
}

void FakeBackend::tk_emit_event(std::uint64_t packed_node, PieceEvent event) {
    // An event raised before a sink is installed is dropped without a trace.
    if (sink_) (*sink_)(packed_node, std::move(event));
}

VuroXamlHandle FakeBackend::tk_create_element(std::string_view kind, const AnyBox&, NodeId node) {
    // The handle is made before recording because the line ends in its name, as in
    // tk_create_element(bench.leaf, n5) -> h3. A hook that creates another element therefore gets
    // h4.
    VuroXamlHandle made = make_handle();
    record(fmt::format("tk_create_element({}, {}) -> {}", kind, node_name(node), handle_name(made)));
    return made;
}

// Nothing but the line marks the element as gone: its number is not handed out again, and later
// calls on the handle are still recorded.
void FakeBackend::tk_destroy_element(VuroXamlHandle element) {
    record(fmt::format("tk_destroy_element({})", handle_name(element)));
}

void FakeBackend::tk_renderer_destroy_hook(std::string_view kind, VuroXamlHandle element) {
    record(fmt::format("tk_renderer_destroy_hook({}, {})", kind, handle_name(element)));
}

void FakeBackend::tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t native_index) {
    record(fmt::format("tk_attach_child({}, {}, {})", handle_name(parent), handle_name(child), native_index));
}

void FakeBackend::tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) {
    record(fmt::format("tk_detach_child({}, {})", handle_name(parent), handle_name(child)));
}

void FakeBackend::tk_update_props(VuroXamlHandle element, std::string_view kind, AnyBox props,
                                  std::optional<AnimationSpec> animation) {
    // The props are not part of the line, so they are kept here, and stored first so that a record
    // hook can already see them. The nth entry belongs to the nth tk_update_props call;
    // clear_calls empties the lines but not this list.
    updates.push_back(std::move(props));
    record(fmt::format("tk_update_props({}, {}, {})", handle_name(element), kind, animation_text(animation)));
}

void FakeBackend::tk_set_frame(VuroXamlHandle element, Rect frame, std::optional<AnimationSpec> animation) {
    record(fmt::format("tk_set_frame({}, {}, {})", handle_name(element), rect_text(frame), animation_text(animation)));
}

Size FakeBackend::tk_measure_native(VuroXamlHandle element, std::string_view kind, ProposedSize) {
    record(fmt::format("tk_measure_native({}, {})", handle_name(element), kind));
    return {};
}

std::optional<double> FakeBackend::tk_native_baseline(VuroXamlHandle element, std::string_view kind, double width,
                                                      double height) {
    record(fmt::format("tk_native_baseline({}, {}, {}, {})", handle_name(element), kind, number(width), number(height)));
    return std::nullopt;
}

void FakeBackend::tk_set_scroll_extent(VuroXamlHandle element, double width, double height) {
    record(fmt::format("tk_set_scroll_extent({}, {}, {})", handle_name(element), number(width), number(height)));
}

void FakeBackend::tk_set_native_visible(VuroXamlHandle element, std::uint8_t visible) {
    // The value is a one-byte integer, which fmt prints as a number and not as a character.
    record(fmt::format("tk_set_native_visible({}, {})", handle_name(element), visible));
}

NativeState FakeBackend::tk_read_native_props(VuroXamlHandle element) {
    record(fmt::format("tk_read_native_props({})", handle_name(element)));
    // The answer carries the element's own name, so a test can tell which element was read: for h3
    // the entry handle holds h3.
    return NativeState{{{"handle", handle_name(element)}}};
}

// The identifier and the label are the only parts of the semantics that reach the line; a change
// in another field shows up only as one more call.
void FakeBackend::tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) {
    record(fmt::format("tk_apply_semantics({}, {}, {})", handle_name(element), debug_option(semantics.identifier),
                       debug_option(semantics.label)));
}

void FakeBackend::tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) {
    record(fmt::format("tk_enable_gesture({}, {}, {})", handle_name(element), node_name(node), gesture_kind_name(kind)));
}

void FakeBackend::tk_set_focused(VuroXamlHandle element, NodeId node, bool focused) {
    record(fmt::format("tk_set_focused({}, {}, {})", handle_name(element), node_name(node), flag(focused)));
}

void FakeBackend::tk_set_context_menu(VuroXamlHandle element, NodeId node, std::vector<MenuItem> items) {
    record(fmt::format("tk_set_context_menu({}, {}, {} items)", handle_name(element), node_name(node), items.size()));
}

// The key is printed as the raw number it arrives as, not in the n<index> form used for a NodeId.
void FakeBackend::tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key, SharedMenuProvider) {
    record(fmt::format("tk_register_menu_provider({}, {})", handle_name(element), node_key));
}

std::uint32_t FakeBackend::tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarItem> items) {
    record(fmt::format("tk_set_toolbar_items({}, {} items)", handle_name(element), items.size()));
    return toolbar_answer;
}

void FakeBackend::tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) {
    record(fmt::format("tk_update_toolbar_item({}, {})", handle_name(element), update.id));
}

void FakeBackend::tk_scroll_to_rect(VuroXamlHandle element, Rect rect, bool animated) {
    record(fmt::format("tk_scroll_to_rect({}, {}, {})", handle_name(element), rect_text(rect), flag(animated)));
}

// The line holds the number of commands and not their content, so two different drawings of equal
// length record alike.
void FakeBackend::tk_set_canvas_commands(VuroXamlHandle element, std::vector<CanvasCommand> commands,
                                         std::optional<Size> size) {
    record(fmt::format("tk_set_canvas_commands({}, {} commands, {})", handle_name(element), commands.size(),
                       size ? number(size->width) + "x" + number(size->height) : std::string("none")));
}

FrameRequestHandle FakeBackend::tk_request_frame(VuroXamlHandle element, FrameCallback callback) {
    record(fmt::format("tk_request_frame({})", handle_name(element)));
    // The request is shared by the waiting list and the cancel function below, so cancelling after
    // the tick has dropped it from the list still reaches a live object.
    auto request = std::make_shared<FrameRequest>(FrameRequest{std::move(callback), false});
    frames_.push_back(request);
    return FrameRequestHandle([request] {
        request->cancelled = true;
        // Lets go of whatever the callback captured at once, while the request itself may wait in
        // the list until the next tick.
        request->callback = nullptr;
    });
}

void FakeBackend::tk_animate_opacity(VuroXamlHandle element, double opacity, std::optional<AnimationSpec> animation) {
    record(fmt::format("tk_animate_opacity({}, {}, {})", handle_name(element), number(opacity),
                       animation_text(animation)));
}

void FakeBackend::tk_animate_transform(VuroXamlHandle element, NodeTransform, double width, double height,
                                       std::optional<AnimationSpec> animation) {
    record(fmt::format("tk_animate_transform({}, {}, {}, {})", handle_name(element), number(width), number(height),
                       animation_text(animation)));
}

// Without a rebuild the caller gets its own handle back. With one it gets a new handle, which the
// line does not show, and no destroy call is recorded here for the old one.
NativeRebuild FakeBackend::tk_set_selectable(VuroXamlHandle element, bool on) {
    record(fmt::format("tk_set_selectable({}, {})", handle_name(element), flag(on)));
    if (!rebuild_on_selectable) return {false, element};
    return {true, make_handle()};
}

NativeRebuild FakeBackend::tk_set_secure(VuroXamlHandle element, bool on) {
    record(fmt::format("tk_set_secure({}, {})", handle_name(element), flag(on)));
    // Has its own switch, so a test can ask for a rebuild on secure while selectable leaves the
    // element in place.
    if (!rebuild_on_secure) return {false, element};
    return {true, make_handle()};
}

void FakeBackend::tk_set_cursor(VuroXamlHandle element, Cursor) {
    record(fmt::format("tk_set_cursor({})", handle_name(element)));
}

void FakeBackend::tk_track_element(VuroXamlHandle element, bool on) {
    record(fmt::format("tk_track_element({}, {})", handle_name(element), flag(on)));
}

bool FakeBackend::tk_dismiss_tracked_element() {
    record("tk_dismiss_tracked_element()");
    return tracked_element_present;
}

void FakeBackend::tk_set_drag_source(VuroXamlHandle element, DragDataProvider) {
    record(fmt::format("tk_set_drag_source({})", handle_name(element)));
}

void FakeBackend::tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) {
    record(fmt::format("tk_set_drop_target({}, {} types)", handle_name(element), spec.accepted_types.size()));
}

void FakeBackend::tk_list_setup(VuroXamlHandle list, AnyBox) {
    record(fmt::format("tk_list_setup({})", handle_name(list)));
}

void FakeBackend::tk_tree_setup(VuroXamlHandle tree, AnyBox) {
    record(fmt::format("tk_tree_setup({})", handle_name(tree)));
}

bool FakeBackend::tk_is_dark() {
    record("tk_is_dark()");
    return is_dark;
}

bool FakeBackend::tk_reduce_motion() {
    record("tk_reduce_motion()");
    return reduce_motion;
}

void FakeBackend::tk_set_theme(std::uint8_t native_theme) { record(fmt::format("tk_set_theme({})", native_theme)); }

void FakeBackend::tk_set_badge(std::uint8_t kind, std::uint32_t count) {
    record(fmt::format("tk_set_badge({}, {})", kind, count));
}

void FakeBackend::tk_announce(std::string_view text, std::uint8_t priority) {
    record(fmt::format("tk_announce({}, {})", text, priority));
}

void FakeBackend::tk_set_menu_bar(std::vector<MenuItem> items) {
    record(fmt::format("tk_set_menu_bar({} items)", items.size()));
}

std::uint8_t FakeBackend::tk_capability_level(std::uint8_t code) {
    record(fmt::format("tk_capability_level({})", code));
    // Uses find because operator[] would add an entry for each code that is merely asked about.
    const auto found = capability_levels.find(code);
    return found != capability_levels.end() ? found->second : 0;
}

std::int32_t FakeBackend::tk_open_url(std::string_view url) {
    record(fmt::format("tk_open_url({})", url));
    return open_url_status;
}

// The kind is the position, counted from 0, of the alternative held in the spec. Reordering the
// alternatives changes the recorded text, and with it what tests must expect. tk_window_command
// prints its command in the same way.
void FakeBackend::tk_present(std::uint64_t request_id, PresentSpec spec) {
    record(fmt::format("tk_present({}, kind {})", request_id, spec.value.index()));
}

void FakeBackend::tk_share(ShareRequest request) {
    record(fmt::format("tk_share({}, {})", request.title, request.text));
}

void FakeBackend::tk_set_status_icon(std::optional<StatusIcon> icon) {
    // A removed icon prints as none, which is also how an icon with the tooltip none would print.
    record(fmt::format("tk_set_status_icon({})", icon ? icon->tooltip : std::string("none")));
}

void FakeBackend::tk_set_jump_list(std::vector<JumpListTask> tasks) {
    record(fmt::format("tk_set_jump_list({} tasks)", tasks.size()));
}

std::vector<MonitorInfo> FakeBackend::tk_list_monitors() {
    record("tk_list_monitors()");
    return monitors;
}

std::vector<std::string> FakeBackend::tk_font_families() {
    record("tk_font_families()");
    return fonts;
}

// The font family is left out of the line, and the answer is empty whatever the text, so callers
// have to cope without metrics.
std::optional<TextMetrics> FakeBackend::tk_measure_text(std::string_view text, std::optional<std::string>, double size,
                                                        std::uint16_t weight, std::uint8_t style) {
    record(fmt::format("tk_measure_text({}, {}, {}, {})", text, number(size), weight, style));
    return std::nullopt;
}

// Only the size of the data is recorded and the bytes are then dropped, so tk_image_info has no
// answer even for an image that was put here.
void FakeBackend::tk_image_cache_put(std::uint64_t token, std::uint64_t image_id, std::vector<std::uint8_t> bytes) {
    record(fmt::format("tk_image_cache_put({}, {}, {} bytes)", token, image_id, bytes.size()));
}

void FakeBackend::tk_image_cache_drop(std::uint64_t image_id) {
    record(fmt::format("tk_image_cache_drop({})", image_id));
}

std::optional<ImageRecord> FakeBackend::tk_image_info(std::uint64_t image_id) {
    record(fmt::format("tk_image_info({})", image_id));
    return std::nullopt;
}

void FakeBackend::tk_export_bitmap(std::uint64_t token, CanvasDrawing drawing, std::optional<PixelSize>) {
    record(fmt::format("tk_export_bitmap({}, {} commands)", token, drawing.commands.size()));
}

void FakeBackend::tk_render_vector_bitmap(VectorBitmapRequest request) {
    record(fmt::format("tk_render_vector_bitmap({}, {})", request.token, request.image_id));
}

std::optional<VuroXamlHandle> FakeBackend::tk_open_window(NodeId root, const WindowSpec& spec, bool owned) {
    // The failing path returns before a handle is made, so a failed open leaves no gap: if the
    // last handle was h4, the next window that opens is still h5.
    if (open_window_fails) {
        record(fmt::format("tk_open_window({}, {}, {}) -> failed", node_name(root), spec.title, flag(owned)));
        return std::nullopt;
    }
    VuroXamlHandle content = make_handle();
    record(fmt::format("tk_open_window({}, {}, {}) -> {}", node_name(root), spec.title, flag(owned),
                       handle_name(content)));
    return content;
}

void FakeBackend::tk_close_window(VuroXamlHandle content) {
    record(fmt::format("tk_close_window({})", handle_name(content)));
}

void FakeBackend::tk_activate_window(VuroXamlHandle content) {
    record(fmt::format("tk_activate_window({})", handle_name(content)));
}

void FakeBackend::tk_set_window_title(VuroXamlHandle content, std::string_view title) {
    record(fmt::format("tk_set_window_title({}, {})", handle_name(content), title));
}

void FakeBackend::tk_window_command(VuroXamlHandle content, WindowCommand command) {
    record(fmt::format("tk_window_command({}, {})", handle_name(content), command.value.index()));
}

std::optional<Rect> FakeBackend::tk_window_frame(VuroXamlHandle content) {
    record(fmt::format("tk_window_frame({})", handle_name(content)));
    return window_frame;
}

std::expected<std::vector<std::uint8_t>, std::string> FakeBackend::tk_capture_main_window() {
    record("tk_capture_main_window()");
    // Returns a copy, so the same stored result, bytes or error, answers each later capture as
    // well.
    return capture;
}

std::expected<std::vector<std::uint8_t>, std::string> FakeBackend::tk_capture_window_element(VuroXamlHandle content) {
    record(fmt::format("tk_capture_window_element({})", handle_name(content)));
    return capture;
}

std::optional<std::pair<double, double>> FakeBackend::tk_main_window_info() {
    record("tk_main_window_info()");
    return main_window_info;
}

void FakeBackend::xaml_dismiss(std::uint64_t request_id) { record(fmt::format("xaml_dismiss({})", request_id)); }

void FakeBackend::xaml_ensure_shell_window(bool create) {
    record(fmt::format("xaml_ensure_shell_window({})", flag(create)));
}

void FakeBackend::xaml_set_taskbar_progress(std::int32_t state, double fraction) {
    record(fmt::format("xaml_set_taskbar_progress({}, {})", state, number(fraction)));
}

// Records the exit code and returns; the test program keeps running.
void FakeBackend::xaml_post_quit(std::int32_t exit_code) { record(fmt::format("xaml_post_quit({})", exit_code)); }

}  // namespace vuro
