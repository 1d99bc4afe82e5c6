/*
 * Turns toolkit requests into calls on native XAML elements: placing them in the tree, measuring,
 * framing, wiring up input, drawing, reading state back and destroying them. Attach and detach try
 * the navigation records first, then panes, then an ordinary child list, so both directions settle
 * on the same holder. Frame callbacks wait in a table under a key, and the native tick carries
 * only that key and posts the real call to a later turn. That table and the set of hidden secure
 * fields are thread-local. Releasing an element ends its bindings and records before the native
 * object goes, and its handle must not be used afterwards.
 */
#include "vuro/toolkit/element_operations.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <unordered_set>

#include "vuro/base/log.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/spec/image_header.hpp"
#include "vuro/spec/piece_kind.hpp"
#include "vuro/toolkit/drop_target.hpp"
#include "vuro/toolkit/list_binding.hpp"
#include "vuro/toolkit/list_native.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/native_registry.hpp"
#include "vuro/toolkit/nav_records.hpp"
#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/toolkit/text_area.hpp"
#include "vuro/toolkit/toolkit_operations.hpp"
#include "vuro/toolkit/tree_binding.hpp"
#include "vuro/toolkit/tree_native.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {
namespace {

// The pane host of an inspector holding the child, for the inspectors that
// have the child as one of their panes.
std::optional<VuroXamlHandle> pane_host(VuroXamlHandle parent, VuroXamlHandle child) {
    return tk_pane_host(parent, child);
}

// Children of a scrolling parent live in its scroll host, those of any other parent in the parent
// itself. Attach and detach both go through here, so a child is removed from where it was
// inserted.
VuroXamlHandle content_host(VuroXamlHandle parent) { return tk_scroll_host(parent).value_or(parent); }

// A side left at -1 is not fixed by the caller. The label case uses this twice: first with both
// sides open, then with only the width given.
Size native_size(VuroXamlHandle element, double width = -1, double height = -1) {
    Size size;
    vuro_xaml_measure(element, width, height, &size.width, &size.height);
    return size;
}

// Frame callbacks waiting for their tick, by key.
struct FrameTable {
    // Keys start at 1 and count up, so a key is not reused for a later request and a late tick
    // cannot pick up another request's callback.
    std::uint64_t next_key = 1;
    std::unordered_map<std::uint64_t, FrameCallback> waiting;
};
struct FramesTag {};
using Frames = ThreadLocal<std::unique_ptr<RefCell<FrameTable>>, FramesTag>;

// Nodes whose secure field could not hide its characters and is hidden.
struct HiddenFieldsTag {};
using HiddenFields = ThreadLocal<std::unordered_set<PackedNode>, HiddenFieldsTag>;

// Keyed by node, not by handle, because tk_set_secure may replace the native field while the node
// stays the same.
std::unordered_set<PackedNode>& hidden_insecure_fields() { return HiddenFields::get(); }

// The table is created on a thread's first use, so callers never meet an empty slot.
RefCell<FrameTable>& frames() {
    auto& slot = Frames::get();
    if (!slot) slot = std::make_unique<RefCell<FrameTable>>();
    return *slot;
}

// Whoever takes the callback first owns it: a second call with the same key gets nothing, so a
// tick and a cancel cannot both act on it. The borrow ends on return, before the callback runs,
// which lets a callback request its next frame without meeting a table that is still borrowed.
std::optional<FrameCallback> take_frame(std::uint64_t key) {
    auto table = frames().borrow_mut();
    auto it = table->waiting.find(key);
    if (it == table->waiting.end()) return std::nullopt;
    FrameCallback callback = std::move(it->second);
    table->waiting.erase(it);
    return callback;
}

// Runs the callback on a posted turn, never inside the rendering tick.
void on_frame(VuroCtx key, double seconds) noexcept {
    native_event_guard_void([&] {
        tk_post([key, seconds] {
            // The key is looked up in the posted turn, not in the tick, so a cancel that lands
            // between the two still stops the callback.
            if (auto callback = take_frame(key)) (*callback)(seconds);
        });
    });
}

// Packs the texts into one string with 0x1f between neighbours, so "a" and "b" become a, 0x1f, b.
// An empty list gives an empty string.
std::string join_texts(const std::vector<std::string>& texts) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) joined += '\x1f';
        joined += tk_c_text(texts[i]);
    }
    return joined;
}

// Takes ownership of a string allocated on the native side: it is copied, then freed, so each
// pointer may be passed here only once. Null gives an empty string.
std::string owned_text(char* text) {
    if (text == nullptr) return {};
    std::string copy = tk_native_text(text);
    std::free(text);
    return copy;
}

std::string tri_state(std::int32_t value) { return value < 0 ? "unknown" : value == 0 ? "false" : "true"; }

std::string number_text(double value) { return fmt::format("{}", value); }

}  // namespace

void tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t position) {
    // The view already holds it (its pane content or its page).
    if (tk_nav_managed(child) && tk_nav_content_token(parent)) return;
    // Navigation gets the first say, because a child it accepts must not also be inserted as a
    // plain child further down.
    const NavPageOutcome pushed = tk_nav_push_page(parent, child, position);
    if (pushed.kind == NavPageOutcome::Kind::Appended) {
        // The page learns its size once the host has laid it out.
        tk_post([parent, child, host = pushed.content_host] {
            // This runs on a later turn, when the page or its view may already be gone, so both
            // are looked up again before the host is measured.
            auto node = tk_nav_page_node(child);
            if (!node || !tk_nav_content_token(parent)) return;
            double width = 0;
            double height = 0;
            vuro_xaml_element_size(host, &width, &height);
            tk_emit_event(*node, PieceEvent::Resized{width, height});
        });
        // A stacked page can change which page is on top, a paged one which page is visible. With
        // neither flag set there is nothing to refresh.
        if (pushed.stacked)
            tk_nav_show_top(parent);
        else if (pushed.paged)
            tk_nav_apply_page_visibility(parent);
        return;
    }
    // The view took the child as its content, so no page refresh or size event follows from here.
    if (pushed.kind == NavPageOutcome::Kind::Content) return;
    if (tk_pane_add(parent, child)) {
        double width = 0;
        double height = 0;
        vuro_xaml_element_size(child, &width, &height);
        auto node = tk_pane_slot_node(child);
        // A pane that has not been laid out yet still measures zero, and such a size is not
        // reported to the node.
        if (width > 0 && height > 0 && node) tk_emit_event(*node, PieceEvent::Resized{width, height});
        return;
    }
    // At its place among its siblings, so that the Tab order and what a screen reader reads follow the tree.
    vuro_xaml_insert_child(content_host(parent), child, tk_clamp_i32(double(position)));
}

// Mirrors tk_attach_child. Removing a page runs the same refresh as adding one, so the view does
// not go on showing the page that left.
void tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child) {
    const NavPageOutcome removed = tk_nav_remove_page(parent, child);
    if (removed.kind != NavPageOutcome::Kind::NotNav) {
        if (removed.stacked)
            tk_nav_show_top(parent);
        else if (removed.paged)
            tk_nav_apply_page_visibility(parent);
        return;
    }
    // A pane child is held by its pane's host, not by the inspector, so that host is preferred.
    // Otherwise it is the host attach inserted into.
    VuroXamlHandle host = pane_host(parent, child).value_or(content_host(parent));
    vuro_xaml_remove_child(host, child);
}

// Returns the size an element wants for the space on offer, where a side without a value is left
// open. Built-in kinds are answered first, then registered renderers, then a general rule based on
// the natural size.
Size tk_measure_element(VuroXamlHandle element, std::string_view kind, ProposedSize proposal) {
    const auto& w = proposal.width;
    const auto& h = proposal.height;
    if (kind == "vuro.list") return {w.value_or(0), tk_list_measure_height(element, h)};
    if (kind == "vuro.label") {
        Size natural = native_size(element);
        // Only a label wider than the offer is measured again, with the width fixed so that the
        // text wraps. A natural 200.4 by 18.2 with no width offered gives 201 by 19; offered 120,
        // it gives 120 by the wrapped height. Rounding up keeps the reported size from being
        // smaller than the text.
        if (w && natural.width > *w) {
            Size wrapped = native_size(element, *w, -1);
            return {std::ceil(*w), std::ceil(wrapped.height)};
        }
        return {std::ceil(natural.width), std::ceil(natural.height)};
    }
    if (kind == "vuro.button") {
        Size natural = native_size(element);
        return {std::ceil(natural.width), std::ceil(natural.height)};
    }
    // A slider takes the width it is offered, or 180 when that is open, and is at least 24 high
    // however small its natural height.
    if (kind == "vuro.slider") return {w.value_or(180), std::max(native_size(element).height, 24.0)};
    if (kind == "vuro.picker") {
        auto [width, height] = tk_measure_min_control(element);
        return {width, height};
    }
    if (kind == "vuro.divider") return {w.value_or(0), 1};
    // A drawing fits the size it is offered: rounded up, an outline laid over
    // a card of a fractional size came out a unit larger than the card, which
    // cut off its far edges.
    if (kind == "vuro.canvas") {
        const Size natural = native_size(element);
        return {w.value_or(std::ceil(natural.width)), h.value_or(std::ceil(natural.height))};
    }
    if (kind == "vuro.nav_menu") {
        // A menu inside a navigation view takes no room of its own.
        if (tk_navmenu_host(element)) return {0, 0};
        const auto [items, headers] = tk_navlist_get(element);
        // The height comes from the row counts: 5 items and 1 header give 5 * 32 + 40 + 8 = 208,
        // unless a height is offered.
        return {w.value_or(220), h.value_or(double(items) * 32 + double(headers) * 40 + 8)};
    }
    if (kind == "vuro.progress") {
        Size natural = native_size(element);
        if (vuro_xaml_probe_interface(element) == 1) {
            // Comparisons with NaN are false, so a NaN height would make the maximum below
            // unreliable; it counts as 0 instead. The result is a square of at least 20, so a
            // natural width of 16 with a NaN height gives 20 by 20.
            const double height = std::isnan(natural.height) ? 0 : natural.height;
            const double side = std::max({natural.width, height, 20.0});
            return {side, side};
        }
        return {w.value_or(std::max(natural.width, 20.0)), std::max(natural.height, 6.0)};
    }
    if (kind == "vuro.text_area") return tk_text_area_measure(element, proposal);
    if (kind == "vuro.text_field") return {w.value_or(180), std::max(native_size(element).height, 28.0)};
    // Reached only for kinds not handled above, so a renderer registered under a built-in name is
    // not asked to measure. It is given the offered width but not the offered height.
    if (auto renderer = tk_renderer_find(kind); renderer && renderer->measure) {
        auto [width, height] = renderer->measure(element, w);
        return {width, height};
    }
    Size natural = native_size(element);
    // An offered side wins over the natural one, and both are rounded up: 50.2 offered becomes 51.
    return {std::ceil(w.value_or(natural.width)), std::ceil(h.value_or(natural.height))};
}

// No value means either that the kind has no baseline or that the native side answered with a
// negative number.
std::optional<double> tk_baseline(VuroXamlHandle element, std::string_view kind, double height) {
    if (!spec_kind_has_baseline(kind)) return std::nullopt;
    const double baseline = vuro_xaml_baseline(element, height);
    if (baseline < 0) return std::nullopt;
    return baseline;
}

void tk_set_element_size(VuroXamlHandle element, double width, double height) {
    // The size goes to the scroll host, which holds the children, and not to the element. An
    // element without a scroll host is left as it is.
    if (auto host = tk_scroll_host(element)) vuro_xaml_set_size(*host, tk_clamp_i32(width), tk_clamp_i32(height));
}

void tk_place_element(VuroXamlHandle element, Rect frame) {
    // A navigation view lays out its own page and pane content; a frame from here would fight it.
    if (!tk_nav_managed(element))
        vuro_xaml_set_frame(element, tk_clamp_i32(frame.x), tk_clamp_i32(frame.y), tk_clamp_i32(frame.width),
                            tk_clamp_i32(frame.height));
    // The list is told its size even when the navigation view owns the frame, and it gets the
    // unclamped values.
    tk_list_set_frame(element, frame.width, frame.height);
}

// Takes down everything attached to the element, also for kinds that own a tree, a list or a
// window. Each step is keyed by the handle, so the element itself is destroyed last.
void tk_release_element(VuroXamlHandle element) {
    if (tree_binding_node(element)) tk_tree_destroy(element);
    if (tk_is_tracked(element)) {
        tk_track_set(element, false);
        vuro_xaml_track_element(element, 0);
    }
    if (auto window = tk_secondary_window_remove(element)) vuro_xaml_window_destroy(window->window);
    if (tk_main_root_forget(element)) vuro_xaml_destroy_window();
    // Looked up before tk_element_forget clears the element's records, because the handle is still
    // needed for the destroy further down.
    const std::optional<VuroXamlHandle> scroll_host = tk_scroll_host(element);
    tk_layers_remove(element);
    tk_element_forget(element);
    // Forgetting the navigation records hands back the content element they held, if there was
    // one, and destroying it falls to this function.
    const std::optional<VuroXamlHandle> nav_content = tk_nav_element_forget(element);
    if (scroll_host && *scroll_host != nullptr) vuro_xaml_destroy(*scroll_host);
    if (nav_content) vuro_xaml_destroy(*nav_content);
    if (list_binding_node(element)) tk_list_destroy(element);
    tk_drop_target_remove(element);
    tk_drag_source_remove(element);
    tk_forget_native_handle(element);
    vuro_xaml_destroy(element);
}

std::int32_t tk_native_gesture(VuroXamlHandle element, GestureKind kind) {
    switch (kind) {
        case GestureKind::Tap: return 0;
        case GestureKind::LongPress: return 1;
        case GestureKind::Drag: return 2;
        case GestureKind::Hover: return 3;
        case GestureKind::Pinch: return 4;
        case GestureKind::Rotate: return 7;
        // The code for a pan depends on whether the element has a scroll host at the time of the
        // call: 5 with one, 6 without.
        case GestureKind::Pan: return tk_scroll_host(element) ? 5 : 6;
    }
    // Only a value outside the listed kinds gets here, and it is treated as a long press.
    return 1;
}

void tk_enable_gesture(VuroXamlHandle element, PackedNode node, GestureKind kind) {
    const std::int32_t code = tk_native_gesture(element, kind);
    const std::vector<std::int32_t> enabled = tk_gesture_codes(element);
    // Enabling a kind twice is harmless: a code already recorded is not registered again, so one
    // gesture does not reach tk_on_gesture through two registrations. The recorded codes also let
    // tk_set_secure repeat the setup on a replacement field.
    if (std::ranges::find(enabled, code) != enabled.end()) return;
    tk_gesture_code_add(element, code);
    vuro_xaml_enable_gesture(element, node, code, &tk_on_gesture);
}

std::int32_t tk_cursor_code(const Cursor& cursor) {
    // The index is the cursor's number and the entry its native code, so the order must not
    // change. Number 5 gives 10 and number 18 gives 17; a number past the 25 entries falls back to
    // 0.
    static constexpr std::array<std::int32_t, 25> kNamed{0, 12, 2, 2, 4, 10, 12, 12, 11, 3, 13, 14, 1,
                                                         1, 1,  4, 1, 1, 17, 9,  8,  7,  6, 8,  9};
    return std::visit(Overloaded{
                          [](std::uint8_t named) { return named < kNamed.size() ? kNamed[named] : 0; },
                          [](const std::string& name) {
                              // Names are matched exactly, including case. Codes 15, 5 and 16 do
                              // not occur in the table, so they can be reached only by name.
                              if (name == "pin") return 15;
                              if (name == "uparrow") return 5;
                              if (name == "person") return 16;
                              if (name == "appstarting") return 13;
                              return 0;
                          },
                      },
                      cursor.value);
}

void tk_set_semantics(VuroXamlHandle element, const Semantics& semantics) {
    // A missing identifier leaves the earlier one in place. A missing label, hint or value is
    // instead written below as an empty string, which replaces what was there.
    if (semantics.identifier) vuro_xaml_set_automation_id(element, tk_c_text(*semantics.identifier).c_str());
    const std::int32_t role = semantics.role >= 1 && semantics.role <= 15 ? semantics.role : 0;
    // The detail has meaning only for role 5, which tk_read_native_state reports as a heading
    // level. Other roles send 0.
    const std::int32_t detail = role == 5 ? semantics.role_detail : 0;
    const std::int32_t hidden = semantics.first_flag ? 1 : semantics.second_flag ? 1 : 0;
    vuro_xaml_set_accessibility(element, tk_c_text(semantics.label.value_or("")).c_str(),
                                tk_c_text(semantics.hint.value_or("")).c_str(),
                                tk_c_text(semantics.value.value_or("")).c_str(), role, detail, hidden);
    if (semantics.tri_state != kTriStateUnset) vuro_xaml_set_accessible_state(element, semantics.tri_state);
}

FrameRequestHandle tk_request_frame(FrameCallback callback) {
    std::uint64_t key = 0;
    {
        auto table = frames().borrow_mut();
        key = table->next_key++;
        // The callback is stored before the native request is made, so that the tick can find it.
        // The block ends the borrow first, so nothing the native call sets off meets a borrowed
        // table.
        table->waiting.emplace(key, std::move(callback));
    }
    vuro_xaml_request_frame(key, &on_frame);
    return FrameRequestHandle([key] {
        // Once the callback has run its entry is gone, so a late cancel does nothing and the
        // native side is not asked to cancel it.
        if (take_frame(key)) vuro_xaml_cancel_frame(key);
    });
}

// Switches a text field between plain and hidden characters. A returned handle means the native
// field was replaced and the old one already released, so the caller must move to the new one. No
// value means the field is unknown or was kept.
std::optional<VuroXamlHandle> tk_set_secure(VuroXamlHandle field, bool secure) {
    auto node = tk_field_node(field);
    if (!node) return std::nullopt;
    VuroXamlHandle fresh = vuro_xaml_field_set_secure(field, secure, *node, &tk_on_field_text, &tk_on_focus);
    VuroXamlHandle shown = fresh != nullptr ? fresh : field;
    // Fails closed: a field that should hide its characters but cannot is
    // hidden whole until it is no longer secure.
    const bool exposed = secure && vuro_xaml_field_is_secure(shown) == 0;
    if (exposed) {
        log_error(kToolkitLogTarget,
                  "vuro-toolkit-winui: a secure text field could not be rebuilt as a PasswordBox; it is hidden "
                  "instead");
        vuro_xaml_set_visible(shown, 0);
    } else if (hidden_insecure_fields().erase(*node) != 0) {
        // Erase reports whether this function had hidden the field for its node. A field hidden
        // for some other reason is not made visible here.
        vuro_xaml_set_visible(shown, 1);
    }
    if (exposed) hidden_insecure_fields().insert(*node);
    if (fresh == nullptr) return std::nullopt;
    // The replacement starts without the old field's setup, so its node, gestures, loaded callback
    // and transfer handlers are carried over. All of this comes before the release, which drops
    // the old field's records.
    tk_field_insert(fresh, *node);
    for (std::int32_t code : tk_gesture_codes(field)) {
        tk_gesture_code_add(fresh, code);
        vuro_xaml_enable_gesture(fresh, *node, code, &tk_on_gesture);
    }
    vuro_xaml_on_control_loaded(fresh, *node, &tk_on_control_loaded);
    tk_move_transfer_handlers(field, fresh);
    tk_release_element(field);
    return fresh;
}

void tk_set_canvas_commands(VuroXamlHandle canvas, const std::vector<CanvasCommand>& commands) {
    const EncodedCanvas encoded = spec_canvas_encode(commands);
    const std::string texts = join_texts(encoded.texts);
    // The length passed is the number of entries in ops, not their size in bytes.
    vuro_xaml_canvas_set_script(canvas, encoded.ops.data(), tk_clamp_i32(double(encoded.ops.size())), texts.c_str());
}

// The result is an error: no value means the bitmap was rendered, and otherwise the text holds the
// nonzero status. Fractional sides are rounded up, so 10.2 asks for 11 and the edge is not cut
// off.
std::optional<std::string> tk_render_offscreen(std::uint64_t image_id, const std::vector<CanvasCommand>& commands,
                                               double width, double height, double scale) {
    const EncodedCanvas encoded = spec_canvas_encode(commands);
    const std::string texts = join_texts(encoded.texts);
    const std::int32_t status = vuro_xaml_canvas_render_bitmap(
        image_id, encoded.ops.data(), tk_clamp_i32(double(encoded.ops.size())), texts.c_str(),
        tk_clamp_i32(std::ceil(width)), tk_clamp_i32(std::ceil(height)), scale);
    if (status != 0) return std::to_string(status);
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> tk_export_image(std::uint64_t image_id, std::optional<PixelSize> size) {
    std::int32_t length = 0;
    // Sides above 0x7FFFFFFF are capped, since the cast to a signed number would otherwise turn
    // them negative. Without a size both sides are passed as 0.
    const auto side = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF)); };
    std::uint8_t* bytes =
        vuro_xaml_export_bitmap(image_id, size ? side(size->width) : 0, size ? side(size->height) : 0, &length);
    if (bytes == nullptr) return std::nullopt;
    // A negative length counts as 0 and gives an empty vector, which differs from the missing
    // value returned for a null buffer. The bytes are copied before the native buffer is freed.
    std::vector<std::uint8_t> copy(bytes, bytes + std::max(length, 0));
    std::free(bytes);
    return copy;
}

std::optional<ImageRecord> tk_register_image(std::uint64_t image_id, const std::vector<std::uint8_t>& bytes) {
    vuro_xaml_image_cache_put(image_id, bytes.data(), tk_clamp_i32(double(bytes.size())));
    const std::span<const std::uint8_t> view(bytes);
    const ImageFormat format = spec_image_format(view);
    const auto size = spec_image_pixel_size(view);
    if (format == ImageFormat::Unrecognised || !size) {
        // The bytes went into the cache before their header was checked, so a failure has to take
        // them out again. The size and format are recorded only for an image that passes.
        vuro_xaml_image_cache_drop(image_id);
        return std::nullopt;
    }
    tk_image_info_set(image_id, size->width, size->height, static_cast<std::uint8_t>(format));
    // Decided by the format alone: an opaque image in a format other than these two is still
    // reported as having alpha.
    const bool alpha = format != ImageFormat::Jpeg && format != ImageFormat::Bmp;
    return ImageRecord{double(size->width), double(size->height), 1.0, static_cast<std::uint8_t>(format), alpha};
}

std::optional<TextMetrics> tk_measure_text(std::string_view text, const std::optional<std::string>& family, double size,
                                           std::uint16_t weight, bool italic) {
    // Without a family an empty name is passed on. A nonzero result from the native measure means
    // failure and gives no metrics.
    const std::string source = family ? tk_native_font_family(*family) : std::string();
    VuroXamlTextMetrics out{};
    if (vuro_xaml_measure_text(tk_c_text(text).c_str(), size, weight, italic, tk_c_text(source).c_str(), &out) != 0) {
        return std::nullopt;
    }
    return TextMetrics{{out.width, out.height, out.baseline, out.cap_height, out.ink_left, out.ink_top, out.ink_width,
                        out.ink_height}};
}

std::vector<std::string> tk_font_families() {
    const std::string list = owned_text(vuro_xaml_font_families());
    std::vector<std::string> names;
    std::size_t start = 0;
    // Entries are separated by 0x1e, and within an entry the name ends at the first 0x1f or at the
    // entry's end. An entry reading Arial, 0x1f, more text yields just Arial. Empty names are
    // skipped, so a trailing separator adds nothing.
    while (start < list.size()) {
        std::size_t end = list.find('\x1e', start);
        if (end == std::string::npos) end = list.size();
        const std::string_view family(list.data() + start, end - start);
        std::string name(family.substr(0, family.find('\x1f')));
        if (!name.empty()) names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

// Lists the element's native state as name and text pairs. The value, the frames and the selection
// are left out when the probe lacks them, so a reader can tell missing from zero.
NativeState tk_read_native_state(VuroXamlHandle element) {
    VuroXamlProbe probe{};
    vuro_xaml_read_props(element, &probe);
    NativeState state;
    auto& p = state.properties;
    const bool present = probe.has_accessibility != 0;
    const std::int32_t role = present && probe.role >= 1 && probe.role <= 12 ? probe.role : 0;
    p.emplace_back("present", present ? "true" : "false");
    p.emplace_back("role", std::to_string(role));
    // For role 5 the level is held within 1 to 9, so 0 is reported as 1 and 12 as 9. Every other
    // role reports 0.
    p.emplace_back("heading_level", std::to_string(role == 5 ? std::clamp(probe.heading_level, 1, 9) : 0));
    // The probe's four strings belong to this function, and owned_text frees each of them once.
    p.emplace_back("name", owned_text(probe.name));
    p.emplace_back("item_status", owned_text(probe.item_status));
    p.emplace_back("automation_id", owned_text(probe.automation_id));
    p.emplace_back("text", owned_text(probe.text));
    if (probe.has_value) p.emplace_back("value", number_text(probe.value));
    p.emplace_back("toggled", tri_state(probe.toggled));
    p.emplace_back("enabled", tri_state(probe.enabled));
    p.emplace_back("visible", tri_state(probe.visible));
    if (probe.has_frame) {
        p.emplace_back("frame",
                       fmt::format("{} {} {} {}", probe.frame_x, probe.frame_y, probe.frame_width, probe.frame_height));
    }
    if (probe.has_screen) {
        p.emplace_back("screen_frame", fmt::format("{} {} {} {}", probe.screen_x, probe.screen_y, probe.screen_width,
                                                   probe.screen_height));
    }
    if (probe.has_selection) {
        p.emplace_back("selection", fmt::format("{} {}", probe.selection_start, probe.selection_end));
    }
    return state;
}

}  // namespace vuro
